/*
 * Gives a menu button its pop-in and breathing, and holds the two action builders that MySprite
 * uses as well. EjactShow runs the pop-in, whose last step calls ShowAnim to start the endless
 * breathing; StopAnim ends either one. All of them work from baseScale_, where 0 means not yet
 * known.
 */
#include "ui/MyMenuItemSprite.h"

#include "ui/MyScaleTo.h"

namespace {
constexpr float kBreathStep = 0.5f;
constexpr float kBreathFactor = 0.95f;
constexpr float kPopDelay = 0.2f;
constexpr float kPopTime = 0.2f;
}  // namespace

eng::Action* CreateBreathingAction(float b) {
    // Each step starts from the scale it finds, so the loop closes smoothly when the node begins
    // at b. For b = 0.8, X goes to 0.76, Y follows, then Y and X return to 0.8.
    auto* cycle = eng::Sequence::create(MyScaleTo::create(kBreathStep, b * kBreathFactor, kMyScaleX),
                                        MyScaleTo::create(kBreathStep, b * kBreathFactor, kMyScaleY),
                                        MyScaleTo::create(kBreathStep, b, kMyScaleY),
                                        MyScaleTo::create(kBreathStep, b, kMyScaleX));
    return eng::RepeatForever::create(cycle);
}

eng::Action* CreatePopInAction(float b, std::function<void()> then) {
    return eng::Sequence::create(eng::DelayTime::create(kPopDelay), MyScaleTo::create(kPopTime, b, kMyScaleBoth),
                                 eng::CallFunc::create(std::move(then)));
}

MyMenuItemSprite* MyMenuItemSprite::create(eng::Node* normal, eng::Node* selected, eng::Node* disabled,
                                           Callback callback) {
    auto* item = new MyMenuItemSprite();
    if (item->initWithNormalSprite(normal, selected, disabled, std::move(callback))) {
        item->autorelease();
        item->baseScale_ = 0;
        return item;
    }
    // Images that were never adopted go with the autorelease pool they came from.
    delete item;
    return nullptr;
}

MyMenuItemSprite* MyMenuItemSprite::create(eng::Node* normal, eng::Node* selected, Callback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

MyMenuItemSprite* MyMenuItemSprite::create(eng::Node* normal, eng::Node* selected, eng::Node* disabled) {
    return create(normal, selected, disabled, Callback());
}

void MyMenuItemSprite::SetScale(float scale) {
    baseScale_ = scale;
    setScale(scale);
}

void MyMenuItemSprite::EjactShow() {
    // Must be read before the scale is set to 0 below, or the button would pop in to nothing.
    if (baseScale_ == 0) baseScale_ = getScale();
    // Ends a pop-in or breathing still running, which would otherwise fight the new one over the
    // scale.
    StopAnim();
    setVisible(true);
    setScale(0);
    runAction(CreatePopInAction(baseScale_, [this] { ShowAnim(); }));
}

// Needs a base scale already set by SetScale or EjactShow.
void MyMenuItemSprite::ShowAnim() {
    setScale(baseScale_);
    runAction(CreateBreathingAction(baseScale_));
}

void MyMenuItemSprite::StopAnim() {
    stopAllActions();
    // Breathing can be cut off with the axes unequal, so both are put back.
    setScaleX(baseScale_);
    setScaleY(baseScale_);
}
