/*
 * Keeps a tree of nodes and carries placement, tint, lifetime and per-frame work down through it.
 * Setters only store values and mark the cached matrix or the child order stale; the next read or
 * visit rebuilds them. Displayed opacity and colour work the other way: they are pushed down to
 * the children at once. A parent holds one reference on each child and forwards enter, exit and
 * cleanup calls, while timers and actions live in the Director's scheduler and action manager,
 * keyed by node. These follow running_: work added to a node outside the running scene waits for
 * onEnter.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cassert>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"

namespace eng {
namespace {

// Calls fn on a snapshot of the children, each kept alive for the walk and
// skipped once it has left the parent (a callback may rearrange the tree).
template <class Fn>
void ForEachChildSafely(Node* parent, const std::vector<Node*>& children, Fn fn) {
    std::vector<Node*> snapshot = children;
    // The whole snapshot is retained before the first callback, since a callback for one child may
    // remove a later one, whose parent is still read below. Children added during the walk are not
    // in the snapshot.
    for (Node* c : snapshot) c->retain();
    for (Node* c : snapshot)
        if (c->getParent() == parent) fn(c);
    for (Node* c : snapshot) c->release();
}

// 255 leaves the other factor unchanged and the division rounds down: 128 with 128 gives 16384 /
// 255 = 64.
uint8_t MulColor(uint8_t a, uint8_t b) { return static_cast<uint8_t>(unsigned(a) * unsigned(b) / 255u); }

}  // namespace

Node* Node::create() { return CreateWithInit<Node>(); }

Node::Node() = default;

Node::~Node() {
    // Normally nothing is left: the action manager keeps targets alive and
    // cleanup() unschedules. A node removed without clean-up may still have
    // timers; they must not outlive it.
    if (Director* d = Director::getInstanceIfCreated()) {
        if (d->getScheduler()) d->getScheduler()->unscheduleAllForTarget(this);
        if (d->getActionManager()) d->getActionManager()->removeAllActionsFromTarget(this);
    }
    std::vector<Node*> old;
    // The list is emptied before any release, so code run by a dying child cannot find it here.
    // The parent pointer is cleared because a child that someone else retains outlives this node.
    old.swap(children_);
    for (Node* c : old) {
        c->parent_ = nullptr;
        c->release();
    }
    if (userObject_) userObject_->release();
}

bool Node::init() { return true; }

// --- transform ---------------------------------------------------------------

void Node::setPosition(const Vec2& p) {
    position_ = p;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& a) {
    anchorPoint_ = a;
    markTransformDirty();
}

// The anchor is a fraction of the content size: (0.5, 0.5) on a 200 x 100 node gives (100, 50).
Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height);
}

void Node::ignoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& s) {
    contentSize_ = s;
    markTransformDirty();
}

void Node::setScaleX(float s) {
    scaleX_ = s;
    markTransformDirty();
}

void Node::setScaleY(float s) {
    scaleY_ = s;
    markTransformDirty();
}

void Node::setRotation(float degrees) {
    rotation_ = degrees;
    markTransformDirty();
}

void Node::setOrbitAngle(float degrees) {
    orbitAngle_ = degrees;
    markTransformDirty();
}

// Only this node's own matrix goes stale. It is relative to the parent, so moving a parent does
// not invalidate its children's caches.
void Node::markTransformDirty() { transformDirty_ = true; }

// Rebuilds the matrix on the first read after a change and returns the cached copy until the next
// one. Any new field that enters this calculation needs a setter that calls markTransformDirty(),
// or the old matrix stays in use.
AffineTransform Node::nodeToParentTransform() const {
    if (!transformDirty_) return transform_;
    const Vec2 ap = getAnchorPointInPoints();
    float x = position_.x, y = position_.y;
    // An ignored anchor still pivots rotation and scale; it only stops
    // shifting the node, so an unscaled layer sits with its corner at position.
    if (ignoreAnchor_) {
        // Adding the anchor here cancels the shift subtracted below. For a 100 x 50 node with a
        // centred anchor at position (0, 0), x becomes 50 and tx is 50 - 50 = 0 when unscaled and
        // unrotated.
        x += ap.x;
        y += ap.y;
    }
    const float rad = DegreesToRadians(rotation_);
    const float cr = std::cos(rad), sr = std::sin(rad);
    // The orbiting camera foreshortens the local x axis (past 90° the node
    // shows its mirrored back, as a turned card does).
    const float sx = orbitAngle_ == 0 ? scaleX_ : scaleX_ * std::cos(DegreesToRadians(orbitAngle_));
    const float sy = scaleY_;
    // translate(position) * rotate(clockwise) * scale * translate(-anchor)
    AffineTransform t;
    // (a, b) is where the local x axis goes and (c, d) the local y axis. At 90° with scale 1, cos
    // is 0 and sin is 1, so (1, 0) maps to (0, -1), a clockwise turn with y pointing up.
    t.a = cr * sx;
    t.b = -sr * sx;
    t.c = sr * sy;
    t.d = cr * sy;
    // The translation is whatever puts the anchor point exactly on (x, y), which is why rotation
    // and scale pivot around it.
    t.tx = x - (t.a * ap.x + t.c * ap.y);
    t.ty = y - (t.b * ap.x + t.d * ap.y);
    transform_ = t;
    transformDirty_ = false;
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Each ancestor's matrix is applied after those below it, so the parent goes on the left of
    // concat. The product is not cached; a moved ancestor therefore shows up in the next call.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform().concat(t);
    return t;
}

AffineTransform Node::worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return worldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return nodeToWorldTransform().apply(nodePoint); }

// Results are relative to the anchor point instead of the corner: in a 100 x 50 node with a
// centred anchor, node point (60, 25) becomes (10, 0).
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2();
}

Rect Node::boundingBox() const {
    const AffineTransform t = nodeToParentTransform();
    // All four corners are needed because rotation or a negative scale can make any of them the
    // extreme one. A 100 x 50 node turned by 90° gives a 50 x 100 box. Children reaching outside
    // the content size are not counted.
    const Vec2 corners[4] = {t.apply(Vec2(0, 0)), t.apply(Vec2(contentSize_.width, 0)),
                             t.apply(Vec2(0, contentSize_.height)),
                             t.apply(Vec2(contentSize_.width, contentSize_.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

// --- appearance --------------------------------------------------------------

void Node::setOpacity(uint8_t o) {
    opacity_ = o;
    // The parent counts only while it cascades; otherwise 255 stands in as the neutral factor.
    // Opacity 128 under a cascading parent displayed at 128 shows as 64.
    updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

// The node's own opacity_ is left alone, so the displayed value can be recomputed from it without
// losing precision. The walk down stops at nodes that do not cascade.
void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    displayedOpacity_ = MulColor(opacity_, parentOpacity);
    if (cascadeOpacity_)
        for (Node* c : children_) c->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setColor(const Color3B& c) {
    color_ = c;
    updateDisplayedColor(parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::WHITE);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    displayedColor_ = Color3B(MulColor(color_.r, parentColor.r), MulColor(color_.g, parentColor.g),
                              MulColor(color_.b, parentColor.b));
    if (cascadeColor_)
        for (Node* c : children_) c->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeOpacityEnabled(bool on) {
    cascadeOpacity_ = on;
    // Switching off sends the neutral 255, which returns the children to their own opacity instead
    // of leaving the last cascaded value in place.
    for (Node* c : children_) c->updateDisplayedOpacity(on ? displayedOpacity_ : 255);
}

void Node::setCascadeColorEnabled(bool on) {
    cascadeColor_ = on;
    for (Node* c : children_) c->updateDisplayedColor(on ? displayedColor_ : Color3B::WHITE);
}

// --- tree --------------------------------------------------------------------

void Node::addChild(Node* child) {
    assert(child && "addChild with a null child");
    if (!child) return;
    addChild(child, child->zOrder_, child->tag_);
}

void Node::addChild(Node* child, int zOrder) {
    assert(child && "addChild with a null child");
    if (!child) return;
    addChild(child, zOrder, child->tag_);
}

void Node::addChild(Node* child, int zOrder, int tag) {
    assert(child && "addChild with a null child");
    assert(child != this && "a node cannot be its own child");
    // The checks are repeated after the asserts because a build with NDEBUG drops the asserts;
    // there the bad call is ignored.
    if (!child || child == this) return;
    if (child->parent_) {
        assert(false && "addChild: the node already has a parent");
        Log("Node::addChild: the node already has a parent; ignored");
        return;
    }
    // This is the parent's single reference, given back in detachChild,
    // removeAllChildrenWithCleanup or the destructor.
    child->retain();
    child->tag_ = tag;
    insertChild(child, zOrder);
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::WHITE);
    // Under a running parent the child enters at once, after it is linked and tinted, so its
    // onEnter can use its parent. Otherwise it enters together with the parent.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int z) {
    child->zOrder_ = z;
    // The counter orders siblings of equal z by when they were added. The list itself is sorted
    // only when someone next needs the order.
    child->arrival_ = nextArrival_++;
    child->parent_ = this;
    children_.push_back(child);
    reorderDirty_ = true;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    detachChild(child, static_cast<size_t>(it - children_.begin()), cleanup);
}

void Node::detachChild(Node* child, size_t /*index*/, bool cleanup) {
    // onExit and cleanup run user code that may change the children, so the
    // child is looked up again before it is taken out.
    child->retain();
    // Exit comes before cleanup, and both run while the child is still linked, so its code can
    // still reach the parent.
    if (running_ && child->running_) child->onExit();
    if (cleanup) child->cleanup();
    auto it = std::find(children_.begin(), children_.end(), child);
    // If a callback already removed the child, this search fails and the parent's reference is not
    // released a second time.
    if (it != children_.end()) {
        children_.erase(it);
        child->parent_ = nullptr;
        child->updateDisplayedOpacity(255);
        child->updateDisplayedColor(Color3B::WHITE);
        child->release();  // the parent's reference
    }
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> old;
    // Emptying the list first means a callback that removes one of these children finds nothing,
    // so no reference is dropped twice. Neither removeChild nor detachChild is called here, so
    // overrides of them do not see these removals.
    old.swap(children_);
    for (Node* c : old) {
        if (running_ && c->running_) c->onExit();
        if (cleanup) c->cleanup();
        c->parent_ = nullptr;
        c->updateDisplayedOpacity(255);
        c->updateDisplayedColor(Color3B::WHITE);
        c->release();
    }
}

