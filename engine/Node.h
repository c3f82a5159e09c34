#pragma once
// The scene-graph node: a transform (position, anchor, scale, rotation), a
// tint and opacity, visibility, and children ordered by z-order and then by
// arrival. Nodes own their children (one reference each). A node that is part
// of the running scene is "running": its scheduled callbacks and actions
// advance; removing it with clean-up stops them.
#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Action;
class Renderer;
class Scheduler;
class ActionManager;
struct Touch;

using SchedulerFunc = std::function<void(float dt)>;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    static constexpr unsigned int REPEAT_FOREVER = 0xfffffffe;

    static Node* create();
    Node();
    ~Node() override;
    virtual bool init();

    // --- transform -------------------------------------------------------
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    // Anchor in normalised content coordinates: (0.5, 0.5) is the centre.
    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const;
    // Layers and scenes are placed by their bottom-left corner whatever the anchor.
    void ignoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float s) { setScaleX(s); setScaleY(s); }
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    float getScale() const { return scaleX_; }  // meaningful when x and y agree
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, clockwise on screen.
    virtual void setRotation(float degrees);
    float getRotation() const { return rotation_; }

    // Extra horizontal squeeze from an orbiting camera (card flips): the node is
    // drawn as if turned by `degrees` about its vertical axis.
    void setOrbitAngle(float degrees);
    float getOrbitAngle() const { return orbitAngle_; }

    // --- appearance ------------------------------------------------------
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t o);
    uint8_t getOpacity() const { return opacity_; }
    // Opacity seen on screen: own opacity times the parents' when they cascade.
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(const Color3B& c);
    const Color3B& getColor() const { return color_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    // When on, this node's opacity/colour multiplies into its children's.
    void setCascadeOpacityEnabled(bool on);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool on);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    void updateDisplayedOpacity(uint8_t parentOpacity);
    void updateDisplayedColor(const Color3B& parentColor);

    // --- tree ------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    Node* getChildByTag(int tag) const;
    // The first child (in drawing order) with this name, or null.
    Node* getChildByName(const std::string& name) const;
    // Children in drawing order (z-order, then order of arrival).
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    virtual void reorderChild(Node* child, int zOrder);
    int getZOrder() const { return zOrder_; }
    void setZOrder(int z);  // reorders within the parent
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    void* getUserData() const { return userData_; }
    void setUserData(void* d) { userData_ = d; }
    Ref* getUserObject() const { return userObject_; }
    void setUserObject(Ref* o);  // retained
    const std::string& getName() const { return name_; }
    void setName(const std::string& n) { name_ = n; }

    // --- life in the running scene ---------------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void cleanup();  // stops actions and scheduled callbacks, recursively
    bool isRunning() const { return running_; }

    // --- actions ---------------------------------------------------------
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag);
    size_t getNumberOfRunningActions() const;

    // --- scheduling ------------------------------------------------------
    // Per-frame virtual update(dt), called before timers of lower priority.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    // A keyed callback every `interval` seconds (0: every frame), `repeat` extra
    // times after the first (REPEAT_FOREVER: until unscheduled), first call after `delay`.
    void schedule(const SchedulerFunc& fn, const std::string& key, float interval = 0,
                  unsigned int repeat = REPEAT_FOREVER, float delay = 0);
    void scheduleOnce(const SchedulerFunc& fn, const std::string& key, float delay);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllSelectors();
    // Pause/resume this node's callbacks and actions (not its children's).
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // --- geometry --------------------------------------------------------
    AffineTransform nodeToParentTransform() const;
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;  // relative to the anchor
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    // Content rectangle in the parent's coordinates.
    Rect boundingBox() const;

    // --- drawing ---------------------------------------------------------
    // Draws children with z < 0, this node, then the rest.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform);
    // Draws this node alone; `transform` maps content space to window space.
    virtual void draw(Renderer* renderer, const AffineTransform& transform);

    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;

protected:
    void sortAllChildren() const;
    void insertChild(Node* child, int z);
    void detachChild(Node* child, size_t index, bool cleanup);
    void markTransformDirty();

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    float orbitAngle_ = 0;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    DrawSpan drawSpan_;
    uint8_t opacity_ = 255, displayedOpacity_ = 255;
    Color3B color_, displayedColor_;
    bool cascadeOpacity_ = false, cascadeColor_ = false;
    int zOrder_ = 0;
    int tag_ = INVALID_TAG;
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;
    std::string name_;
    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool reorderDirty_ = false;
    unsigned long arrival_ = 0;  // order of arrival among siblings
    unsigned long nextArrival_ = 0;
    bool running_ = false;
    mutable bool transformDirty_ = true;
    mutable AffineTransform transform_;
};

}  // namespace eng
