#pragma once
// The kind, colour and extra state of a bubble. The kind numbers are also the
// kind codes of the level map.

enum class BubbleType : int {
    None = 0,
    Normal = 1,
    Stone = 2,
    Cursed = 3,
    Bomb = 4,
    Thunder = 5,
    Venom = 6,
    Deduction = 7,
    Blast = 8,
    Rainbow = 9,
    Animal = 10,
};

enum class BubbleColor : int {
    None = 0,
    Color1 = 1,
    Color2 = 2,
    Color3 = 3,
    Color4 = 4,
    Color5 = 5,
    Color6 = 6,
    Color7 = 7,
    Color8 = 8,
    Any = 9,  // the rainbow: matches every colour offered to a bubble
};

enum class BubbleStatues : int {
    None = 0,
    Ice = 1,   // the first burst only breaks the ice
    Fog = 2,   // hidden under dense fog
    Time = 3,  // bursting it adds time to a timed level
};
