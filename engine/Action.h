#pragma once
// Actions run on nodes over time: moves, scales, rotations, jumps, fades,
// delays, sequences, spawns, repeats, frame animations, call-backs and the
// orbit camera. Time is the scheduler's dt; an interval action reaches its
// exact end value on the frame its duration runs out, and the surplus time of
// that frame carries into the next action of a sequence.
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class Node;
class Animation;
class SpriteFrame;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    ~Action() override;
    virtual Action* clone() const = 0;
    virtual Action* reverse() const { return nullptr; }
    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual bool isDone() const;
    // Called once per frame by the action manager.
    virtual void step(float dt);
    // progress 0..1
    virtual void update(float time);
    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

protected:
    Node* target_ = nullptr;  // not retained: the manager keeps the target
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
protected:
    float duration_ = 0;
};

// Advances by the frame's dt from its first step on (a 0.1 s action run at
// 60 frames per second is done after exactly six steps).
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float d);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    float getElapsed() const { return elapsed_; }
protected:
    float elapsed_ = 0;
};

class ActionInstant : public FiniteTimeAction {
public:
    Action* reverse() const override { return clone(); }
    bool isDone() const override { return done_; }
    void step(float dt) override;
    void startWithTarget(Node* target) override;
protected:
    bool done_ = false;
};

// --- interval actions --------------------------------------------------------
class MoveTo : public ActionInterval { public: static MoveTo* create(float d, const Vec2& p); Action* clone() const override; void startWithTarget(Node*) override; void update(float t) override; protected: Vec2 start_, end_, delta_; };
class MoveBy : public ActionInterval { public: static MoveBy* create(float d, const Vec2& delta); Action* clone() const override; Action* reverse() const override; void startWithTarget(Node*) override; void update(float t) override; protected: Vec2 start_, delta_, previous_; };
class ScaleTo : public ActionInterval { public: static ScaleTo* create(float d, float s); static ScaleTo* create(float d, float sx, float sy); Action* clone() const override; void startWithTarget(Node*) override; void update(float t) override; protected: float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1; };
class ScaleBy : public ScaleTo { public: static ScaleBy* create(float d, float s); static ScaleBy* create(float d, float sx, float sy); Action* clone() const override; Action* reverse() const override; void startWithTarget(Node*) override; protected: float byX_ = 1, byY_ = 1; };
class RotateTo : public ActionInterval { public: static RotateTo* create(float d, float degrees); Action* clone() const override; void startWithTarget(Node*) override; void update(float t) override; protected: float start_ = 0, end_ = 0, delta_ = 0; };
class RotateBy : public ActionInterval { public: static RotateBy* create(float d, float degrees); Action* clone() const override; Action* reverse() const override; void startWithTarget(Node*) override; void update(float t) override; protected: float start_ = 0, delta_ = 0; };
class JumpBy : public ActionInterval { public: static JumpBy* create(float d, const Vec2& delta, float height, int jumps); Action* clone() const override; Action* reverse() const override; void startWithTarget(Node*) override; void update(float t) override; protected: Vec2 start_, delta_, previous_; float height_ = 0; int jumps_ = 1; };
class JumpTo : public JumpBy { public: static JumpTo* create(float d, const Vec2& pos, float height, int jumps); Action* clone() const override; void startWithTarget(Node*) override; protected: Vec2 end_; };
class FadeTo : public ActionInterval { public: static FadeTo* create(float d, uint8_t opacity); Action* clone() const override; void startWithTarget(Node*) override; void update(float t) override; protected: uint8_t from_ = 255, to_ = 255; };
class FadeIn : public FadeTo { public: static FadeIn* create(float d); Action* clone() const override; Action* reverse() const override; void startWithTarget(Node*) override; };
class FadeOut : public FadeTo { public: static FadeOut* create(float d); Action* clone() const override; Action* reverse() const override; void startWithTarget(Node*) override; };
class TintTo : public ActionInterval { public: static TintTo* create(float d, uint8_t r, uint8_t g, uint8_t b); Action* clone() const override; void startWithTarget(Node*) override; void update(float t) override; protected: Color3B from_, to_; };
class DelayTime : public ActionInterval { public: static DelayTime* create(float d); Action* clone() const override; Action* reverse() const override; void update(float) override {} };

