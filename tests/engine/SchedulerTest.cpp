// Per-frame updates and interval timers, driven by real 1/60 s frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Scheduler.h"
#include "tests/support/TestSupport.h"

namespace {

using eng::Node;

// Runs node timers and per-frame updates on a headless engine and checks how many callbacks
// arrive, and in what order. Each test sets up its timers through a node or the scheduler itself,
// advances time with StepFrames, then compares a counter or a log of names. Nothing fires between
// those calls, so the expectations can be exact. The callbacks write to locals of the test body,
// so frames may be stepped only while those locals exist.
class SchedulerTest : public testsupport::HeadlessFixture {};

// The log pointer must be set before the first update, since update() uses it unchecked. The hook
// runs after the name is logged, so whatever it schedules is scheduled in the middle of the update
// pass.
struct Updater : Node {
    std::vector<std::string>* log = nullptr;
    std::function<void()> during;
    void update(float) override {
        log->push_back(getName());
        if (during) during();
    }
};

// The returned node is neither in the scene nor scheduled; the test does both, so it controls the
// order.
Updater* MakeUpdater(std::vector<std::string>* log, const std::string& name) {
    auto* u = eng::CreateWithInit<Updater>();
    u->log = log;
    u->setName(name);
    return u;
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenTimersAndTheyStartInTheRightFrame) {
    std::vector<std::string> log;
    Updater* late = MakeUpdater(&log, "p5");
    Updater* early = MakeUpdater(&log, "p-1");
    Updater* mid = MakeUpdater(&log, "p0");
    for (Node* n : {static_cast<Node*>(late), static_cast<Node*>(early), static_cast<Node*>(mid)}) scene()->addChild(n);
    // Scheduling goes 5, timer, 0, -1 on purpose: an engine that ran things in insertion order
    // would fail the comparison.
    late->scheduleUpdateWithPriority(5);
    mid->schedule([&log](float) { log.push_back("timer"); }, "t");
    mid->scheduleUpdate();
    early->scheduleUpdateWithPriority(-1);
    Updater* added = MakeUpdater(&log, "added");
    scene()->addChild(added);
    bool scheduled = false;
    // By the time this hook runs, the pass has reached priority 0, so a newcomer at -10 belongs
    // before the current position. It must wait for the next frame, where it comes first. The flag
    // keeps the hook from scheduling it twice.
    mid->during = [&] {
        if (scheduled) return;
        scheduled = true;
        added->scheduleUpdateWithPriority(-10);
    };
    StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"p-1", "p0", "p5", "timer"})) << "one scheduled mid-step waits a frame";
    log.clear();
    mid->during = nullptr;
    StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"added", "p-1", "p0", "p5", "timer"}));
}

// One timer setup and the calls it should have made after a number of frames. The repeat count
// excludes the first call, so repeat 2 gives three.
struct TimerCase {
    const char* what;
    float interval;
    unsigned int repeat;
    float delay;
    unsigned long frames;
    int expectedCalls;
    // Failures name the case, not its bytes.
    friend void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.what; }
};

class SchedulerTimers : public SchedulerTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(SchedulerTimers, FireOnTheExpectedFrames) {
    const TimerCase& c = GetParam();
    Node* n = Node::create();
    scene()->addChild(n);
    int calls = 0;
    n->schedule([&calls](float) { ++calls; }, "k", c.interval, c.repeat, c.delay);
    StepFrames(c.frames);
    EXPECT_EQ(calls, c.expectedCalls) << c.what;
}

