// Scroll view: dragging with a threshold, gliding, springing back, clipping.
#include "engine/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/Renderer.h"

namespace eng {

namespace {

// The eased animation and the glide share this one key, so starting either replaces the other
// instead of both moving the container.
const char* const kMotionKey = "ScrollView.motion";

// Takes the extremes of all four corners, because a rotation or negative scale can make any of
// them the outermost. A 10x20 size turned a quarter counter-clockwise gives the rectangle (-20, 0,
// 20, 10).
Rect BoundsOf(const AffineTransform& t, const Size& s) {
    Vec2 p[4] = {t.apply(Vec2(0, 0)), t.apply(Vec2(s.width, 0)), t.apply(Vec2(s.width, s.height)),
                 t.apply(Vec2(0, s.height))};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* v = new ScrollView();
    if (v->initWithViewSize(viewSize, container)) return static_cast<ScrollView*>(v->autorelease());
    delete v;
    return nullptr;
}

ScrollView::~ScrollView() {
    if (container_) container_->release();
}

bool ScrollView::init() { return initWithViewSize(Size(200, 200), nullptr); }

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    if (!container) container = Node::create();
    if (!container) return false;
    setContainer(container);
    // A container without a size takes the viewport's, which leaves nothing to scroll until its
    // content size is set.
    if (container->getContentSize() == Size()) container->setContentSize(viewSize);
    setViewSize(viewSize);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    direction_ = ScrollViewDirection::Both;
    bounceable_ = true;
    clipping_ = true;
    return true;
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_) return;
    container->retain();
    if (container_) {
        removeChild(container_, true);
        container_->release();
    }
    container_ = container;
    // The content offset is simply the container's position, so its bottom-left corner has to be
    // the anchor; the range in minContainerOffset() relies on that.
    container_->ignoreAnchorPointForPosition(false);
    container_->setAnchorPoint(Vec2(0, 0));
    container_->setPosition(Vec2(0, 0));
    addChild(container_);
}

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
    Node::setContentSize(size);
}

// Once a container exists this sizes the scrollable content, not the view. The view's own size
// changes through setViewSize(), which names Node::setContentSize() to bypass this override.
void ScrollView::setContentSize(const Size& size) {
    if (container_) container_->setContentSize(size);
    else Node::setContentSize(size);
}

Size ScrollView::getContainerSize() const { return container_ ? container_->getContentSize() : Size(); }

Vec2 ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Vec2(); }

Vec2 ScrollView::maxContainerOffset() const { return Vec2(0, 0); }

Vec2 ScrollView::minContainerOffset() const {
    if (!container_) return Vec2();
    const Size& s = container_->getContentSize();
    // A view 200 wide with 500 of content gives -300, so x runs from -300 to 0. Content only 100
    // wide gives +100, which lies above the maximum of 0.
    return Vec2(viewSize_.width - s.width * container_->getScaleX(),
                viewSize_.height - s.height * container_->getScaleY());
}

void ScrollView::setOffsetRaw(const Vec2& offset) {
    if (!container_) return;
    container_->setPosition(offset);
    onContentOffsetChanged();
}

void ScrollView::onContentOffsetChanged() {
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, BOUNCE_DURATION);
        return;
    }
    Vec2 o = offset;
    if (!bounceable_) {
        const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
        // The minimum is applied last and so wins when the content is smaller than the view: with
        // lo 100 and hi 0, an offset of 50 becomes 100.
        o.x = std::max(lo.x, std::min(hi.x, o.x));
        o.y = std::max(lo.y, std::min(hi.y, o.y));
    }
    setOffsetRaw(o);
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration) {
    decelerating_ = false;
    if (duration <= 0) {
        animating_ = false;
        unschedule(kMotionKey);
        setOffsetRaw(offset);
        return;
    }
    animating_ = true;
    animFrom_ = getContentOffset();
    animTo_ = offset;
    animElapsed_ = 0;
    animDuration_ = duration;
    schedule([this](float dt) { stepAnimation(dt); }, kMotionKey);
}

