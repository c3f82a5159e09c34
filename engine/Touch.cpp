/*
 * Routes touches to registered handlers in priority order, and back and menu key presses to keypad
 * delegates, newest first. A handler that accepts a touch when it begins records the touch's id,
 * and later phases of that touch go only to handlers holding the id. Callbacks may add, remove or
 * reprioritise handlers while a dispatch runs: additions wait in a second list, removals are only
 * flagged, and re-sorting is put off. The outermost dispatch applies these changes as it ends, so
 * handler pointers in use by an enclosing dispatch stay valid.
 */
#include "engine/Touch.h"

#include <algorithm>

#include "engine/Ref.h"

namespace eng {
namespace {
enum Phase { kBegan, kMoved, kEnded, kCancelled };
}

struct TouchDispatcher::Handler {
    TouchDelegate* delegate = nullptr;
    Ref* object = nullptr;  // retained while registered
    int priority = 0;
    bool swallows = false;
    unsigned long seq = 0;  // order of registration
    bool removed = false;
    std::vector<int> claimed;  // ids of the touches this handler took in began
    bool holds(int id) const { return std::find(claimed.begin(), claimed.end(), id) != claimed.end(); }
    void drop(int id) { claimed.erase(std::remove(claimed.begin(), claimed.end(), id), claimed.end()); }
};

TouchDispatcher::TouchDispatcher() = default;

// The depth is forced to zero so that removeAllDelegates frees the handlers at once instead of
// only flagging them. Touches still down are deleted without a cancel callback.
TouchDispatcher::~TouchDispatcher() {
    dispatchDepth_ = 0;
    removeAllDelegates();
    for (Touch* t : active_) delete t;
    active_.clear();
}

// Flagged handlers are skipped, so a delegate removed during a dispatch can register again before
// that dispatch ends; it then gets a new handler with no claims. Waiting additions are searched
// too, which catches a double registration made within one dispatch.
TouchDispatcher::Handler* TouchDispatcher::find(const TouchDelegate* d) const {
    for (Handler* h : handlers_)
        if (!h->removed && h->delegate == d) return h;
    for (Handler* h : added_)
        if (!h->removed && h->delegate == d) return h;
    return nullptr;
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* d, int priority, bool swallows) {
    if (!d || find(d)) return;  // registering twice keeps the first registration
    auto* h = new Handler();
    h->delegate = d;
    h->object = d->getTouchDelegateObject();
    // Balanced by the release in flushPending. When the delegate supplies no object, nothing here
    // keeps it alive, so it must be removed before it is destroyed.
    if (h->object) h->object->retain();
    h->priority = priority;
    h->swallows = swallows;
    h->seq = registrations_++;
    if (dispatchDepth_ > 0) {
        added_.push_back(h);
    } else {
        handlers_.push_back(h);
        sortHandlers();
    }
}

void TouchDispatcher::removeDelegate(TouchDelegate* d) {
    Handler* h = find(d);
    if (!h) return;
    h->removed = true;  // gets nothing more, even later in the current dispatch
    if (dispatchDepth_ == 0) flushPending();
}

void TouchDispatcher::removeAllDelegates() {
    for (Handler* h : handlers_) h->removed = true;
    for (Handler* h : added_) h->removed = true;
    if (dispatchDepth_ == 0) flushPending();
}

void TouchDispatcher::setPriority(int priority, TouchDelegate* d) {
    Handler* h = find(d);
    if (!h || h->priority == priority) return;
    h->priority = priority;
    if (dispatchDepth_ > 0)
        resort_ = true;
    else
        sortHandlers();
}

bool TouchDispatcher::isRegistered(const TouchDelegate* d) const { return find(d) != nullptr; }

std::vector<TouchDelegate*> TouchDispatcher::getDelegatesInOrder() const {
    std::vector<const Handler*> all;
    for (const Handler* h : handlers_)
        if (!h->removed) all.push_back(h);
    for (const Handler* h : added_)
        if (!h->removed) all.push_back(h);
    // Waiting additions appear where they will stand once merged. With priorities 0, 0 and -1
    // registered in that order, the result is the third, the second, then the first.
    std::stable_sort(all.begin(), all.end(), [](const Handler* a, const Handler* b) {
        return a->priority != b->priority ? a->priority < b->priority : a->seq > b->seq;
    });
    std::vector<TouchDelegate*> out;
    out.reserve(all.size());
    for (const Handler* h : all) out.push_back(h->delegate);
    return out;
}

void TouchDispatcher::sortHandlers() {
    // Lower priority first; at equal priority the later registration first.
    std::stable_sort(handlers_.begin(), handlers_.end(), [](const Handler* a, const Handler* b) {
        return a->priority != b->priority ? a->priority < b->priority : a->seq > b->seq;
    });
    resort_ = false;
}

void TouchDispatcher::flushPending() {
    std::vector<Handler*> gone;
    auto split = [&gone](std::vector<Handler*>& v) {
        v.erase(std::remove_if(v.begin(), v.end(),
                               [&gone](Handler* h) {
                                   if (!h->removed) return false;
                                   gone.push_back(h);
                                   return true;
                               }),
                v.end());
    };
    // Both lists are split before merging, since a handler can be added and removed within the
    // same dispatch. By the time objects are released below, the lists hold no flagged handlers,
    // so a nested call finds consistent state.
    split(handlers_);
    split(added_);
    const bool grew = !added_.empty();
    handlers_.insert(handlers_.end(), added_.begin(), added_.end());
    added_.clear();
    if (grew || resort_) sortHandlers();
    // Released last: dropping the last reference destroys a layer, whose
    // destructor may call back in here.
    for (Handler* h : gone) {
        Ref* obj = h->object;
        delete h;
        if (obj) obj->release();
    }
}

void TouchDispatcher::touchBegan(int id, const Vec2& p) { dispatch(kBegan, id, p); }
void TouchDispatcher::touchMoved(int id, const Vec2& p) { dispatch(kMoved, id, p); }
void TouchDispatcher::touchEnded(int id, const Vec2& p) { dispatch(kEnded, id, p); }
void TouchDispatcher::touchCancelled(int id, const Vec2& p) { dispatch(kCancelled, id, p); }

void TouchDispatcher::dispatch(int phase, int id, const Vec2& p) {
    if (!enabled_) return;
    auto it = std::find_if(active_.begin(), active_.end(), [id](const Touch* t) { return t->id == id; });
    Touch* touch = it == active_.end() ? nullptr : *it;
    // This cancel runs before the depth is raised, so in an outermost call its pending changes are
    // applied first and the new touch meets the updated handler list.
    if (phase == kBegan && touch) {
        // A began for a touch still down means its end was lost: close it first.
        dispatch(kCancelled, id, touch->location);
        touch = nullptr;
    }
    if (phase != kBegan && !touch) return;  // never began (or began while events were off)
    if (phase == kBegan) {
        touch = new Touch();
        touch->id = id;
        touch->location = touch->previousLocation = touch->startLocation = p;
        active_.push_back(touch);
    } else {
        touch->previousLocation = touch->location;
        touch->location = p;
    }

    ++dispatchDepth_;
    // Handlers added by callbacks wait in added_ and do not get this event; removed ones stay
    // allocated but are skipped.
    const std::vector<Handler*> snapshot = handlers_;
    for (Handler* h : snapshot) {
        if (h->removed) continue;
        if (phase == kBegan) {
            const bool claimed = h->delegate->onTouchBegan(touch);
            // The delegate may have removed itself inside onTouchBegan; its claim is then not
            // recorded, though a swallowing handler still stops the touch.
            if (claimed && !h->removed) h->claimed.push_back(id);
            // Handlers ahead of a swallowing one keep their own claims. If A claims without
            // swallowing, B claims and swallows, and C follows, then A and B hold the touch and C
            // never hears of it.
            if (claimed && h->swallows) break;
            continue;
        }
        if (!h->holds(id)) continue;
        if (phase != kMoved) h->drop(id);
        if (phase == kMoved)
            h->delegate->onTouchMoved(touch);
        else if (phase == kEnded)
            h->delegate->onTouchEnded(touch);
        else
            h->delegate->onTouchCancelled(touch);
        if (h->swallows) break;
    }
    --dispatchDepth_;

    // The Touch dies here, after the callbacks, so delegates must not keep its pointer beyond the
    // ended or cancelled call.
    if (phase == kEnded || phase == kCancelled) {
        active_.erase(std::remove(active_.begin(), active_.end(), touch), active_.end());
        delete touch;
    }
    if (dispatchDepth_ == 0) flushPending();
}

// --- keypad ----------------------------------------------------------------------

void KeypadDispatcher::addDelegate(KeypadDelegate* d) {
    if (d && !isRegistered(d)) delegates_.push_back(d);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* d) {
    delegates_.erase(std::remove(delegates_.begin(), delegates_.end(), d), delegates_.end());
}

bool KeypadDispatcher::isRegistered(const KeypadDelegate* d) const {
    return std::find(delegates_.begin(), delegates_.end(), d) != delegates_.end();
}

void KeypadDispatcher::dispatchBackClicked() { dispatch(true); }
void KeypadDispatcher::dispatchMenuClicked() { dispatch(false); }

void KeypadDispatcher::dispatch(bool back) {
    // Removal edits delegates_ directly, so the loop walks a reversed copy and checks registration
    // before touching each pointer.
    const std::vector<KeypadDelegate*> snapshot(delegates_.rbegin(), delegates_.rend());
    // Saved and restored so that a key dispatch started inside a callback does not leave its
    // consumed state behind to stop the outer loop.
    const bool outer = dispatching_, outerConsumed = consumed_;
    dispatching_ = true;
    consumed_ = false;
    for (KeypadDelegate* d : snapshot) {
        if (!isRegistered(d)) continue;  // removed by an earlier delegate's handler
        if (back)
            d->keyBackClicked();
        else
            d->keyMenuClicked();
        if (consumed_) break;
    }
    dispatching_ = outer;
    consumed_ = outerConsumed;
}

}  // namespace eng
