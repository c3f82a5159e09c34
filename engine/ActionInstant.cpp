// Actions that happen at once: show, hide, remove, place and call-backs.
#include "engine/Action.h"
#include "engine/Node.h"

namespace eng {
namespace {
template <class T>
T* Autoreleased(T* a) {
    a->autorelease();
    return a;
}
}  // namespace

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    // Done before the work: the work may stop this action (or remove its target).
    done_ = true;
    update(1.0f);
}

Show* Show::create() { return Autoreleased(new Show()); }
Action* Show::clone() const { return create(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return Autoreleased(new Hide()); }
Action* Hide::clone() const { return create(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->cleanup_ = cleanup;
    return Autoreleased(a);
}
Action* RemoveSelf::clone() const { return create(cleanup_); }
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

Place* Place::create(const Vec2& p) {
    auto* a = new Place();
    a->pos_ = p;
    return Autoreleased(a);
}
Action* Place::clone() const { return create(pos_); }
void Place::update(float) {
    if (target_) target_->setPosition(pos_);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    return Autoreleased(a);
}
Action* CallFunc::clone() const { return create(fn_); }
void CallFunc::update(float) {
    if (!fn_) return;
    // A copy: the call may release the last reference to this action.
    std::function<void()> fn = fn_;
    fn();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new CallFuncN();
    a->fn_ = std::move(fn);
    return Autoreleased(a);
}
Action* CallFuncN::clone() const { return create(fn_); }
void CallFuncN::update(float) {
    if (!fn_ || !target_) return;
    std::function<void(Node*)> fn = fn_;
    fn(target_);
}

}  // namespace eng
