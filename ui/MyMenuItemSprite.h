#pragma once
// The game's button: a sprite menu item that can pop in and then breathe (a
// slow endless squash and stretch around its base scale) to draw the eye.
#include <functional>

#include "engine/Menu.h"

class MyMenuItemSprite : public eng::MenuItemSprite {
public:
    using Callback = std::function<void(eng::Ref* sender)>;
    // On failure the given images are released and null is returned.
    static MyMenuItemSprite* create(eng::Node* normal, eng::Node* selected, eng::Node* disabled,
                                    Callback callback);
    static MyMenuItemSprite* create(eng::Node* normal, eng::Node* selected, Callback callback);
    static MyMenuItemSprite* create(eng::Node* normal, eng::Node* selected, eng::Node* disabled);

    // Stores the base scale the breathing returns to, and applies it.
    void SetScale(float scale);
    float getBaseScale() const { return baseScale_; }
    // Pop in from nothing after 0.2 s, then breathe.
    void EjactShow();
    void ShowAnim();
    void StopAnim();

private:
    float baseScale_ = 0;
};

// The endless breathing around base scale b: X, then Y down to 0.95 b and back,
// 0.5 s per step (2 s per period).
eng::Action* CreateBreathingAction(float baseScale);
// Wait 0.2 s, scale 0 -> b in 0.2 s, then call `then`.
eng::Action* CreatePopInAction(float baseScale, std::function<void()> then);