void ScrollView::stepAnimation(float dt) {
    if (!animating_) {
        unschedule(kMotionKey);
        return;
    }
    animElapsed_ += dt;
    float t = animDuration_ > 0 ? animElapsed_ / animDuration_ : 1;
    if (t >= 1) {
        // Flag and timer are cleared before the move, because the delegate called by
        // setOffsetRaw() may start another motion, which must survive.
        animating_ = false;
        unschedule(kMotionKey);
        setOffsetRaw(animTo_);  // lands exactly on the target
        return;
    }
    // Halfway through, u is 0.5 and e is 0.875, so seven eighths of the way is done.
    const float u = 1 - t;
    const float e = 1 - u * u * u;  // eases out: fast start, gentle arrival
    setOffsetRaw(animFrom_ + (animTo_ - animFrom_) * e);
}

void ScrollView::stepDeceleration(float dt) {
    if (dragging_ || !decelerating_) {
        decelerating_ = false;
        unschedule(kMotionKey);
        return;
    }
    // scrollDistance_ is the way covered per 1/60 s frame, so a dt of 1/30 s moves two frames'
    // worth and applies the decay twice.
    const float frames = dt * 60.0f;
    Vec2 pos = getContentOffset() + scrollDistance_ * frames;
    scrollDistance_ = scrollDistance_ * std::pow(DECELERATION_RATE, frames);
    const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    // With bounce the glide may run a fifth of the viewport past an edge before it turns back.
    const Vec2 slack = bounceable_ ? Vec2(viewSize_.width * 0.2f, viewSize_.height * 0.2f) : Vec2();
    // With bounce, a view 200 wide and 500 of content, x is held between -340 and 40. This limits
    // how far one fast step can overshoot, as the first step to land past an edge already ends the
    // glide below.
    const Vec2 minInset(std::min(lo.x, hi.x) - slack.x, std::min(lo.y, hi.y) - slack.y);
    const Vec2 maxInset(hi.x + slack.x, hi.y + slack.y);
    pos.x = std::max(minInset.x, std::min(maxInset.x, pos.x));
    pos.y = std::max(minInset.y, std::min(maxInset.y, pos.y));
    setOffsetRaw(pos);
    const bool slow = std::fabs(scrollDistance_.x) <= STOP_SPEED && std::fabs(scrollDistance_.y) <= STOP_SPEED;
    const bool atInset = pos.x <= minInset.x || pos.x >= maxInset.x || pos.y <= minInset.y || pos.y >= maxInset.y;
    const bool outside = pos.x < std::min(lo.x, hi.x) || pos.x > hi.x || pos.y < std::min(lo.y, hi.y) || pos.y > hi.y;
    if (slow || atInset || (outside && bounceable_)) {
        // Must come before relocateContainer(), which may schedule the spring back under the same
        // key; unscheduling afterwards would cancel it.
        decelerating_ = false;
        unschedule(kMotionKey);
        relocateContainer(true);
    }
}

void ScrollView::relocateContainer(bool animated) {
    const Vec2 old = getContentOffset();
    const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    Vec2 o = old;
    // A container smaller than the viewport rests at the minimum offset (its
    // top edge at the viewport's top).
    if (direction_ != ScrollViewDirection::Vertical) o.x = std::max(lo.x, std::min(hi.x, o.x));
    // With a view 200 high and content 150 high, lo.y is 50, which puts the content's top at 200.
    if (direction_ != ScrollViewDirection::Horizontal) o.y = std::max(lo.y, std::min(hi.y, o.y));
    if (o != old) setContentOffset(o, animated);
}

void ScrollView::stopMotion() {
    decelerating_ = false;
    animating_ = false;
    unschedule(kMotionKey);
}

bool ScrollView::isShownInTree() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

Rect ScrollView::getViewRect() const { return BoundsOf(nodeToWorldTransform(), viewSize_); }

