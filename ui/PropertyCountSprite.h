#pragma once
// The badge on a prop's cell with the number the player owns. Two or more
// digits are drawn smaller so they stay inside the badge.
#include "engine/Sprite.h"

class NumberSprite;

class PropertyCountSprite : public eng::Sprite {
public:
    static constexpr float kManyDigitsScale = 0.8f;
    static PropertyCountSprite* create();
    bool init() override;
    void SetNum(int n);
    NumberSprite* getNumber() const { return number_; }

private:
    NumberSprite* number_ = nullptr;  // a child
};
