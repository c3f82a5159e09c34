// The action base classes and every interval action except Animate.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/Action.h"
#include "engine/Node.h"

namespace eng {
namespace {

// Frames of 1/60 s summed in float end a hair either side of a round
// duration; an action this close to its end counts as finished.
constexpr float kEndSlack = 1e-5f;

// The caller gets no reference of its own: whoever keeps the action must retain it, as Sequence,
// Spawn and Repeat do with their children.
template <class T>
T* Autoreleased(T* a) {
    a->autorelease();
    return a;
}

// Computed in float because the difference may be negative. The clamp matters when an easing
// overshoots: 0 to 255 at t = 1.1 gives 280.5, which must stay at 255 instead of wrapping round.
uint8_t LerpByte(uint8_t from, uint8_t to, float t) {
    float v = float(from) + (float(to) - float(from)) * t;
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
}

}  // namespace

// --- Action --------------------------------------------------------------------

Action::~Action() = default;

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

// A null target_ is the mark of a stopped action. Containers test it after running a child, since
// a call-back may have stopped them meanwhile. originalTarget_ keeps its value.
void Action::stop() { target_ = nullptr; }

bool Action::isDone() const { return true; }

void Action::step(float) {}

void Action::update(float) {}

// --- ActionInterval ------------------------------------------------------------

bool ActionInterval::initWithDuration(float d) {
    // A negative duration becomes zero, and a zero-length action jumps to its end value on its
    // first step.
    duration_ = std::max(0.0f, d);
    elapsed_ = 0;
    return true;
}

// Clearing the elapsed time lets the same object run again, which RepeatForever relies on for each
// loop.
void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
}

// With a duration of 0.5 and steps of 0.2, t is 0.4, then 0.8, then 1 at an elapsed time of 0.6.
// elapsed_ itself is not cut to the duration, because RepeatForever reads the extra 0.1 from it.
// isDone is virtual, so for a Repeat it asks about finished rounds instead of time.
void ActionInterval::step(float dt) {
    elapsed_ += dt;
    float t = duration_ > 0 ? elapsed_ / duration_ : 1.0f;
    if (isDone()) t = 1.0f;  // the exact end value on the frame the time runs out
    update(std::clamp(t, 0.0f, 1.0f));
}

bool ActionInterval::isDone() const { return elapsed_ + kEndSlack >= duration_; }

// --- moves -----------------------------------------------------------------------

MoveTo* MoveTo::create(float d, const Vec2& p) {
    auto* a = new MoveTo();
    a->initWithDuration(d);
    a->end_ = p;
    return Autoreleased(a);
}
Action* MoveTo::clone() const { return create(duration_, end_); }
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at the start and not in create, so a move inside a sequence begins where the previous
    // step left the node.
    start_ = target->getPosition();
    delta_ = end_ - start_;
}
void MoveTo::update(float t) {
    if (!target_) return;
    // Exactly the end at 1 (no rounding drift); an easing may overshoot past it.
    target_->setPosition(t == 1.0f ? end_ : start_ + delta_ * t);
}

MoveBy* MoveBy::create(float d, const Vec2& delta) {
    auto* a = new MoveBy();
    a->initWithDuration(d);
    a->delta_ = delta;
    return Autoreleased(a);
}
// Copies the settings only, not the progress or the target, so a clone can be run on its own.
Action* MoveBy::clone() const { return create(duration_, delta_); }
Action* MoveBy::reverse() const { return create(duration_, -delta_); }
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}
void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever else moved the node since our last step is kept: relative
    // moves stack (a shake on top of a slide).
    const Vec2 current = target_->getPosition();
    // If the last step wrote x = 10 and the node is now at 13, start_ shifts by 3 and the foreign
    // move survives. This needs previous_ to be exactly the position written last, or the action
    // would count its own movement as foreign.
    start_ += current - previous_;
    const Vec2 next = start_ + delta_ * t;
    target_->setPosition(next);
    previous_ = next;
}

// --- scales and rotations -------------------------------------------------------

