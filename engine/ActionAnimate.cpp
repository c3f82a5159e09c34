// Frame animation of a sprite.
#include <algorithm>

#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

namespace eng {

// The action holds its own reference to the animation until it is destroyed. The duration is
// copied once here.
Animate* Animate::create(Animation* animation) {
    if (!animation) {
        Log("Animate::create: no animation");
        return nullptr;
    }
    auto* a = new Animate();
    animation->retain();
    a->animation_ = animation;
    a->initWithDuration(animation->getDuration());
    a->autorelease();
    return a;
}

Animate::~Animate() {
    // Still set when the action is destroyed without a stop() after its last start.
    if (originalFrame_) originalFrame_->release();
    if (animation_) animation_->release();
}

Action* Animate::clone() const { return create(animation_); }

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Matches no frame index, so the first update of each run sets a picture.
    lastFrame_ = -1;
    // RepeatForever restarts its inner action without stop(), so a frame from the previous run may
    // still be held; its reference is given back before another is taken.
    if (originalFrame_) {
        originalFrame_->release();
        originalFrame_ = nullptr;
    }
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (!sprite) {
        Log("Animate: the target is not a sprite; nothing will be shown");
        return;
    }
    if (animation_->getRestoreOriginalFrame()) {
        originalFrame_ = sprite->getSpriteFrame();
        if (originalFrame_) originalFrame_->retain();
    }
}

// The base stop() must come last: it clears target_, which the cast here needs to reach the
// sprite.
void Animate::stop() {
    if (auto* sprite = dynamic_cast<Sprite*>(target_)) {
        if (animation_->getRestoreOriginalFrame() && originalFrame_) sprite->setSpriteFrame(originalFrame_);
    }
    if (originalFrame_) {
        originalFrame_->release();
        originalFrame_ = nullptr;
    }
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    if (!sprite || frames.empty()) return;
    // Every frame shows for one delay unit; loops repeat the whole strip and
    // the last frame stays up on the final step.
    const size_t perLoop = frames.size();
    const size_t total = perLoop * std::max(1u, animation_->getLoops());
    // With 4 frames and 2 loops the total is 8: t = 0.6 gives index 4, the first frame of the
    // second loop, and t = 1 gives 8, cut to 7, the last frame. The cut also covers an easing that
    // passes more than 1.
    size_t index = static_cast<size_t>(t * float(total));
    if (index >= total) index = total - 1;
    const int frame = int(index % perLoop);
    if (frame == lastFrame_) return;
    lastFrame_ = frame;
    // A null entry in the strip leaves the previous picture up for its share of the time.
    if (frames[size_t(frame)]) sprite->setSpriteFrame(frames[size_t(frame)]);
}

}  // namespace eng
