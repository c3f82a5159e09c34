/*
 * Calls node updates and timer callbacks while letting those callbacks schedule and unschedule.
 * Removal only sets a dead flag, and purge() is the one place that frees entries: at once outside
 * a step, at the end of update() within one, as updating_ tells. New per-frame entries wait in
 * addedUpdates_ during a step, so updates_ does not shift under the loop. timerOrder_ owns the
 * timer groups and fixes their order, timers_ finds them by target, and paused_ holds one flag per
 * target for both kinds of callback.
 */
#include "engine/Scheduler.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
// Fixed frames of 1/60 s summed in float land a hair either side of a
// round interval; a timer due within this much fires now, not a frame late.
constexpr double kDueSlack = 1e-5;
}  // namespace

struct Scheduler::Timer {
    SchedulerFunc fn;
    std::string key;
    float interval = 0;
    unsigned int repeat = Node::REPEAT_FOREVER;
    float delay = 0;
    double elapsed = 0;  // since the last call (or since scheduling)
    // Counts calls since the key was last scheduled; zero also means that the delay has still to
    // be served.
    unsigned long fired = 0;
    bool dead = false;
};

struct Scheduler::UpdateEntry {
    Node* target = nullptr;
    int priority = 0;
    // Rising number that keeps targets of equal priority in scheduling order.
    unsigned long seq = 0;
    bool dead = false;
};

struct Scheduler::TargetTimers {
    const Node* target = nullptr;
    std::vector<Timer*> timers;
    bool dead = false;
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    updating_ = false;
    unscheduleAll();
    purge();
}

bool Scheduler::pausedFor(const Node* target) const {
    auto it = paused_.find(target);
    return it != paused_.end() && it->second;
}

// Both lists are searched, since an entry made during this step is still in addedUpdates_.
// scheduleUpdate() retires the old entry before it adds another, so a target has at most one live
// entry.
Scheduler::UpdateEntry* Scheduler::findUpdate(const Node* target) const {
    for (UpdateEntry* e : updates_)
        if (!e->dead && e->target == target) return e;
    for (UpdateEntry* e : addedUpdates_)
        if (!e->dead && e->target == target) return e;
    return nullptr;
}

void Scheduler::insertUpdate(UpdateEntry* e) {
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), e, [](const UpdateEntry* a, const UpdateEntry* b) {
        return a->priority != b->priority ? a->priority < b->priority : a->seq < b->seq;
    });
    updates_.insert(pos, e);
}

void Scheduler::scheduleUpdate(Node* target, int priority, bool paused) {
    if (!target) return;
    if (UpdateEntry* e = findUpdate(target)) {
        if (e->priority == priority) return;
        // A new priority means a new entry with a new seq, behind others of that priority. During
        // a step the old entry is dead at once and the new one waits, so a target still to be
        // called skips this frame.
        unscheduleUpdate(target);
    }
    paused_.emplace(target, paused);  // an existing pause state wins
    auto* e = new UpdateEntry{target, priority, nextSeq_++, false};
    if (updating_)
        addedUpdates_.push_back(e);
    else
        insertUpdate(e);
}

void Scheduler::unscheduleUpdate(Node* target) {
    UpdateEntry* e = findUpdate(target);
    if (!e) return;
    e->dead = true;
    if (!updating_) purge();
}

void Scheduler::schedule(const SchedulerFunc& fn, Node* target, const std::string& key, float interval,
                         unsigned int repeat, float delay, bool paused) {
    if (!fn) return;
    if (target) paused_.emplace(target, paused);
    TargetTimers* group = nullptr;
    auto it = timers_.find(target);
    if (it != timers_.end()) {
        group = it->second;
    } else {
        group = new TargetTimers{target, {}, false};
        timers_[target] = group;
        timerOrder_.push_back(group);
    }
    for (Timer* t : group->timers) {
        if (!t->dead && t->key == key) {
            t->fn = fn;
            t->interval = std::max(0.0f, interval);
            t->repeat = repeat;
            t->delay = std::max(0.0f, delay);
            // Lets the new delay and repeat count start afresh, and tells update() that a callback
            // has rescheduled its own key.
            t->fired = 0;
            return;
        }
    }
    auto* t = new Timer();
    t->fn = fn;
    t->key = key;
    t->interval = std::max(0.0f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.0f, delay);
    group->timers.push_back(t);
}

void Scheduler::unschedule(const std::string& key, Node* target) {
    auto it = timers_.find(target);
    if (it == timers_.end()) return;
    for (Timer* t : it->second->timers)
        if (!t->dead && t->key == key) t->dead = true;
    if (!updating_) purge();
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
    auto it = timers_.find(target);
    if (it == timers_.end()) return false;
    for (const Timer* t : it->second->timers)
        if (!t->dead && t->key == key) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    if (UpdateEntry* e = findUpdate(target)) e->dead = true;
    auto it = timers_.find(target);
    if (it != timers_.end()) {
        // Out of the map at once: a new node at the same address (the old one
        // may be mid-destruction) must get a fresh group.
        it->second->dead = true;
        for (Timer* t : it->second->timers) t->dead = true;
        timers_.erase(it);
    }
    // Forgets the pause as well, so later scheduling goes by its own paused argument;
    // unscheduleUpdate() and unschedule() leave the flag in place.
    paused_.erase(target);
    if (!updating_) purge();
}