// This may drop the last reference and destroy the node, so a caller that goes on using it must
// hold its own.
void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    // Sorting first makes duplicates predictable: the match with the lowest z wins, then the
    // earliest arrival.
    sortAllChildren();
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    sortAllChildren();
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

// Returns the live list, not a copy. A caller that adds or removes children while iterating must
// copy it first.
const std::vector<Node*>& Node::getChildren() const {
    sortAllChildren();
    return children_;
}

void Node::sortAllChildren() const {
    if (!reorderDirty_) return;
    // std::sort is not stable, so the arrival number must break ties, or siblings of equal z could
    // swap places between sorts.
    std::sort(children_.begin(), children_.end(), [](const Node* l, const Node* r) {
        return l->zOrder_ != r->zOrder_ ? l->zOrder_ < r->zOrder_ : l->arrival_ < r->arrival_;
    });
    reorderDirty_ = false;
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    // A reordered child counts as arriving now among the siblings of its new z.
    child->zOrder_ = zOrder;
    // With A and B both at z 0, reordering A to 0 again puts it after B, so it is drawn on top.
    child->arrival_ = nextArrival_++;
    reorderDirty_ = true;
}

// Without a parent the value is just stored, and addChild(child) uses it later.
void Node::setZOrder(int z) {
    if (parent_)
        parent_->reorderChild(this, z);
    else
        zOrder_ = z;
}