constexpr unsigned int kForever = Node::REPEAT_FOREVER;
// Expected counts follow from 60 frames a second. With a delay of 1 s and an interval of 0.5 s,
// calls fall on frames 60 and 90, so 90 frames give 2. The 600-frame case ends exactly on the
// tenth call, so a small loss per interval would show as 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchedulerTimers,
    ::testing::Values(TimerCase{"every frame", 0, kForever, 0, 10, 10},
                      TimerCase{"1 s timer just before a second", 1.0f, kForever, 0, 59, 0},
                      TimerCase{"1 s timer on the 60th frame", 1.0f, kForever, 0, 60, 1},
                      TimerCase{"1 s timer over ten seconds does not drift", 1.0f, kForever, 0, 600, 10},
                      TimerCase{"0.1 s timer", 0.1f, kForever, 0, 60, 10},
                      TimerCase{"repeat 2 means three calls", 0.1f, 2, 0, 120, 3},
                      TimerCase{"delay before the first call", 0.5f, kForever, 1.0f, 59, 0},
                      TimerCase{"delay then interval", 0.5f, kForever, 1.0f, 90, 2},
                      TimerCase{"once after a delay", 0, 0, 0.25f, 60, 1}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return testsupport::CaseName(info.param.what); });

TEST_F(SchedulerTest, PauseAndResumeByTargetAndUnscheduleFromACallback) {
    Node* a = Node::create();
    Node* b = Node::create();
    scene()->addChild(a);
    scene()->addChild(b);
    int aCalls = 0, bCalls = 0;
    a->schedule([&aCalls](float) { ++aCalls; }, "a");
    // The timer removes itself while its own callback is running, so the scheduler must cope with
    // an entry that disappears during the call.
    b->schedule(
        [&bCalls, b](float) {
            if (++bCalls == 3) b->unschedule("b");
        },
        "b");
    StepFrames(2);
    a->pauseSchedulerAndActions();
    EXPECT_TRUE(director()->getScheduler()->isTargetPaused(a));
    StepFrames(5);
    EXPECT_EQ(aCalls, 2);
    EXPECT_EQ(bCalls, 3);
    EXPECT_FALSE(b->isScheduled("b"));
    // Frames missed during the pause are not made up: one step after resuming adds one call, from
    // 2 to 3.
    a->resumeSchedulerAndActions();
    StepFrames(1);
    EXPECT_EQ(aCalls, 3);
}

TEST_F(SchedulerTest, ACallbackThatRemovesAnotherTargetStopsItsTimersThisFrame) {
    Node* killer = Node::create();
    Node* victim = Node::create();
    scene()->addChild(killer);
    scene()->addChild(victim);
    int victimCalls = 0;
    // The killer is scheduled first, so its callback runs ahead of the victim's in the very first
    // frame. A count of 0 shows that the removal takes effect within that same frame.
    killer->scheduleOnce([victim](float) { victim->removeFromParent(); }, "kill", 0);
    victim->schedule([&victimCalls](float) { ++victimCalls; }, "live");
    StepFrames(3);
    EXPECT_EQ(victimCalls, 0);
}

TEST_F(SchedulerTest, RescheduleFromItsOwnCallbackAndDirectorPause) {
    Node* n = Node::create();
    scene()->addChild(n);
    int calls = 0;
    // Declared before it is assigned because the lambda captures it by reference in order to
    // schedule itself again.
    std::function<void(float)> fn;
    fn = [&](float) {
        ++calls;
        n->schedule(fn, "k", 0.5f);  // from every frame to every half second
    };
    n->schedule(fn, "k");
    StepFrames(1);
    EXPECT_EQ(calls, 1);
    // Reusing key "k" replaces the interval, so the next call comes 30 frames (0.5 s) later, not
    // on the next frame.
    StepFrames(30);
    EXPECT_EQ(calls, 2);
    director()->pause();
    StepFrames(60);
    EXPECT_EQ(calls, 2);
    director()->resume();
    StepFrames(30);
    EXPECT_EQ(calls, 3);
}

TEST_F(SchedulerTest, GlobalTimersWithoutATarget) {
    eng::Scheduler* s = director()->getScheduler();
    int calls = 0;
    s->schedule([&calls](float) { ++calls; }, nullptr, "global", 0.5f, Node::REPEAT_FOREVER, 0, false);
    StepFrames(60);
    EXPECT_EQ(calls, 2);
    // Without a target, the key and the null target together identify the timer, so both must
    // match those used to schedule it.
    s->unschedule("global", nullptr);
    StepFrames(60);
    EXPECT_EQ(calls, 2);
}

}  // namespace