void Scheduler::unscheduleAll() {
    for (UpdateEntry* e : updates_) e->dead = true;
    for (UpdateEntry* e : addedUpdates_) e->dead = true;
    for (TargetTimers* g : timerOrder_) {
        g->dead = true;
        for (Timer* t : g->timers) t->dead = true;
    }
    timers_.clear();
    paused_.clear();
    if (!updating_) purge();
}

void Scheduler::pauseTarget(Node* target) { paused_[target] = true; }

void Scheduler::resumeTarget(Node* target) { paused_[target] = false; }

bool Scheduler::isTargetPaused(const Node* target) const { return pausedFor(target); }

void Scheduler::purge() {
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(),
                                  [](UpdateEntry* e) {
                                      // Freeing inside the predicate works because remove_if tests
                                      // each element once and the leftover tail is erased without
                                      // being read.
                                      if (!e->dead) return false;
                                      delete e;
                                      return true;
                                  }),
                   updates_.end());
    std::vector<UpdateEntry*> added;
    added.swap(addedUpdates_);
    // Entries scheduled during the step join by priority and seq; those unscheduled again before
    // it ended are freed without having run.
    for (UpdateEntry* e : added) {
        if (e->dead)
            delete e;
        else
            insertUpdate(e);
    }
    for (TargetTimers* g : timerOrder_) {
        g->timers.erase(std::remove_if(g->timers.begin(), g->timers.end(),
                                       [](Timer* t) {
                                           if (!t->dead) return false;
                                           delete t;
                                           return true;
                                       }),
                        g->timers.end());
    }
    timerOrder_.erase(std::remove_if(timerOrder_.begin(), timerOrder_.end(),
                                     [this](TargetTimers* g) {
                                         // A group also goes once its last timer is gone. Its map
                                         // entry is erased only if it still points to this group,
                                         // since a new group for the same address may have taken
                                         // its place.
                                         if (!g->dead && !g->timers.empty()) return false;
                                         auto it = timers_.find(g->target);
                                         if (it != timers_.end() && it->second == g) timers_.erase(it);
                                         delete g;
                                         return true;
                                     }),
                      timerOrder_.end());
}

void Scheduler::update(float dt) {
    dt *= timeScale_;
    updating_ = true;

    // Per-frame updates. Entries are never freed during the step, so the
    // index walk survives (un)scheduling from inside an update.
    for (size_t i = 0; i < updates_.size(); ++i) {
        UpdateEntry* e = updates_[i];
        if (e->dead || pausedFor(e->target)) continue;
        e->target->update(dt);
    }

    // Timers, in the order their targets were scheduled; groups created during
    // the step wait for the next one.
    const size_t groups = timerOrder_.size();
    for (size_t g = 0; g < groups; ++g) {
        TargetTimers* group = timerOrder_[g];
        // Timers that a callback adds to this group lie past count and wait for the next step.
        const size_t count = group->timers.size();
        for (size_t i = 0; i < count; ++i) {
            // Checked before each timer, because the previous callback may have unscheduled or
            // paused this target.
            if (group->dead || pausedFor(group->target)) break;
            Timer* t = group->timers[i];
            if (t->dead) continue;
            // The delay stands in for the first interval: delay 2 and interval 0.5 fire at 2, 2.5
            // and 3 seconds. With both at zero, due is 0 and the timer fires on each step.
            const bool inDelay = t->fired == 0 && t->delay > 0;
            const double due = inDelay ? t->delay : t->interval;
            t->elapsed += dt;
            if (t->elapsed + kDueSlack < due) continue;
            const float passed = static_cast<float>(t->elapsed);
            // Keep the surplus so a repeating timer does not drift, but never
            // more than one period: a long stall is not replayed as a burst.
            t->elapsed = due > 0 ? std::max(0.0, t->elapsed - due) : 0.0;
            // With interval 0.5 and 1.3 seconds elapsed, the callback runs once with 1.3, and the
            // surplus of 0.8 shrinks to 0.3 here.
            if (t->interval > 0 && t->elapsed >= t->interval) t->elapsed = std::fmod(t->elapsed, double(t->interval));
            ++t->fired;
            const unsigned long firedNow = t->fired;
            // A copy: the callback may reschedule this very key and replace t->fn.
            SchedulerFunc fn = t->fn;
            fn(passed);
            // t is still valid even if the callback unscheduled it, since freeing waits for
            // purge(). repeat counts the calls after the first, so 0 gives one call and 2 gives
            // three. A changed fired means the callback rescheduled this key, and the old count
            // must not end the new schedule.
            if (!t->dead && t->repeat != Node::REPEAT_FOREVER && t->fired == firedNow &&
                t->fired > static_cast<unsigned long>(t->repeat))
                t->dead = true;
        }
    }

    updating_ = false;
    purge();
}

}  // namespace eng
