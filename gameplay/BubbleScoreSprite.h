#pragma once
// A small floating score over the place where points were earned.
#include <string>

#include "engine/Label.h"

class BubbleScoreSprite : public eng::LabelBMFont {
public:
    static BubbleScoreSprite* create(const std::string& text);
    // Fade in, hold, fade out, then hide (labels owned by bubbles).
    void ShowScore();
    // Rise and fade, then remove itself (labels of landed bubbles).
    void ShowFallScore();
    void HideUI();
    void HideUI2();
};
