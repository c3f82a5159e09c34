#pragma once
// Sprite-frame names by bubble colour (BubbleColor 0..9): the bubble images and
// the dots of the aiming line. Constant from program load on.
#include <cstddef>

inline constexpr std::size_t kBubbleImageCount = 10;

extern const char* const kBubbleImageNames[kBubbleImageCount];
extern const char* const kLineDotImageNames[kBubbleImageCount];

// The name at `color`, or "" for a value outside 0..9.
const char* BubbleImageName(int color);
const char* LineDotImageName(int color);
