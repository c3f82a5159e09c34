/*
 * Keeps a thumb sprite on the leading edge of a progress bar and animates the bar's percentage
 * over time. The actions set the percentage on each step, and updateBar, overriding the base
 * class, moves the thumb to the edge just computed. One action reads its start value from the bar
 * when it begins, the other carries both ends itself. A missing thumb frame or animation is logged
 * and the bar works without it.
 */
#include "ui/CCMyProgressTimer.h"

#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

namespace {
const char* const kThumbFrame = "startLayer_progressTh1.png";
const char* const kThumbAnimation = "progress_th_effect";

// A null node gives null silently; a node of another type gives null with a log line, so callers
// need only test the result.
CCMyProgressTimer* AsBar(eng::Node* node) {
    auto* bar = dynamic_cast<CCMyProgressTimer*>(node);
    if (node && !bar) eng::Log("CCMyProgressTo: the target is not a CCMyProgressTimer; nothing to drive");
    return bar;
}
}  // namespace

CCMyProgressTimer* CCMyProgressTimer::create(eng::Sprite* sprite) {
    if (!sprite) return nullptr;
    auto* p = new CCMyProgressTimer();
    if (p->initWithSprite(sprite)) {
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

bool CCMyProgressTimer::initWithSprite(eng::Sprite* sprite) {
    if (!eng::ProgressTimer::initWithSprite(sprite)) return false;
    // After the base init, because the thumb is placed by the bar's content size.
    CreateThumb();
    return true;
}

void CCMyProgressTimer::CreateThumb() {
    thumb_ = eng::Sprite::createWithSpriteFrameName(kThumbFrame);
    if (!thumb_) {
        // The bar still fills; it only lacks the thumb on its edge.
        eng::Log("CCMyProgressTimer: sprite frame %s is missing, bar shown without its thumb", kThumbFrame);
        return;
    }
    thumb_->setPosition(eng::Vec2(0, getContentSize().height / 2));
    addChild(thumb_);
    // The thumb starts on the bar's current edge.
    updateProgress();
    eng::Animation* anim = eng::AnimationCache::getInstance()->animationByName(kThumbAnimation);
    if (!anim) {
        eng::Log("CCMyProgressTimer: animation %s is not loaded, thumb stands still", kThumbAnimation);
        return;
    }
    // Each pass ends on its last frame instead of flicking back to the original one, so the
    // endless loop runs on smoothly.
    anim->setRestoreOriginalFrame(false);
    thumb_->runAction(eng::RepeatForever::create(eng::Animate::create(anim)));
}

void CCMyProgressTimer::setType(int type) {
    if (type == kTypeRadial) {
        // Picks the base class overload taking a Type, which the using declaration in the class
        // keeps visible.
        setType(Type::Radial);
    } else if (type == kTypeBar) {
        setType(Type::Bar);
    } else {
        eng::Log("CCMyProgressTimer: unknown type %d ignored", type);
    }
}

void CCMyProgressTimer::updateBar() {
    eng::ProgressTimer::updateBar();
    // The thumb is null until CreateThumb has made it, and stays null when its frame is missing.
    if (!thumb_) return;
    const eng::Size& size = getContentSize();
    // The edge is a fraction of the width: with getBarMax().x at 0.25 on a 400 by 20 bar the thumb
    // sits at (100, 10).
    thumb_->setPosition(eng::Vec2(getBarMax().x * size.width, size.height * 0.5f));
}

CCMyProgressTo* CCMyProgressTo::create(float duration, float percentage) {
    auto* a = new CCMyProgressTo();
    if (!a->initWithDuration(duration)) {
        delete a;
        return nullptr;
    }
    a->to_ = percentage;
    a->autorelease();
    return a;
}

// Only the target value is copied; the clone reads its own start value when it runs.
eng::Action* CCMyProgressTo::clone() const { return create(duration_, to_); }

void CCMyProgressTo::startWithTarget(eng::Node* target) {
    eng::ActionInterval::startWithTarget(target);
    CCMyProgressTimer* bar = AsBar(target);
    from_ = bar ? bar->getPercentage() : 0;
    // A full bar runs again from empty instead of standing still.
    if (from_ == 100) from_ = 0;
}

void CCMyProgressTo::update(float t) {
    // Linear from start to target: from 40 to 90, t = 0.5 gives 65. The plain cast keeps a wrong
    // target from being logged on each step, as startWithTarget has already done so.
    if (auto* bar = dynamic_cast<CCMyProgressTimer*>(target_)) bar->setPercentage(from_ + (to_ - from_) * t);
}

CCMyProgressFromTo* CCMyProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    auto* a = new CCMyProgressFromTo();
    if (!a->initWithDuration(duration)) {
        delete a;
        return nullptr;
    }
    a->from_ = fromPercentage;
    a->to_ = toPercentage;
    a->autorelease();
    return a;
}

eng::Action* CCMyProgressFromTo::clone() const { return create(duration_, from_, to_); }

// A run from 0 to 80 comes back as a new action from 80 to 0 over the same duration.
eng::Action* CCMyProgressFromTo::reverse() const { return create(duration_, to_, from_); }

void CCMyProgressFromTo::update(float t) {
    // The start value is fixed at creation, so the bar jumps to it whatever it showed before.
    if (auto* bar = AsBar(target_)) bar->setPercentage(from_ + (to_ - from_) * t);
}