ScaleTo* ScaleTo::create(float d, float s) { return create(d, s, s); }
ScaleTo* ScaleTo::create(float d, float sx, float sy) {
    auto* a = new ScaleTo();
    a->initWithDuration(d);
    a->endX_ = sx;
    a->endY_ = sy;
    return Autoreleased(a);
}
Action* ScaleTo::clone() const { return create(duration_, endX_, endY_); }
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    // The end values are written as they are, so rounding in start + (end - start) leaves no
    // residue.
    if (t == 1.0f) {
        target_->setScaleX(endX_);
        target_->setScaleY(endY_);
        return;
    }
    target_->setScaleX(startX_ + (endX_ - startX_) * t);
    target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

ScaleBy* ScaleBy::create(float d, float s) { return create(d, s, s); }
ScaleBy* ScaleBy::create(float d, float sx, float sy) {
    auto* a = new ScaleBy();
    a->initWithDuration(d);
    a->byX_ = sx;
    a->byY_ = sy;
    return Autoreleased(a);
}
Action* ScaleBy::clone() const { return create(duration_, byX_, byY_); }
// Undoing a factor means dividing by it: 2 becomes 0.5. Zero has no inverse, and 0 is used in its
// place to keep infinity out of the scale.
Action* ScaleBy::reverse() const {
    return create(duration_, byX_ != 0 ? 1.0f / byX_ : 0.0f, byY_ != 0 ? 1.0f / byY_ : 0.0f);
}
// The factor applies to the scale found at the start: 1.5 scaled by 2 ends at 3, and
// ScaleTo::update does the rest. A Repeat restarts it from the new scale, so the factors multiply.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

RotateTo* RotateTo::create(float d, float degrees) {
    auto* a = new RotateTo();
    a->initWithDuration(d);
    a->end_ = degrees;
    return Autoreleased(a);
}
Action* RotateTo::clone() const { return create(duration_, end_); }
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The short way round: from 350° to 10° turns 20°, not 340°.
    start_ = std::fmod(target->getRotation(), 360.0f);
    // fmod keeps the sign, so the difference lies strictly between -360 and 360 and one correction
    // is enough: 10 - 350 = -340 becomes 20. A difference of exactly 180 either way is left as it
    // is.
    delta_ = std::fmod(end_ - start_, 360.0f);
    if (delta_ > 180) delta_ -= 360;
    if (delta_ < -180) delta_ += 360;
}
// The final value may lie outside 0 to 360: the turn from 350 to 10 ends at 370, which points the
// same way.
void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

RotateBy* RotateBy::create(float d, float degrees) {
    auto* a = new RotateBy();
    a->initWithDuration(d);
    a->delta_ = degrees;
    return Autoreleased(a);
}
Action* RotateBy::clone() const { return create(duration_, delta_); }
Action* RotateBy::reverse() const { return create(duration_, -delta_); }
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read once per run. Unlike MoveBy, update does not take up turns made by others meanwhile; it
    // overwrites them.
    start_ = target->getRotation();
}
void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

// --- jumps -------------------------------------------------------------------------

JumpBy* JumpBy::create(float d, const Vec2& delta, float height, int jumps) {
    auto* a = new JumpBy();
    a->initWithDuration(d);
    a->delta_ = delta;
    a->height_ = height;
    // With zero hops the fraction in update would stay 0 and the height would never show.
    a->jumps_ = std::max(1, jumps);
    return Autoreleased(a);
}
Action* JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }
// Only the displacement is turned round; the height keeps its sign, so the hops of the way back
// still rise the same way.
Action* JumpBy::reverse() const { return create(duration_, -delta_, height_, jumps_); }
void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}
void JumpBy::update(float t) {
    if (!target_) return;
    // Each hop is a parabola peaking at `height` halfway through it.
    const float frac = std::fmod(t * float(jumps_), 1.0f);
    // For a height of 50 and 2 hops, t = 0.25 gives a fraction of 0.5 and so 50 * 4 * 0.5 * 0.5 =
    // 50, the first peak. At t = 1 the fraction is 0 again and only the displacement is left.
    const float y = height_ * 4.0f * frac * (1.0f - frac) + delta_.y * t;
    const float x = delta_.x * t;
    const Vec2 current = target_->getPosition();
    // Takes up foreign movement in the same way as MoveBy::update, so a jump can run together with
    // a move.
    start_ += current - previous_;
    const Vec2 next = start_ + Vec2(x, y);
    target_->setPosition(next);
    previous_ = next;
}

