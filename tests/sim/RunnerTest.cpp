// The worker processes, with stand-in games: every outcome comes back in the
// order of the list whatever the number of workers, and a worker that dies
// is reported, not waited for.
#include <csignal>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tools/sim/SimRunner.h"

namespace {

std::vector<sim::GameTask> Tasks(int levels, int runs) {
    std::vector<sim::GameTask> tasks;
    for (int level = 1; level <= levels; ++level)
        for (int bot : {0, 1})
            for (int run = 1; run <= runs; ++run) tasks.push_back(sim::GameTask{level, bot, run});
    return tasks;
}

// A stand-in game: its figures follow from the task, and it says which process played it.
sim::GameOutcome Fake(const sim::GameTask& t) {
    sim::GameOutcome g;
    g.level = t.level;
    g.bot = t.bot;
    g.run = t.run;
    g.played = 1;
    g.score = static_cast<float>(t.level * 1000 + t.bot * 100 + t.run);
    g.shotsLeft = static_cast<int32_t>(getpid());
    // Uneven lengths, so the workers finish out of order.
    if ((t.level + t.run) % 3 == 0) usleep(2000);
    return g;
}

class RunnerJobsTest : public ::testing::TestWithParam<int> {};

TEST_P(RunnerJobsTest, OutcomesComeBackInTheOrderOfTheList) {
    const int jobs = GetParam();
    const std::vector<sim::GameTask> tasks = Tasks(6, 4);
    std::vector<sim::GameOutcome> out;
    std::string error;
    ASSERT_TRUE(sim::RunGames(tasks, jobs, Fake, out, error)) << error;
    ASSERT_EQ(out.size(), tasks.size());
    std::set<int32_t> players;
    for (size_t i = 0; i < tasks.size(); ++i) {
        EXPECT_EQ(out[i].level, tasks[i].level);
        EXPECT_EQ(out[i].bot, tasks[i].bot);
        EXPECT_EQ(out[i].run, tasks[i].run);
        EXPECT_EQ(out[i].score, static_cast<float>(tasks[i].level * 1000 + tasks[i].bot * 100 + tasks[i].run));
        players.insert(out[i].shotsLeft);
    }
    if (jobs == 1) {
        EXPECT_EQ(players, std::set<int32_t>{static_cast<int32_t>(getpid())});
    } else {
        EXPECT_EQ(players.count(static_cast<int32_t>(getpid())), 0u) << "the games ran in the workers";
        EXPECT_GT(players.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Jobs, RunnerJobsTest, ::testing::Values(1, 2, 5, 100),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "jobs" + std::to_string(info.param);
                         });

TEST(RunnerTest, AnEmptyListPlaysNothing) {
    std::vector<sim::GameOutcome> out(3);
    std::string error;
    EXPECT_TRUE(sim::RunGames({}, 4, Fake, out, error));
    EXPECT_TRUE(out.empty());
}

struct DeathCase {
    const char* name;
    void (*die)();
    const char* says;
};

class RunnerWorkerDiesTest : public ::testing::TestWithParam<DeathCase> {};

TEST_P(RunnerWorkerDiesTest, IsReportedWithTheGameItWasPlaying) {
    const auto die = GetParam().die;
    // Only the worker that draws level 4, run 2 of the casual bot dies.
    static void (*dieNow)() = nullptr;
    dieNow = die;
    const sim::PlayGame play = [](const sim::GameTask& t) {
        if (t.level == 4 && t.bot == 1 && t.run == 2) dieNow();
        return Fake(t);
    };
    std::vector<sim::GameOutcome> out;
    std::string error;
    EXPECT_FALSE(sim::RunGames(Tasks(6, 3), 3, play, out, error));
    EXPECT_NE(error.find("level 4 (bot 1, run 2)"), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Deaths, RunnerWorkerDiesTest,
    ::testing::Values(DeathCase{"killed", [] { std::raise(SIGKILL); }, "killed by signal 9"},
                      DeathCase{"quiet exit", [] { _exit(0); }, "exited with status 0"}),
    [](const ::testing::TestParamInfo<DeathCase>& info) { return testsupport::CaseName(info.param.name); });

}  // namespace
