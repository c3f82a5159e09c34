#pragma once
// Colour-blind help: with the preference on, every plain bubble of colour 1..8
// carries a white symbol of its own colour, so colours can be told apart by
// shape as well. The symbol is a child sprite (frames "bubble_symbol_1.png" to
// "bubble_symbol_8.png" of the bubble sheet) and so moves, scales, flies and
// falls with its bubble.
#include "bubbles/BubbleTypes.h"

namespace eng {
class Node;
class Sprite;
}  // namespace eng

namespace ColourBlindSymbol {

// Tag of the symbol child on its bubble.
constexpr int kTag = 0x5C0B;

// Brings the symbol on `bubble` in line with `color` and the preference: adds
// it, switches its frame, or removes it (preference off, or a colour outside
// 1..8 such as none or the rainbow's "any").
void Apply(eng::Node* bubble, BubbleColor color);
// The symbol child, or null.
eng::Sprite* Find(const eng::Node* bubble);
// The frame of a colour's symbol; null outside 1..8.
const char* FrameName(int color);

}  // namespace ColourBlindSymbol