bool ScrollView::onTouchBegan(Touch* touch) {
    if (!isShownInTree() || !container_) return false;
    // Once a drag has passed the threshold no further finger is taken; before that, two is the
    // limit.
    if (touches_.size() >= 2 || touchMoved_ || !getViewRect().containsPoint(touch->getLocation())) return false;
    if (std::find(touches_.begin(), touches_.end(), touch) != touches_.end()) return false;
    touches_.push_back(touch);
    if (touches_.size() == 1) {
        stopMotion();
        // Measured in the view's space, which stays put while the container moves, so the
        // scrolling does not distort the deltas.
        touchPoint_ = convertTouchToNodeSpace(touch);
        touchMoved_ = false;
        dragging_ = true;
        scrollDistance_ = Vec2();
    } else {
        // A second finger: this view does not zoom; the pair is no drag.
        dragging_ = false;
    }
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!isShownInTree()) return;
    if (std::find(touches_.begin(), touches_.end(), touch) == touches_.end()) return;
    // After a second finger dragging_ stays false until all touches have ended, so lifting one of
    // the pair does not let the other start to scroll.
    if (touches_.size() != 1 || !dragging_) return;
    const Vec2 newPoint = convertTouchToNodeSpace(touch);
    Vec2 delta = newPoint - touchPoint_;
    if (!touchMoved_) {
        if (delta.length() < threshold_) return;  // still a tap
        touchMoved_ = true;
        // Scrolling starts from here: the threshold distance is not made up for.
        delta = Vec2();
    }
    // Updated even for points outside the view, whose movement is dropped below, so a finger that
    // comes back in does not make the content jump.
    touchPoint_ = newPoint;
    if (!getViewRect().containsPoint(touch->getLocation())) return;
    if (direction_ == ScrollViewDirection::Vertical) delta.x = 0;
    else if (direction_ == ScrollViewDirection::Horizontal) delta.y = 0;
    else if (direction_ == ScrollViewDirection::None) delta = Vec2();
    // The last delta doubles as the starting speed of the glide.
    scrollDistance_ = delta;
    setContentOffset(getContentOffset() + delta);
}

void ScrollView::onTouchEnded(Touch* touch) {
    auto it = std::find(touches_.begin(), touches_.end(), touch);
    if (it == touches_.end()) return;
    // Worked out before the touch is erased and touchMoved_ is reset, as it depends on both.
    const bool glide = touches_.size() == 1 && touchMoved_ && isShownInTree();
    touches_.erase(it);
    if (!touches_.empty()) return;
    dragging_ = false;
    touchMoved_ = false;
    // A drag needs no correction here, since the glide ends in relocateContainer() itself.
    if (glide) {
        decelerating_ = true;
        schedule([this](float dt) { stepDeceleration(dt); }, kMotionKey);
    } else {
        relocateContainer(true);
    }
}

void ScrollView::onTouchCancelled(Touch* touch) {
    auto it = std::find(touches_.begin(), touches_.end(), touch);
    if (it == touches_.end()) return;
    touches_.erase(it);
    if (!touches_.empty()) return;
    // A cancelled drag does not glide; it goes straight back into range.
    dragging_ = false;
    touchMoved_ = false;
    relocateContainer(true);
}

void ScrollView::onExit() {
    // Touches left over from before the exit, or a set touchMoved_, would make onTouchBegan()
    // refuse new fingers.
    touches_.clear();
    dragging_ = false;
    touchMoved_ = false;
    Layer::onExit();
}

void ScrollView::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (!visible_) return;
    if (!clipping_) {
        Layer::visit(renderer, parentTransform);
        return;
    }
    const AffineTransform t = parentTransform.concat(nodeToParentTransform());
    // The clip is an axis-aligned box, so for a rotated view it is larger than the view itself.
    // The push must be paired with the pop after the children are drawn, or later nodes would be
    // clipped too.
    renderer->pushClip(BoundsOf(t, viewSize_));
    Layer::visit(renderer, parentTransform);
    renderer->popClip();
}

}  // namespace eng
