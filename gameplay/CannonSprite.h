#pragma once
// The cannon in two parts: the upper part (this sprite, in the up batch) and the
// barrel in the down batch; both turn together.
#include "engine/Sprite.h"

class CannonSprite : public eng::Sprite {
public:
    static CannonSprite* create();
    void InitShootCannon(eng::Node* batch);
    // Degrees, clockwise positive.
    void RotationCannon(float angle);
    void ShowCannonShoot();
    void HideShootCannon();
    void ShowCannotRotationNotice();
    void HideCannotRotationNotice();
    eng::Sprite* getShootCannon() const { return shootCannon_; }
    eng::Sprite* getRotationNotice() const { return rotationNotice_; }

private:
    eng::Sprite* shootCannon_ = nullptr;
    eng::Sprite* rotationNotice_ = nullptr;
};
