#include "app/ImageTables.h"

// Colour 9 means "any colour": no bubble image of its own, but the aiming line
// still has a dot for it.
const char* const kBubbleImageNames[kBubbleImageCount] = {
    "bubble_default.png", "bubble_1.png", "bubble_2.png", "bubble_3.png", "bubble_4.png",
    "bubble_5.png",       "bubble_6.png", "bubble_7.png", "bubble_8.png", "",
};

const char* const kLineDotImageNames[kBubbleImageCount] = {
    "line_dot_0.png", "line_dot_1.png", "line_dot_2.png", "line_dot_3.png", "line_dot_4.png",
    "line_dot_5.png", "line_dot_6.png", "line_dot_7.png", "line_dot_8.png", "line_dot_9.png",
};

const char* BubbleImageName(int color) {
    return color >= 0 && color < int(kBubbleImageCount) ? kBubbleImageNames[color] : "";
}

const char* LineDotImageName(int color) {
    return color >= 0 && color < int(kBubbleImageCount) ? kLineDotImageNames[color] : "";
}
