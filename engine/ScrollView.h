#pragma once
// A scroll view: a layer with a clipped viewport over a container node that
// the finger drags. A touch counts as a drag only once it has moved past a
// threshold, so a small wobble is still a tap for whatever is inside. After
// release the container glides and slows down; dragged past an edge it
// springs back. All motion is stepped per frame from the scheduler's dt.
#include <vector>

#include "engine/Layer.h"

namespace eng {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewDidZoom(ScrollView*) {}
};

enum class ScrollViewDirection { None = -1, Horizontal = 0, Vertical = 1, Both = 2 };

class ScrollView : public Layer {
public:
    // Points a finger must move before a touch becomes a drag.
    static constexpr float DEFAULT_TOUCH_THRESHOLD = 7;
    // Per-frame slow-down of the glide (at 60 frames a second).
    static constexpr float DECELERATION_RATE = 0.95f;
    // Glides end when they are slower than this many points per frame.
    static constexpr float STOP_SPEED = 1.0f;
    // How long the container takes to spring back inside its edges.
    static constexpr float BOUNCE_DURATION = 0.15f;

    // `container` null: an empty layer is made.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    ~ScrollView() override;
    bool init() override;
    virtual bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

    // The offset is the container's position: (0, 0) shows its bottom-left
    // corner at the viewport's; scrolling up a vertical list makes y grow.
    // Not animated: set at once (clamped to the edges when bounce is off).
    // Animated: the container moves there in BOUNCE_DURATION.
    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float duration);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;

    void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    Node* getContainer() const { return container_; }
    void setContainer(Node* container);
    // The scroll view's own content size is its viewport; these size the container.
    void setContentSize(const Size& size) override;
    Size getContainerSize() const;

    void setDirection(ScrollViewDirection d) { direction_ = d; }
    ScrollViewDirection getDirection() const { return direction_; }
    void setBounceable(bool b) { bounceable_ = b; }
    bool isBounceable() const { return bounceable_; }
    void setClippingToBounds(bool c) { clipping_ = c; }
    bool isClippingToBounds() const { return clipping_; }
    void setTouchThreshold(float points) { threshold_ = points; }
    float getTouchThreshold() const { return threshold_; }
    void setDelegate(ScrollViewDelegate* d) { delegate_ = d; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    // A finger is down on the view.
    bool isDragging() const { return dragging_; }
    // The finger has moved past the threshold: this touch is a scroll, not a tap.
    bool isTouchMoved() const { return touchMoved_; }
    // Gliding after release, or moving to an animated offset.
    bool isDecelerating() const { return decelerating_; }
    bool isAnimating() const { return animating_; }
    size_t getTouchCount() const { return touches_.size(); }
    // The viewport in window coordinates.
    Rect getViewRect() const;

    // Public so that an owner that takes the touches itself can pass them on.
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;
    void onExit() override;

protected:
    // Called whenever the offset changes; tells the delegate.
    virtual void onContentOffsetChanged();
    void setOffsetRaw(const Vec2& offset);
    void stepDeceleration(float dt);
    void stepAnimation(float dt);
    void relocateContainer(bool animated);
    void stopMotion();
    bool isShownInTree() const;

    Node* container_ = nullptr;
    Size viewSize_;
    ScrollViewDirection direction_ = ScrollViewDirection::Both;
    ScrollViewDelegate* delegate_ = nullptr;
    bool bounceable_ = true;
    bool clipping_ = true;
    float threshold_ = DEFAULT_TOUCH_THRESHOLD;
    std::vector<Touch*> touches_;
    Vec2 touchPoint_;
    Vec2 scrollDistance_;  // last drag step, points per frame: the glide's speed
    bool dragging_ = false;
    bool touchMoved_ = false;
    bool decelerating_ = false;
    bool animating_ = false;
    Vec2 animFrom_, animTo_;
    float animElapsed_ = 0, animDuration_ = 0;
};

}  // namespace eng
