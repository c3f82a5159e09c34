// The two bots in real games: how the casual bot aims and learns, that no bot
// touches a prop, and that a game plays the same alone, after others, or on
// another worker process.
#include <cmath>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "board/BaseDataBoard.h"
#include "data/BaseDao.h"
#include "progress/BaseData.h"
#include "tests/sim/SimGames.h"
#include "tools/sim/BotRandom.h"
#include "tools/sim/CasualAim.h"
#include "tools/sim/SimRunner.h"

namespace {

struct Game {
    int level, run;
};
const std::vector<Game> kCasualGames = {{1, 1}, {2, 1}, {3, 2}, {5, 1}, {6, 3}, {8, 1}, {9, 2}, {10, 1}};

std::vector<RunResult> PlayCasual(const std::vector<Game>& list) {
    std::vector<RunResult> games;
    for (const Game& g : list)
        games.push_back(simtest::Bot().PlayLevel(g.level, BotKind::Casual, sim::GameSeed(7, g.level, g.run)));
    return games;
}

TEST(CasualBotTest, MissesItsChosenAngleByAFewDegrees) {
    int shots = 0, missed = 0;
    double sum = 0;
    for (const RunResult& r : PlayCasual(kCasualGames)) {
        ASSERT_TRUE(r.played);
        for (const ShotRecord& s : r.shots) {
            const float miss = s.fired - s.intended;
            ++shots;
            sum += miss;
            missed += std::fabs(miss) >= 0.5f ? 1 : 0;
            // Past the cannon's stop the hand fires along the edge.
            if (std::fabs(s.fired) < 69.5f) {
                EXPECT_LE(std::fabs(miss), sim::CasualAim::kMaxMiss + 1e-3f);
            }
            EXPECT_LE(std::fabs(s.fired), 69.5f + 1e-3f);
        }
    }
    ASSERT_GT(shots, 100);
    // Spread 1.5 degrees: about three shots in four miss by half a degree or more.
    EXPECT_GT(missed, shots / 2);
    // No lean to one side.
    EXPECT_LT(std::fabs(sum / shots), 0.5);
}

TEST(CasualBotTest, BanksOnlyNearABankItHasSeenBurstSomething) {
    // A bank of its own follows only a missed shot that banked and burst
    // something, which is rare: games are played until a few such banks
    // have been checked (within a bound).
    int banks = 0, games = 0;
    for (int run = 1; run <= 8 && banks < 3; ++run)
        for (int level = 1; level <= 10 && banks < 3; ++level) {
            const RunResult r = simtest::Bot().PlayLevel(level, BotKind::Casual, sim::GameSeed(7, level, run));
            ++games;
            for (size_t i = 0; i < r.shots.size(); ++i) {
                if (!r.shots[i].intendedBank) continue;
                ++banks;
                bool seen = false;
                for (size_t j = 0; j < i; ++j) {
                    const ShotRecord& before = r.shots[j];
                    seen = seen || (before.firedBank && before.removed > 0 &&
                                    std::fabs(before.fired - r.shots[i].intended) <= sim::CasualAim::kBankRecall + 1e-3f);
                }
                EXPECT_TRUE(seen) << "level " << level << " run " << run << " shot " << i + 1 << " banked at "
                                  << r.shots[i].intended << " degrees without a bank seen working there";
            }
        }
    // The games must include banks, or the rule above was never put to the test.
    EXPECT_GT(banks, 0) << "no bank in " << games << " games";
}

TEST(PlayerModelsTest, TheBeginnerFiresStraightWithAnUnsteadyHandAndTheSwapperUsesTheCat) {
    int beginnerShots = 0, swaps = 0, swappedShots = 0;
    double beginnerMiss = 0;
    for (int level = 1; level <= 10; ++level) {
        const RunResult b = simtest::Bot().PlayLevel(level, BotKind::Beginner, sim::GameSeed(7, level, 1));
        ASSERT_TRUE(b.played);
        EXPECT_EQ(b.swaps, 0) << "level " << level;
        for (const ShotRecord& s : b.shots) {
            EXPECT_FALSE(s.intendedBank) << "level " << level << " banked at " << s.intended;
            if (std::fabs(s.fired) < 69.5f) {
                EXPECT_LE(std::fabs(s.fired - s.intended), sim::BeginnerStyle().maxMiss + 1e-3f);
            }
            beginnerMiss += std::fabs(s.fired - s.intended);
            ++beginnerShots;
        }
        const RunResult w = simtest::Bot().PlayLevel(level, BotKind::Swapper, sim::GameSeed(7, level, 1));
        swaps += w.swaps;
        for (const ShotRecord& s : w.shots) swappedShots += s.swappedFirst ? 1 : 0;
    }
    ASSERT_GT(beginnerShots, 100);
    // A normal error of spread 3 misses by 2.4 degrees on average; the casual hand's by 1.2.
    EXPECT_GT(beginnerMiss / beginnerShots, 1.9);
    EXPECT_GT(swaps, 5);
    // Every swap is followed by a shot of the bubble swapped in (at most one swap a shot).
    EXPECT_EQ(swappedShots, swaps);
}

TEST(BotsTest, NeitherBotUsesAProp) {
    BotPlayer& bot = simtest::Bot();
    BaseDao* dao = BaseDao::instance();
    // Three of every in-level prop in the save, so a bot that reached for one
    // would find it.
    std::map<int, int> before;
    for (int pid = 4; pid <= 13; ++pid) before[pid] = 0;
    for (auto& [pid, count] : before) {
        dao->AddProperty(3, pid);
        count = dao->GetPropertyCount(pid, 0);
        ASSERT_GE(count, 3) << "prop " << pid;
    }
    for (BotKind kind : {BotKind::Strong, BotKind::Casual, BotKind::Swapper, BotKind::Beginner})
        for (int level : {1, 4, 7}) {
            BaseData::sharedBaseData()->LoadGamePropertys();
            const RunResult r = bot.PlayLevel(level, kind, sim::GameSeed(3, level, 1));
            ASSERT_TRUE(r.played);
            for (bool flag : BaseDataBoard::sharedBaseDataBoard()->StartPropertyFlags) EXPECT_FALSE(flag);
        }
    for (const auto& [pid, count] : before) EXPECT_EQ(dao->GetPropertyCount(pid, 0), count) << "prop " << pid;
}

bool Same(const sim::GameOutcome& a, const sim::GameOutcome& b) {
    return a.level == b.level && a.bot == b.bot && a.run == b.run && a.played == b.played && a.passed == b.passed &&
           a.stars == b.stars && a.shotsFired == b.shotsFired && a.shotsLeft == b.shotsLeft && a.failure == b.failure &&
           a.score == b.score;
}

TEST(BotsTest, AGamePlaysTheSameAloneAfterOthersAndOnAnyNumberOfWorkers) {
    BotPlayer& bot = simtest::Bot();
    std::vector<sim::GameTask> tasks;
    for (int level : {2, 7, 9})
        for (int kind : {0, 1})
            for (int run : {1, 2}) tasks.push_back(sim::GameTask{level, kind, run});
    const sim::PlayGame play = [&bot](const sim::GameTask& t) {
        const RunResult r = bot.PlayLevel(t.level, static_cast<BotKind>(t.bot), sim::GameSeed(11, t.level, t.run));
        return OutcomeOf(t, r);
    };
    std::string error;
    std::vector<sim::GameOutcome> inOrder, reversed, onWorkers;
    ASSERT_TRUE(sim::RunGames(tasks, 1, play, inOrder, error)) << error;
    std::vector<sim::GameTask> backwards(tasks.rbegin(), tasks.rend());
    ASSERT_TRUE(sim::RunGames(backwards, 1, play, reversed, error)) << error;
    ASSERT_TRUE(sim::RunGames(tasks, 3, play, onWorkers, error)) << error;
    ASSERT_EQ(onWorkers.size(), tasks.size());
    bool someDiffer = false;
    for (size_t i = 0; i < tasks.size(); ++i) {
        EXPECT_TRUE(Same(inOrder[i], reversed[tasks.size() - 1 - i])) << "task " << i << " after other games";
        EXPECT_TRUE(Same(inOrder[i], onWorkers[i])) << "task " << i << " on a worker";
        someDiffer = someDiffer || inOrder[i].score != inOrder[0].score;
    }
    EXPECT_TRUE(someDiffer);
}

}  // namespace
