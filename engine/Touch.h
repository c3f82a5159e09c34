#pragma once
// Touches and their dispatch. Mouse and touch input both arrive as touches in
// window coordinates (y up). Targeted handlers are asked in priority order
// (lower first; at equal priority the one registered last is asked first); a
// handler that claims a touch in began receives its moved/ended/cancelled, and
// a swallowing handler that claims it hides it from every handler after it.
#include <vector>

#include "engine/Types.h"

namespace eng {

class Ref;

struct Touch {
    int id = 0;
    Vec2 location;          // now
    Vec2 previousLocation;  // at the last event
    Vec2 startLocation;     // at began
    Vec2 getLocation() const { return location; }
    Vec2 getPreviousLocation() const { return previousLocation; }
    Vec2 getStartLocation() const { return startLocation; }
    Vec2 getDelta() const { return location - previousLocation; }
};

class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;
    // Return true to claim the touch.
    virtual bool onTouchBegan(Touch* touch) = 0;
    virtual void onTouchMoved(Touch*) {}
    virtual void onTouchEnded(Touch*) {}
    virtual void onTouchCancelled(Touch*) {}
    // The reference-counted object behind the delegate, retained while registered (may be null).
    virtual Ref* getTouchDelegateObject() { return nullptr; }
};

class TouchDispatcher {
public:
    TouchDispatcher();
    ~TouchDispatcher();
    // Adding or removing during dispatch takes effect after the current event.
    void addTargetedDelegate(TouchDelegate* d, int priority, bool swallows);
    void removeDelegate(TouchDelegate* d);
    void removeAllDelegates();
    void setPriority(int priority, TouchDelegate* d);
    bool isRegistered(const TouchDelegate* d) const;
    void setDispatchEvents(bool on) { enabled_ = on; }
    bool isDispatchEvents() const { return enabled_; }

    // Fed by the backends and by the headless script.
    void touchBegan(int id, const Vec2& windowPoint);
    void touchMoved(int id, const Vec2& windowPoint);
    void touchEnded(int id, const Vec2& windowPoint);
    void touchCancelled(int id, const Vec2& windowPoint);

    // The registered handlers in the order a new touch would ask them.
    std::vector<TouchDelegate*> getDelegatesInOrder() const;

    // Touches currently down (for tests and diagnostics).
    size_t getActiveTouchCount() const { return active_.size(); }

private:
    struct Handler;
    std::vector<Handler*> handlers_;  // in the order they are asked
    std::vector<Handler*> added_;     // registered during a dispatch; join after it
    std::vector<Touch*> active_;
    int dispatchDepth_ = 0;
    bool enabled_ = true;
    bool resort_ = false;
    unsigned long registrations_ = 0;
    Handler* find(const TouchDelegate* d) const;
    void sortHandlers();
    void flushPending();
    void dispatch(int phase, int id, const Vec2& p);
};

// The back key (Escape on the desktop, the Android back key later).
class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

// The registered delegates are told newest first (each layer on screen with
// the back key enabled decides for itself) until one acts on the key: it says
// so with consumeKey(), and no delegate after it is told, so one press does
// one thing. Delegates are not retained: a layer unregisters in onExit. One
// removed during a dispatch is not told; one added during a dispatch is first
// told by the next.
class KeypadDispatcher {
public:
    void addDelegate(KeypadDelegate* d);
    void removeDelegate(KeypadDelegate* d);
    void removeAllDelegates() { delegates_.clear(); }
    bool isRegistered(const KeypadDelegate* d) const;
    void dispatchBackClicked();
    void dispatchMenuClicked();
    // The key being dispatched has been acted on; outside a dispatch, nothing.
    void consumeKey() { consumed_ = dispatching_; }
private:
    std::vector<KeypadDelegate*> delegates_;
    bool dispatching_ = false;
    bool consumed_ = false;
    void dispatch(bool back);
};

}  // namespace eng
