#pragma once
// One dot of the aiming line, in the colour of the bubble in the cannon.
#include "engine/Sprite.h"

class LineDotSprite : public eng::Sprite {
public:
    static LineDotSprite* create(int color);
    bool InitData(int color);
    // Replaces the colour overlay with the dot image of `color`.
    void SetDotColor(int color);
    eng::Sprite* getColorSprite() const { return colorSprite_; }

private:
    eng::Sprite* colorSprite_ = nullptr;
};