JumpTo* JumpTo::create(float d, const Vec2& pos, float height, int jumps) {
    auto* a = new JumpTo();
    a->initWithDuration(d);
    a->end_ = pos;
    a->height_ = height;
    a->jumps_ = std::max(1, jumps);
    return Autoreleased(a);
}
Action* JumpTo::clone() const { return create(duration_, end_, height_, jumps_); }
// The base must run first, since it reads start_, from which the displacement is worked out. From
// then on JumpBy::update handles it as a relative jump.
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = end_ - start_;
}

// --- opacity and colour -------------------------------------------------------------

FadeTo* FadeTo::create(float d, uint8_t opacity) {
    auto* a = new FadeTo();
    a->initWithDuration(d);
    a->to_ = opacity;
    return Autoreleased(a);
}
Action* FadeTo::clone() const { return create(duration_, to_); }
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The fade begins at the opacity the node has now, so interrupting one fade with another
    // causes no jump.
    from_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (target_) target_->setOpacity(LerpByte(from_, to_, t));
}

FadeIn* FadeIn::create(float d) {
    auto* a = new FadeIn();
    a->initWithDuration(d);
    a->to_ = 255;
    return Autoreleased(a);
}
Action* FadeIn::clone() const { return create(duration_); }
Action* FadeIn::reverse() const { return FadeOut::create(duration_); }
// Does not set the node to transparent first: a node that is already opaque shows no change, so
// hide it beforehand if it is to appear gradually.
void FadeIn::startWithTarget(Node* target) {
    FadeTo::startWithTarget(target);
    to_ = 255;
}

FadeOut* FadeOut::create(float d) {
    auto* a = new FadeOut();
    a->initWithDuration(d);
    a->to_ = 0;
    return Autoreleased(a);
}
Action* FadeOut::clone() const { return create(duration_); }
Action* FadeOut::reverse() const { return FadeIn::create(duration_); }
void FadeOut::startWithTarget(Node* target) {
    FadeTo::startWithTarget(target);
    to_ = 0;
}

TintTo* TintTo::create(float d, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = new TintTo();
    a->initWithDuration(d);
    a->to_ = Color3B(r, g, b);
    return Autoreleased(a);
}
Action* TintTo::clone() const { return create(duration_, to_.r, to_.g, to_.b); }
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}
void TintTo::update(float t) {
    if (!target_) return;
    // Each channel runs on its own from the colour read at the start and is rounded to the nearest
    // byte.
    target_->setColor(Color3B(LerpByte(from_.r, to_.r, t), LerpByte(from_.g, to_.g, t), LerpByte(from_.b, to_.b, t)));
}

DelayTime* DelayTime::create(float d) {
    auto* a = new DelayTime();
    a->initWithDuration(d);
    return Autoreleased(a);
}
Action* DelayTime::clone() const { return create(duration_); }
// A wait is the same backwards. It needs a reverse all the same, because Sequence::reverse gives
// up on a step that returns null.
Action* DelayTime::reverse() const { return create(duration_); }

// --- Sequence --------------------------------------------------------------------------

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence();
    float total = 0;
    // Durations of 0.5, 0 and 1 give the ends 0.5, 0.5 and 1.5; an instant step shares its end
    // with the step before it. Skipped nulls enter neither list, so the indices of both stay in
    // step.
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        s->actions_.push_back(a);
        total += a->getDuration();
        s->ends_.push_back(total);
    }
    s->initWithDuration(total);
    return Autoreleased(s);
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : actions_) a->release();
}

Action* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    // Children hold their own target and progress, so a copy that shared them would disturb the
    // original while both run.
    for (FiniteTimeAction* a : actions_) copies.push_back(static_cast<FiniteTimeAction*>(a->clone()));
    return create(copies);
}

