/*
 * Checks how the shared notification centre keeps and calls observers: by name, once per target
 * and name, and under fixed rules when the list changes during a post. The tests register lambdas
 * that append to a local log, post names and compare the log with the expected order of calls.
 * Those lambdas capture locals by reference, so the fixture resets the centre around each test and
 * no registration carries over to a later one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/NotificationCenter.h"

namespace {

using eng::NotificationCenter;

class NotificationTest : public ::testing::Test {
protected:
    void SetUp() override { NotificationCenter::resetInstance(); }
    void TearDown() override { NotificationCenter::resetInstance(); }
    NotificationCenter* nc() { return NotificationCenter::getInstance(); }
    int a_ = 0, b_ = 0, c_ = 0;  // addresses used as observer targets
};

TEST_F(NotificationTest, ObserversByNameOncePerTarget) {
    std::vector<std::string> log;
    nc()->addObserver(&a_, "StartPlayingGame", [&] { log.push_back("a"); });
    // Same target and same name as the line before, so this one is ignored and the first callback
    // stays; the log shows "a" and never "a-again".
    nc()->addObserver(&a_, "StartPlayingGame", [&] { log.push_back("a-again"); });
    nc()->addObserver(&b_, "StartPlayingGame", [&] { log.push_back("b"); });
    nc()->addObserver(&b_, "RePlayGame", [&] { log.push_back("b-replay"); });
    nc()->postNotification("StartPlayingGame");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    nc()->removeObserver(&b_, "StartPlayingGame");
    nc()->postNotification("RePlayGame");
    nc()->postNotification("StartPlayingGame");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "b-replay", "a"}));
    nc()->removeAllObservers(&b_);
    EXPECT_EQ(nc()->observerCount("RePlayGame"), 0u);
    nc()->postNotification("nobody listens");
}

TEST_F(NotificationTest, RemovedDuringAPostIsNotCalledAddedDuringAPostWaits) {
    std::vector<std::string> log;
    nc()->addObserver(&a_, "n", [&] {
        log.push_back("a");
        nc()->removeObserver(&b_, "n");
        // The lambda goes on using its captures after this call, so the centre must keep a running
        // callback alive until it returns.
        nc()->removeAllObservers(&a_);  // removing itself while running
        nc()->addObserver(&c_, "n", [&] { log.push_back("c"); });
    });
    nc()->addObserver(&b_, "n", [&] { log.push_back("b"); });
    nc()->postNotification("n");
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    nc()->postNotification("n");
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(nc()->observerCount("n"), 1u);
}

TEST_F(NotificationTest, APostInsideAPostSeesTheSameRules) {
    std::vector<std::string> log;
    nc()->addObserver(&a_, "outer", [&] {
        log.push_back("outer");
        nc()->postNotification("inner");
        log.push_back("outer-done");
    });
    // The removal happens in the nested post but concerns the outer one, which is still under way:
    // c is next in line for "outer" and must be skipped.
    nc()->addObserver(&b_, "inner", [&] {
        log.push_back("inner");
        nc()->removeObserver(&c_, "outer");
    });
    nc()->addObserver(&c_, "outer", [&] { log.push_back("c-outer"); });
    nc()->postNotification("outer");
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner", "outer-done"}));
}

}  // namespace
