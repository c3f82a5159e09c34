// The analytics event log: one tab-separated line per report, written by the
// reporter's main loop on the director's scheduler.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/UmengUtil.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "progress/GameClock.h"
#include "tests/support/TestSupport.h"

namespace {

// Gives each test a fresh reporter, director and file tools, an empty directory for the log and a
// clock that stands still, so whole log lines can be compared with fixed text.
class Analytics : public ::testing::Test {
protected:
    void SetUp() override {
        UmengUtil::ResetForTest();
        eng::Director::resetInstance();
        eng::FileUtils::resetInstance();
        // Must follow resetInstance, because the path is set on the new instance; set earlier, it
        // would be lost with the old one.
        eng::FileUtils::getInstance()->setWritablePath(dir.path());
        GameClock::SetForTest(1700000000123LL);
        eng::SetLogQuiet(true);
        // The sink holds a pointer to this fixture, so TearDown has to remove it before the
        // fixture is gone.
        eng::SetLogSink([this](const std::string& l) { log.push_back(l); });
    }
    void TearDown() override {
        UmengUtil::ResetForTest();
        eng::Director::resetInstance();
        eng::FileUtils::resetInstance();
        eng::SetLogSink({});
        eng::SetLogQuiet(false);
        GameClock::Reset();
    }
    std::string Written() { return testsupport::ReadFile(dir.file("analytics.log")); }
    // Runs one director frame, which drives the scheduler and with it the reporter's main loop;
    // without it, queued reports stay unwritten.
    void Frame() { eng::Director::getInstance()->drawScene(1.0f / 60); }

    testsupport::TempDir dir;
    std::vector<std::string> log;
};

TEST_F(Analytics, ReportsBecomeLinesWhenTheMainLoopRuns) {
    UmengUtil* u = UmengUtil::GetInstance();
    u->MobClickCppStartLevel("Level1");  // before start: nowhere to go
    u->MobClickCppStart("appkey-not-logged", "Kelvo");
    u->MobClickCppStartLevel(UmengUtil::LevelName(12).c_str());
    u->MobClickCppUse(UmengUtil::ItemName(4), 1, UmengUtil::UseValue(4));
    u->MobClickCppBuy(UmengUtil::ItemName(104), 1, 3);
    // Tabs separate fields and newlines end lines, so both have to become spaces inside a name or
    // the log could not be split again.
    u->MobClickCppBuy("we\tird\nname", 5, 2.5);
    u->MobClickCppFailLevel("Level12");
    u->MobClickCppFinishLevel("Level13");
    u->MobClickCppEvent("share", "friends");
    EXPECT_EQ(Written(), "") << "queued until the main loop runs";
    Frame();
    // Each line has five fields and so four tabs, even where the last ones are empty. The first
    // line is the start, which shows that the earlier Level1 report was dropped. Prices drop
    // needless decimals: 3 stays "3" and 2.5 stays "2.5".
    EXPECT_EQ(Written(),
              "1700000000123\tstart\tKelvo\t\t\n"
              "1700000000123\tstartLevel\tLevel12\t\t\n"
              "1700000000123\tuse\tlx\t1\t15\n"
              "1700000000123\tbuy\tmfzf\t1\t3\n"
              "1700000000123\tbuy\twe ird name\t5\t2.5\n"
              "1700000000123\tfailLevel\tLevel12\t\t\n"
              "1700000000123\tfinishLevel\tLevel13\t\t\n"
              "1700000000123\tevent\tshare\tfriends\t\n");
    EXPECT_EQ(Written().find("appkey-not-logged"), std::string::npos);
}

TEST_F(Analytics, MainLoopRunsEveryFrameButNotWhileThePlayerIsAway) {
    UmengUtil* u = UmengUtil::GetInstance();
    u->MobClickCppStart("k", "c");
    Frame();
    const std::string afterStart = Written();
    eng::Director::getInstance()->pause();
    u->MobClickCppApplicationDidEnterBackground();
    // The director is paused, so this frame must not run the reporter's loop, and the background
    // report waits in the queue.
    Frame();
    EXPECT_EQ(Written(), afterStart);
    eng::Director::getInstance()->resume();
    u->MobClickCppApplicationWillEnterForeground();
    Frame();
    EXPECT_NE(Written().find("\tbackground\t"), std::string::npos);
    // Both reports are written by the same frame after resuming, and must keep the order in which
    // they were made.
    EXPECT_LT(Written().find("\tbackground\t"), Written().find("\tforeground\t"));
    // Starting twice does not schedule a second loop or lose the first.
    u->MobClickCppStart("k", "c");
    Frame();
    const std::string all = Written();
    // Four lines: start, background, foreground and the second start. A lost loop would leave the
    // last one out.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 4);
}

TEST_F(Analytics, EndWritesAtOnceAndEndsTheDirector) {
    UmengUtil* u = UmengUtil::GetInstance();
    u->MobClickCppStart("k", "c");
    // No Frame follows, so the queue can only have been written by the end call itself.
    u->MobClickCppEnd();
    EXPECT_NE(Written().find("\tend\t"), std::string::npos);
    EXPECT_TRUE(eng::Director::getInstance()->isQuitRequested());
}

TEST_F(Analytics, AnUnwritableLogLosesEventsQuietlyOnce) {
    // The parent directories do not exist, so the log file cannot be opened.
    eng::FileUtils::getInstance()->setWritablePath(dir.path() + "missing/dir/");
    UmengUtil* u = UmengUtil::GetInstance();
    u->MobClickCppStart("k", "c");
    Frame();
    u->MobClickCppStartLevel("Level1");
    Frame();
    EXPECT_EQ(u->getReporter()->PendingCount(), 0u) << "dropped, not piling up";
    int lines = 0;
    for (const auto& l : log) lines += l.find("analytics") != std::string::npos;
    // Two frames each fail to write a report, yet only the first failure may be logged.
    EXPECT_EQ(lines, 1);
}

TEST(AnalyticsNames, ItemNamesAndUseValues) {
    struct Case {
        int id;
        const char* name;
        int value;
    };
    // Names and use values are separate: items 2 and 101 to 103 have a name but the value 0, and
    // ids without an item, such as 0 and 14, give an empty name and 0.
    const Case cases[] = {
        {1, "sm", 0},     {2, "ewpp", 0},   {3, "jczz", 0},    {4, "lx", 15},     {5, "chpp", 10},
        {6, "zdpp", 15},  {7, "ldpp", 20},  {8, "bhz", 10},    {9, "wyj", 5},     {10, "cbj", 15},
        {11, "dfs", 15},  {12, "zfd", 10},  {13, "bhw", 10},   {101, "jsmq", 0},  {102, "ewpp2", 0},
        {103, "xymq", 0}, {104, "mfzf", 15}, {200, "", 0},     {0, "", 0},        {14, "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(UmengUtil::ItemName(c.id), c.name) << c.id;
        EXPECT_EQ(UmengUtil::UseValue(c.id), c.value) << c.id;
    }
    EXPECT_EQ(UmengUtil::LevelName(7), "Level7");
}

}  // namespace