// Reverses the order as well as each step. Steps without a reverse of their own, such as MoveTo,
// return null, and then the whole sequence has none.
Action* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        Action* r = (*it)->reverse();
        if (!r) return nullptr;  // one step cannot be played backwards
        reversed.push_back(static_cast<FiniteTimeAction*>(r));
    }
    return create(reversed);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Means that no child has started. The first one starts in update, so its start values are
    // read then and not here.
    current_ = -1;
}

void Sequence::stop() {
    // Only the current child can be running: those before it were stopped in update and those
    // after it have not been started.
    if (current_ >= 0 && current_ < int(actions_.size()) && actions_[size_t(current_)]->getTarget())
        actions_[size_t(current_)]->stop();
    ActionInterval::stop();
}

// The sequence keeps the time and gives its children only update(), never step(), so their own
// elapsed_ stays at zero. A child's length counts as it was when create added up the ends.
void Sequence::update(float t) {
    const int n = int(actions_.size());
    if (!target_ || current_ >= n) return;
    // From 1 upwards the stored duration is taken as it is, so the last end is surely reached,
    // also when an easing passes a value above 1.
    const float time = t >= 1.0f ? duration_ : t * duration_;
    if (current_ < 0) {
        if (n == 0) return;
        current_ = 0;
        actions_[0]->startWithTarget(target_);
    }
    // Finish every step whose end has passed this frame, so the surplus time
    // flows on into the next one (and instant steps at a boundary all run).
    while (current_ < n) {
        FiniteTimeAction* a = actions_[size_t(current_)];
        const float start = current_ > 0 ? ends_[size_t(current_ - 1)] : 0.0f;
        const float end = ends_[size_t(current_)];
        // With the ends 0.5, 0.5 and 1.5 and a time of 0.6, one call finishes the first step, runs
        // the instant one, starts the third and gives it 0.1 / 1 = 0.1.
        if (time + kEndSlack < end) {
            const float d = end - start;
            a->update(d > 0 ? std::clamp((time - start) / d, 0.0f, 1.0f) : 1.0f);
            return;
        }
        a->update(1.0f);
        if (!target_) return;  // the step stopped this sequence (a call-back that stops actions)
        // The stop comes before the next start because it may change the node: an Animate puts the
        // original frame back here, and the next step must find that.
        if (a->getTarget()) a->stop();
        ++current_;
        if (current_ < n) actions_[size_t(current_)]->startWithTarget(target_);
    }
}

// --- Spawn -------------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn();
    float longest = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        s->actions_.push_back(a);
        // The longest child sets the length; shorter ones are finished early by update.
        longest = std::max(longest, a->getDuration());
    }
    s->initWithDuration(longest);
    s->finished_.assign(s->actions_.size(), false);
    return Autoreleased(s);
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : actions_) a->release();
}

Action* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions_) copies.push_back(static_cast<FiniteTimeAction*>(a->clone()));
    return create(copies);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    // All children read their start values before one of them has moved the node. Two relative
    // moves still add up, since each takes up the other's movement.
    for (FiniteTimeAction* a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
    // Finished children were stopped in update already and are left alone.
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i] && actions_[i]->getTarget()) actions_[i]->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const float time = t >= 1.0f ? duration_ : t * duration_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        // Tested for each child, because the one before may have been a call-back that stopped
        // this spawn.
        if (!target_) return;
        if (finished_[i]) continue;
        FiniteTimeAction* a = actions_[i];
        const float d = a->getDuration();
        // With children of 0.5 and 2 seconds, t = 0.5 is a time of 1: the first gets its end value
        // and is stopped, the second gets 0.5. The finished mark keeps an instant child from
        // running again on later frames.
        const bool ends = time + kEndSlack >= d;
        a->update(ends || d <= 0 ? 1.0f : time / d);
        if (ends) {
            finished_[i] = true;
            // If the update stopped the whole spawn, this child was stopped with it, and its
            // cleared target prevents a second stop.
            if (a->getTarget()) a->stop();
        }
    }
}

