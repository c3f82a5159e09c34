/*
 * Gives a plain sprite the pop-in and breathing of the game's buttons, using the same action
 * builders. EjactShow hands over to ShowAnim when the pop-in ends, and both fill in baseScale_
 * from the current scale if it is still 0.
 */
#include "ui/MySprite.h"

#include "ui/MyMenuItemSprite.h"

MySprite* MySprite::create(const std::string& file) {
    auto* s = new MySprite();
    if (s->initWithFile(file)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

MySprite* MySprite::createWithSpriteFrameName(const std::string& name) {
    auto* s = new MySprite();
    if (s->initWithSpriteFrameName(name)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

void MySprite::EjactShow() {
    // Measured before StopAnim, which writes this value back to the sprite.
    if (baseScale_ == 0) baseScale_ = getScale();
    StopAnim();
    setVisible(true);
    setScale(0);
    runAction(CreatePopInAction(baseScale_, [this] { ShowAnim(); }));
}

void MySprite::ShowAnim() {
    if (baseScale_ == 0) baseScale_ = getScale();
    setScale(baseScale_);
    runAction(CreateBreathingAction(baseScale_));
}

void MySprite::StopAnim() {
    stopAllActions();
    // Needs a base scale measured by an earlier EjactShow or ShowAnim.
    setScaleX(baseScale_);
    setScaleY(baseScale_);
}