// Runs actions one after another. Built from a list (null entries are skipped).
class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A> static Sequence* create(A*... a) { return create(std::vector<FiniteTimeAction*>{a...}); }
    ~Sequence() override;
    Action* clone() const override;
    Action* reverse() const override;
    void startWithTarget(Node*) override;
    void stop() override;
    void update(float t) override;
protected:
    std::vector<FiniteTimeAction*> actions_;
    std::vector<float> ends_;  // cumulative end time of each
    int current_ = -1;         // the one running; actions_.size() once all are done
};
// Runs actions at the same time; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... A> static Spawn* create(A*... a) { return create(std::vector<FiniteTimeAction*>{a...}); }
    ~Spawn() override;
    Action* clone() const override;
    void startWithTarget(Node*) override;
    void stop() override;
    void update(float t) override;
protected:
    std::vector<FiniteTimeAction*> actions_;
    std::vector<bool> finished_;
};
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;
    Action* clone() const override;
    void startWithTarget(Node*) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override;
protected:
    FiniteTimeAction* inner_ = nullptr;
    unsigned int times_ = 1, total_ = 0;
};
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    Action* clone() const override;
    void startWithTarget(Node*) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
protected:
    ActionInterval* inner_ = nullptr;
};
// Shows an animation's frames on a sprite target; with the animation's
// restore flag set, puts the sprite's original frame back when it ends.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    ~Animate() override;
    Action* clone() const override;
    void startWithTarget(Node*) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_; }
protected:
    Animation* animation_ = nullptr;
    SpriteFrame* originalFrame_ = nullptr;
    int lastFrame_ = -1;
};
// Turns the target about its vertical axis as an orbiting camera would (card
// flips): angle goes from angleZ to angleZ + deltaAngleZ degrees.
class OrbitCamera : public ActionInterval {
public:
    static OrbitCamera* create(float d, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);
    Action* clone() const override;
    void startWithTarget(Node*) override;
    void update(float t) override;
protected:
    float angleZ_ = 0, deltaAngleZ_ = 0, radius_ = 0, deltaRadius_ = 0, angleX_ = 0, deltaAngleX_ = 0;
};
// Easing wrappers.
class EaseRate : public ActionInterval {
public:
    ~EaseRate() override;
    void startWithTarget(Node*) override;
    void stop() override;
protected:
    ActionInterval* inner_ = nullptr;
    float rate_ = 2;
};
class EaseIn : public EaseRate { public: static EaseIn* create(ActionInterval* a, float rate); Action* clone() const override; void update(float t) override; };
class EaseOut : public EaseRate { public: static EaseOut* create(ActionInterval* a, float rate); Action* clone() const override; void update(float t) override; };
class EaseInOut : public EaseRate { public: static EaseInOut* create(ActionInterval* a, float rate); Action* clone() const override; void update(float t) override; };
class EaseBackOut : public EaseRate { public: static EaseBackOut* create(ActionInterval* a); Action* clone() const override; void update(float t) override; };

// --- instant actions ---------------------------------------------------------
class Show : public ActionInstant { public: static Show* create(); Action* clone() const override; void update(float) override; };
class Hide : public ActionInstant { public: static Hide* create(); Action* clone() const override; void update(float) override; };
class RemoveSelf : public ActionInstant { public: static RemoveSelf* create(bool cleanup = true); Action* clone() const override; void update(float) override; protected: bool cleanup_ = true; };
class Place : public ActionInstant { public: static Place* create(const Vec2& p); Action* clone() const override; void update(float) override; protected: Vec2 pos_; };
// Calls a function; the N form passes the target node.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    Action* clone() const override;
    void update(float) override;
protected:
    std::function<void()> fn_;
};
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    Action* clone() const override;
    void update(float) override;
protected:
    std::function<void(Node*)> fn_;
};

// Owns running actions per target; stepped by the director each frame after
// the scheduler. Removing a target (or its actions) while actions step is safe.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t numberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);

private:
    struct Element;
    // In the order targets got their first action; dead elements are freed
    // after the step that killed them.
    std::vector<Element*> elements_;
    std::unordered_map<const Node*, Element*> live_;  // the elements not dead, by target
    bool updating_ = false;
    Element* find(const Node* target) const;
    void markDead(Element* e);
    void killElement(Element* e);
    void purge();
};

}  // namespace eng