// --- Repeat ---------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    // Stops a build with asserts on; with NDEBUG the next line returns null instead.
    assert(action && "Repeat of a null action");
    if (!action) return nullptr;
    auto* r = new Repeat();
    action->retain();
    r->inner_ = action;
    r->times_ = times;
    r->initWithDuration(action->getDuration() * float(times));
    return Autoreleased(r);
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

Action* Repeat::clone() const { return create(static_cast<FiniteTimeAction*>(inner_->clone()), times_); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    total_ = 0;
    // With zero times the inner action never starts, and isDone is true from the beginning.
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (total_ < times_ && inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (!target_ || total_ >= times_) return;
    const float innerDuration = inner_->getDuration();
    const float time = t >= 1.0f ? duration_ : t * duration_;
    // For an inner length of 0.5, three times and a time of 1.2, the rounds ending at 0.5 and 1
    // are finished and the third gets (1.2 - 1) / 0.5 = 0.4. A zero-length inner action runs all
    // its remaining rounds in one call; the count ends the loop.
    while (total_ < times_ && (innerDuration <= 0 || time + kEndSlack >= float(total_ + 1) * innerDuration)) {
        inner_->update(1.0f);
        if (!target_) return;
        if (inner_->getTarget()) inner_->stop();
        ++total_;
        // Each round reads its start values anew, so a MoveBy of 10 repeated three times moves the
        // node by 30.
        if (total_ < times_) inner_->startWithTarget(target_);
    }
    if (total_ < times_)
        inner_->update(std::clamp((time - float(total_) * innerDuration) / innerDuration, 0.0f, 1.0f));
}

// Counts finished rounds instead of time, so the action is not dropped before its last round has
// had its end value and its stop.
bool Repeat::isDone() const { return total_ >= times_; }

// --- RepeatForever ---------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    assert(action && "RepeatForever of a null action");
    if (!action) return nullptr;
    // This is not a FiniteTimeAction, so it cannot be put into a Sequence or Spawn; it has to be
    // run on the node by itself.
    auto* r = new RepeatForever();
    action->retain();
    r->inner_ = action;
    return Autoreleased(r);
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

Action* RepeatForever::clone() const { return create(static_cast<ActionInterval*>(inner_->clone())); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (inner_->getTarget()) inner_->stop();
    Action::stop();
}

// Here the inner action gets step() and keeps its own time, unlike the children of a Sequence.
void RepeatForever::step(float dt) {
    if (!target_) return;
    inner_->step(dt);
    // A call-back within the inner action may have stopped this one, and then there is no target
    // to restart on.
    if (!target_ || !inner_->isDone()) return;
    // Restart without stop(): an animation that restores its first frame on
    // stop would flash it between loops. The surplus starts the next loop.
    const float surplus = inner_->getElapsed() - inner_->getDuration();
    // An inner length of 0.5 reached at 0.6 leaves 0.1 for the next loop. The surplus must be read
    // before this call, which sets the elapsed time to zero. There is one restart per frame; a
    // surplus longer than a loop stays in the inner action and is used up over the next frames.
    inner_->startWithTarget(target_);
    // (A zero-length inner action runs once per frame, not endlessly.)
    if (inner_->getDuration() > 0 && surplus > kEndSlack) inner_->step(surplus);
}

// --- OrbitCamera ------------------------------------------------------------------------------

OrbitCamera* OrbitCamera::create(float d, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
    auto* a = new OrbitCamera();
    a->initWithDuration(d);
    a->radius_ = radius;
    a->deltaRadius_ = deltaRadius;
    a->angleZ_ = angleZ;
    a->deltaAngleZ_ = deltaAngleZ;
    a->angleX_ = angleX;
    a->deltaAngleX_ = deltaAngleX;
    return Autoreleased(a);
}
Action* OrbitCamera::clone() const {
    return create(duration_, radius_, deltaRadius_, angleZ_, deltaAngleZ_, angleX_, deltaAngleX_);
}
void OrbitCamera::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The node takes the first angle at once, before the first update. Stopping does not turn it
    // back, so the last angle stays.
    target->setOrbitAngle(angleZ_);
}
// Only the turn about the vertical axis is drawn: the radius and the tilt
// (angleX) change nothing in a flat projection.
void OrbitCamera::update(float t) {
    if (target_) target_->setOrbitAngle(angleZ_ + deltaAngleZ_ * t);
}

