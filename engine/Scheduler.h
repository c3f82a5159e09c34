#pragma once
// Per-frame updates and keyed interval callbacks, pausable by target. Driven
// by the director once per frame with the frame's dt (fixed 1/60 s headless).
#include <map>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace eng {

class Scheduler {
public:
    Scheduler();
    ~Scheduler();

    // Runs per-frame updates (by priority, lower first), then timers. A target
    // removed or added during the step is handled safely: callbacks of a target
    // unscheduled during the step do not run afterwards in that step.
    void update(float dt);

    // Per-frame update of `target` (calls target->update(dt)).
    void scheduleUpdate(Node* target, int priority, bool paused);
    void unscheduleUpdate(Node* target);
    // Keyed timers on a target (null: a global timer that is never paused).
    // Rescheduling an existing key replaces its callback, interval, repeat and
    // delay; time already accumulated carries over.
    void schedule(const SchedulerFunc& fn, Node* target, const std::string& key, float interval,
                  unsigned int repeat, float delay, bool paused);
    void unschedule(const std::string& key, Node* target);
    bool isScheduled(const std::string& key, const Node* target) const;
    void unscheduleAllForTarget(Node* target);
    void unscheduleAll();

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

private:
    struct Timer;
    struct UpdateEntry;
    struct TargetTimers;
    // Sorted by priority, then by when they were scheduled.
    std::vector<UpdateEntry*> updates_;
    // Scheduled during a step; they join after it and first run next frame.
    std::vector<UpdateEntry*> addedUpdates_;
    // Timer groups in the order their targets were first scheduled, so runs
    // are reproducible; the map only finds them.
    std::vector<TargetTimers*> timerOrder_;
    std::map<const Node*, TargetTimers*> timers_;
    std::map<const Node*, bool> paused_;
    unsigned long nextSeq_ = 0;
    float timeScale_ = 1.0f;
    bool updating_ = false;

    UpdateEntry* findUpdate(const Node* target) const;
    void insertUpdate(UpdateEntry* e);
    void purge();
    bool pausedFor(const Node* target) const;
};

}  // namespace eng