void Node::setUserObject(Ref* o) {
    // Retaining before releasing keeps the object alive when the same one is set again.
    if (o) o->retain();
    if (userObject_) userObject_->release();
    userObject_ = o;
}

// --- life in the running scene -------------------------------------------------

void Node::onEnter() {
    // Set before the walk so that a child added by a callback enters immediately through addChild;
    // the running_ check below then keeps children from entering twice.
    running_ = true;
    ForEachChildSafely(this, children_, [](Node* c) {
        if (!c->running_) c->onEnter();
    });
    resumeSchedulerAndActions();
}

void Node::onEnterTransitionDidFinish() {
    ForEachChildSafely(this, children_, [](Node* c) { c->onEnterTransitionDidFinish(); });
}

void Node::onExit() {
    // Timers and actions are paused, not removed. A node taken out without cleanup can be added
    // again and carries on from onEnter.
    pauseSchedulerAndActions();
    running_ = false;
    ForEachChildSafely(this, children_, [](Node* c) {
        if (c->running_) c->onExit();
    });
}

// Drops timers and actions for the whole subtree, whether or not its nodes are running.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    ForEachChildSafely(this, children_, [](Node* c) { c->cleanup(); });
}

// --- actions -----------------------------------------------------------------

Action* Node::runAction(Action* action) {
    assert(action && "runAction with a null action");
    if (!action) return nullptr;
    // An action given to a node that is not running is added paused, and onEnter resumes it.
    getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    if (ActionManager* m = getActionManager()) m->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (ActionManager* m = getActionManager()) m->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (ActionManager* m = getActionManager()) m->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) {
    ActionManager* m = getActionManager();
    return m ? m->getActionByTag(tag, this) : nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    ActionManager* m = getActionManager();
    return m ? m->numberOfRunningActionsInTarget(this) : 0;
}