// --- easing ---------------------------------------------------------------------------------------

EaseRate::~EaseRate() {
    if (inner_) inner_->release();
}
// The wrapper keeps the time and passes on only the bent progress, so the inner action's own
// elapsed time does not move.
void EaseRate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}
void EaseRate::stop() {
    if (inner_->getTarget()) inner_->stop();
    ActionInterval::stop();
}

namespace {
// Takes the reference to the inner action but cannot store the pointer. Each create must therefore
// set inner_ straight afterwards; the destructor gives the reference back through it, and starting
// the action needs it.
template <class E>
E* MakeEase(ActionInterval* inner) {
    assert(inner && "easing of a null action");
    if (!inner) return nullptr;
    auto* e = new E();
    inner->retain();
    e->initWithDuration(inner->getDuration());
    return Autoreleased(e);
}
}  // namespace

// The wrappers are built here rather than in MakeEase because inner_/rate_ are protected.
EaseIn* EaseIn::create(ActionInterval* a, float rate) {
    EaseIn* e = MakeEase<EaseIn>(a);
    if (e) { e->inner_ = a; e->rate_ = rate; }
    return e;
}
Action* EaseIn::clone() const { return create(static_cast<ActionInterval*>(inner_->clone()), rate_); }
// Slow at first: with a rate of 2, half the time gives 0.25 of the way.
void EaseIn::update(float t) { inner_->update(std::pow(t, rate_)); }

EaseOut* EaseOut::create(ActionInterval* a, float rate) {
    EaseOut* e = MakeEase<EaseOut>(a);
    if (e) { e->inner_ = a; e->rate_ = rate; }
    return e;
}
Action* EaseOut::clone() const { return create(static_cast<ActionInterval*>(inner_->clone()), rate_); }
// The inverse curve, fast at first: with a rate of 2, a quarter of the time gives half the way.
void EaseOut::update(float t) { inner_->update(std::pow(t, 1.0f / rate_)); }

EaseInOut* EaseInOut::create(ActionInterval* a, float rate) {
    EaseInOut* e = MakeEase<EaseInOut>(a);
    if (e) { e->inner_ = a; e->rate_ = rate; }
    return e;
}
Action* EaseInOut::clone() const { return create(static_cast<ActionInterval*>(inner_->clone()), rate_); }
void EaseInOut::update(float t) {
    const float u = t * 2.0f;
    // With a rate of 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875. Both halves meet at 0.5, so
    // there is no jump in the middle.
    inner_->update(u < 1.0f ? 0.5f * std::pow(u, rate_) : 1.0f - 0.5f * std::pow(2.0f - u, rate_));
}

EaseBackOut* EaseBackOut::create(ActionInterval* a) {
    EaseBackOut* e = MakeEase<EaseBackOut>(a);
    if (e) e->inner_ = a;
    return e;
}
Action* EaseBackOut::clone() const { return create(static_cast<ActionInterval*>(inner_->clone())); }
void EaseBackOut::update(float t) {
    // Overshoots by about 10% and settles back: the usual "back" curve.
    constexpr float kOvershoot = 1.70158f;
    const float u = t - 1.0f;
    // At t = 0.5, u is -0.5 and the result about 1.088, so a move goes past its end and comes
    // back, while colours and opacity are held in range by LerpByte. A Sequence or Repeat inside
    // takes a value above 1 as its end and finishes at the first overshoot. The exact 1 at the
    // close lets MoveTo and ScaleTo write their end values unrounded.
    inner_->update(t >= 1.0f ? 1.0f : u * u * ((kOvershoot + 1.0f) * u + kOvershoot) + 1.0f);
}

}  // namespace eng
