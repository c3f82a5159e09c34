#pragma once
// The electric fan of the fan prop: plays once and removes itself.
#include "engine/Sprite.h"

class ElectricFanSprite : public eng::Sprite {
public:
    static ElectricFanSprite* create();
    void ShowAnim();
    void HideUI();
};
