/*
 * Moves a node by a random offset on each update, measured from the position startWithTarget
 * recorded and not from where the node last stood, so offsets never add up and stop can put the
 * node back. Both actions share ShakeBy; they differ in the amplitude factor their update hands to
 * it.
 */
#include "ui/CCShake.h"

#include <algorithm>

#include "board/Util.h"
#include "engine/Node.h"

namespace {
// A uniform number in [0, 1): a 31-bit draw times 2^-31.
float UnitDraw() {
    return float(double(Util::sharedUtil()->getRandomNumberNoSrand(0x7fffffff)) * (1.0 / 2147483648.0));
}
}  // namespace

CCShake* CCShake::create(float duration, float strength) { return createWithStrength(duration, strength, strength); }

CCShake* CCShake::createWithStrength(float duration, float strengthX, float strengthY) {
    auto* a = new CCShake();
    if (a->initWithDuration(duration, strengthX, strengthY)) {
        a->autorelease();
        return a;
    }
    delete a;
    return nullptr;
}

bool CCShake::initWithDuration(float duration, float strengthX, float strengthY) {
    if (!eng::ActionInterval::initWithDuration(duration)) return false;
    strengthX_ = strengthX;
    strengthY_ = strengthY;
    return true;
}

// The copy carries the settings only; its rest position is recorded when it is started itself.
eng::Action* CCShake::clone() const { return createWithStrength(duration_, strengthX_, strengthY_); }

void CCShake::startWithTarget(eng::Node* target) {
    eng::ActionInterval::startWithTarget(target);
    initialX_ = target->getPositionX();
    initialY_ = target->getPositionY();
}

void CCShake::ShakeBy(float factor) {
    if (!target_) return;
    float u = UnitDraw();
    float v = UnitDraw();
    // Maps the draw onto -strength to +strength, then scales it: u = 0.75, strength 10 and factor
    // 0.5 give (15 - 10) * 0.5 = 2.5.
    float dx = (u * 2 * strengthX_ - strengthX_) * factor;
    float dy = (v * 2 * strengthY_ - strengthY_) * factor;
    target_->setPosition(eng::Vec2(initialX_ + dx, initialY_ + dy));
}

void CCShake::update(float t) { ShakeBy(t); }

void CCShake::stop() {
    if (target_) target_->setPosition(eng::Vec2(initialX_, initialY_));
    eng::ActionInterval::stop();
}

CCFallOffShake* CCFallOffShake::create(float duration, float strength) {
    return createWithStrength(duration, strength, strength);
}

CCFallOffShake* CCFallOffShake::createWithStrength(float duration, float strengthX, float strengthY) {
    auto* a = new CCFallOffShake();
    if (a->initWithDuration(duration, strengthX, strengthY)) {
        a->autorelease();
        return a;
    }
    delete a;
    return nullptr;
}

eng::Action* CCFallOffShake::clone() const { return createWithStrength(duration_, strengthX_, strengthY_); }

void CCFallOffShake::update(float t) {
    // Works out to 1 - t: a duration of 3 at t = 0.25 gives (3 - 0.75) / 3 = 0.75. A zero duration
    // gives 0 instead of a division by zero, and the node sits at its rest position.
    float r = duration_ > 0 ? (duration_ - duration_ * t) / duration_ : 0.0f;
    ShakeBy(std::max(r, 0.0f));
}
