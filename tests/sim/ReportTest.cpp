// The sweep's figures: percentiles and the per-level summary of games.
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tools/sim/Report.h"

namespace {

struct PercentileCase {
    const char* name;
    std::vector<float> values;
    // In percent, from 0 to 100, not as a fraction.
    double p;
    // Compared exactly: a nearest-rank percentile is one of the values themselves, not a mean of
    // two, so no tolerance is needed.
    float expected;
};

class PercentileTest : public ::testing::TestWithParam<PercentileCase> {};

TEST_P(PercentileTest, TakesTheNearestRank) {
    EXPECT_EQ(sim::Percentile(GetParam().values, GetParam().p), GetParam().expected);
}

// Unsorted input makes the cases below depend on ranking by value: the first entry is 7, yet the
// lowest percentile must be 1.
const std::vector<float> kTen = {7, 3, 10, 1, 5, 2, 9, 4, 8, 6};  // 1..10, shuffled

// The rank is p percent of the count, rounded up: 90 of ten gives 9, and 50.5 gives 5.05, hence
// the sixth value. Zero percent still takes the first value, and an empty list gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PercentileTest,
    ::testing::Values(PercentileCase{"none is zero", {}, 50, 0}, PercentileCase{"one value is every percentile", {42}, 90, 42},
                      PercentileCase{"tenth of ten is the lowest", kTen, 10, 1},
                      PercentileCase{"median of ten is the fifth", kTen, 50, 5},
                      PercentileCase{"ninetieth of ten is the ninth", kTen, 90, 9},
                      PercentileCase{"zeroth is the lowest", kTen, 0, 1},
                      PercentileCase{"hundredth is the highest", kTen, 100, 10},
                      PercentileCase{"just above a rank takes the next", kTen, 50.5, 6}),
    [](const ::testing::TestParamInfo<PercentileCase>& info) { return testsupport::CaseName(info.param.name); });

// Fills in a game that was played; bot and failure are stored as plain ints, and fields not set
// here keep their defaults.
sim::GameOutcome Game(int level, BotKind bot, int run, bool passed, int stars, float score, Failure f, int shots = 10) {
    sim::GameOutcome g;
    g.level = level;
    g.bot = static_cast<int>(bot);
    g.run = run;
    g.played = 1;
    g.passed = passed;
    g.stars = stars;
    g.score = score;
    g.failure = static_cast<int>(f);
    g.shotsFired = shots;
    return g;
}

TEST(SummariseTest, CountsEachLevelAndBotApart) {
    std::vector<sim::GameOutcome> games = {
        Game(3, BotKind::Strong, 1, true, 3, 900, Failure::None, 12),
        Game(3, BotKind::Casual, 1, false, 1, 300, Failure::TopRow, 20),
        Game(3, BotKind::Strong, 2, false, 0, 100, Failure::Score, 14),
        Game(3, BotKind::Casual, 2, true, 2, 500, Failure::None, 18),
        Game(3, BotKind::Casual, 3, false, 0, 50, Failure::Score, 16),
        Game(4, BotKind::Strong, 1, false, 2, 800, Failure::BlastWentOff),
    };
    sim::GameOutcome absent;  // a level that is not there is not a level lost
    // The played field stays at its default here, unlike in Game(), which sets it to 1.
    absent.level = 5;
    games.push_back(absent);

    const std::vector<sim::LevelStats> stats = sim::Summarise(games);
    ASSERT_EQ(stats.size(), 3u);
    const sim::LevelStats& strong = stats[0];
    const sim::LevelStats& casual = stats[1];
    EXPECT_EQ(strong.level, 3);
    EXPECT_EQ(strong.bot, BotKind::Strong);
    EXPECT_EQ(casual.bot, BotKind::Casual);
    EXPECT_EQ(stats[2].level, 4);

    EXPECT_EQ(casual.runs, 3);
    EXPECT_EQ(casual.passed, 1);
    EXPECT_NEAR(casual.passRate(), 1.0 / 3, 1e-9);
    // Indexed by stars earned: the casual games took 1, 2 and 0, so one each, and none with three.
    EXPECT_EQ(casual.stars, (std::array<int, 4>{1, 1, 1, 0}));
    EXPECT_DOUBLE_EQ(casual.meanScore, 850.0 / 3);
    EXPECT_DOUBLE_EQ(casual.meanShots, 18);
    EXPECT_EQ(casual.maxShots, 20);
    // The three scores in order are 50, 300 and 500; ranks 0.3, 1.5 and 2.7 round up to 1, 2 and
    // 3.
    EXPECT_EQ(casual.p10, 50);
    EXPECT_EQ(casual.p50, 300);
    EXPECT_EQ(casual.p90, 500);
    EXPECT_EQ(casual.failures[static_cast<size_t>(Failure::TopRow)], 1);
    EXPECT_EQ(casual.failures[static_cast<size_t>(Failure::Score)], 1);
    // The pass in run 2 carries Failure::None and is not tallied as a failure.
    EXPECT_EQ(casual.failures[static_cast<size_t>(Failure::None)], 0);
    // The thresholds come from games that met the goal: passed, or short of one star only.
    EXPECT_EQ(casual.finishedScores, (std::vector<float>{500, 50}));
    EXPECT_EQ(strong.finishedScores, (std::vector<float>{900, 100}));
    // Two stars and 800 points do not count here, because the game failed with BlastWentOff.
    EXPECT_TRUE(stats[2].finishedScores.empty());
    EXPECT_EQ(stats[2].failures[static_cast<size_t>(Failure::BlastWentOff)], 1);
}

}  // namespace
