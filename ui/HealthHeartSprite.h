#pragma once
// The heart of the lives bar: an empty heart that fills while lives are left.
#include "engine/Sprite.h"

class HealthHeartSprite : public eng::Sprite {
public:
    static HealthHeartSprite* create();
    bool init() override;
    void SetHeartStatuse(bool full);
    bool isFull() const { return heart_ && heart_->isVisible(); }

private:
    eng::Sprite* heart_ = nullptr;  // child, hidden at creation
};
