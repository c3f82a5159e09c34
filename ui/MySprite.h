#pragma once
// A plain sprite with the same pop-in and breathing as MyMenuItemSprite.
#include <string>

#include "engine/Sprite.h"

class MySprite : public eng::Sprite {
public:
    static MySprite* create(const std::string& file);
    static MySprite* createWithSpriteFrameName(const std::string& name);
    void EjactShow();
    // Measures the base scale (the current scale) the first time.
    void ShowAnim();
    void StopAnim();
    float getBaseScale() const { return baseScale_; }

private:
    float baseScale_ = 0;
};
