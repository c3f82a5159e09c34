#pragma once
// The guard net of the net prop: catches one venom drop, then goes away.
#include "engine/Sprite.h"

class GuardnetSprite : public eng::Sprite {
public:
    static GuardnetSprite* create();
    void ShowAnim();
    // The net catches venom at x (its own coordinates).
    void HideAnim(float x);
    void HideUI();
    eng::Sprite* getSplashSprite() const { return splashSprite_; }

private:
    eng::Sprite* splashSprite_ = nullptr;
};