// --- scheduling ----------------------------------------------------------------

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    if (Scheduler* s = getScheduler()) s->scheduleUpdate(this, priority, !running_);
}

void Node::unscheduleUpdate() {
    if (Scheduler* s = getScheduler()) s->unscheduleUpdate(this);
}

void Node::update(float) {}

// The key together with this node identifies the timer, so unschedule and isScheduled need the
// same key.
void Node::schedule(const SchedulerFunc& fn, const std::string& key, float interval, unsigned int repeat,
                    float delay) {
    if (Scheduler* s = getScheduler()) s->schedule(fn, this, key, interval, repeat, delay, !running_);
}

void Node::scheduleOnce(const SchedulerFunc& fn, const std::string& key, float delay) {
    schedule(fn, key, 0, 0, delay);
}

void Node::unschedule(const std::string& key) {
    if (Scheduler* s = getScheduler()) s->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    Scheduler* s = getScheduler();
    return s && s->isScheduled(key, this);
}

void Node::unscheduleAllSelectors() {
    if (Scheduler* s = getScheduler()) s->unscheduleAllForTarget(this);
}

void Node::pauseSchedulerAndActions() {
    if (Scheduler* s = getScheduler()) s->pauseTarget(this);
    if (ActionManager* m = getActionManager()) m->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    if (Scheduler* s = getScheduler()) s->resumeTarget(this);
    if (ActionManager* m = getActionManager()) m->resumeTarget(this);
}

Scheduler* Node::getScheduler() const { return Director::getInstance()->getScheduler(); }

ActionManager* Node::getActionManager() const { return Director::getInstance()->getActionManager(); }

// --- drawing -------------------------------------------------------------------

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    // Hiding a node hides its whole subtree, since the children are visited only from here.
    if (!visible_) return;
    // A pass of a frame drawn in part walks only the subtrees that draw in it.
    if (renderer && renderer->skipSpan(drawSpan_)) return;
    // Read once so that beginSpan and endSpan stay paired; a return added between them would break
    // the pairing.
    const bool noting = renderer && renderer->isFingerprinting();
    if (noting) renderer->beginSpan(drawSpan_);
    const AffineTransform t = parentTransform.concat(nodeToParentTransform());
    sortAllChildren();
    size_t i = 0;
    // Children with negative z are drawn before the node itself and so lie behind it. With
    // children at -1, 0 and 2 the order is -1, the node, 0, 2.
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i) children_[i]->visit(renderer, t);
    draw(renderer, t);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, t);
    if (noting) renderer->endSpan(drawSpan_);
}

void Node::draw(Renderer*, const AffineTransform&) {}

}  // namespace eng
