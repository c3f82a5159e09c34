/*
 * Scales a node over time on both axes or on just one, leaving the other axis alone. The end scale
 * is fixed at creation, while the start scale is read when the action starts.
 */
#include "ui/MyScaleTo.h"

#include "engine/Node.h"

MyScaleTo* MyScaleTo::create(float duration, float scale, int type) { return create(duration, scale, scale, type); }

MyScaleTo* MyScaleTo::create(float duration, float scaleX, float scaleY, int type) {
    auto* a = new MyScaleTo();
    if (a->initWithDuration(duration, scaleX, scaleY, type)) {
        a->autorelease();
        return a;
    }
    delete a;
    return nullptr;
}

bool MyScaleTo::initWithDuration(float duration, float scaleX, float scaleY, int type) {
    if (!eng::ActionInterval::initWithDuration(duration)) return false;
    endScaleX_ = scaleX;
    endScaleY_ = scaleY;
    type_ = type;
    return true;
}

// Copies the settings but no progress; the copy measures its own start when it is run.
eng::Action* MyScaleTo::clone() const { return create(duration_, endScaleX_, endScaleY_, type_); }

void MyScaleTo::startWithTarget(eng::Node* target) {
    eng::ActionInterval::startWithTarget(target);
    // Reading the scale here lets one action be repeated, or follow another in a sequence, without
    // a jump.
    startScaleX_ = target->getScaleX();
    startScaleY_ = target->getScaleY();
    deltaX_ = endScaleX_ - startScaleX_;
    deltaY_ = endScaleY_ - startScaleY_;
}

// t is the finished share of the duration. From 1 to 0.95, t = 0.5 gives 0.975.
void MyScaleTo::update(float t) {
    if (!target_) return;
    switch (type_) {
        case kMyScaleBoth:
            target_->setScaleX(startScaleX_ + deltaX_ * t);
            target_->setScaleY(startScaleY_ + deltaY_ * t);
            break;
        case kMyScaleX:
            target_->setScaleX(startScaleX_ + deltaX_ * t);
            break;
        case kMyScaleY:
            target_->setScaleY(startScaleY_ + deltaY_ * t);
            break;
        default:
            break;
    }
}
