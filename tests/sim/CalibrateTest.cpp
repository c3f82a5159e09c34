// Star thresholds from play: the rule, and writing them into level files.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/LevelText.h"
#include "tests/support/TestSupport.h"
#include "tools/sim/Calibrate.h"

namespace {

// Scores are turned into three star thresholds, and the thresholds are then written into level
// text, a level file and a table of figures. The tests follow that path: the percentile rule on
// plain score lists, the choice between casual and strong games, the mean stars a set of scores
// earns, then the edits. For the edits, what stays unchanged matters as much as what changes, so
// whole texts are compared and refused edits must leave their input as it was.
std::vector<float> Hundreds(int n) {  // 100, 200, ..., n * 100, shuffled by a stride
    std::vector<float> v;
    // The stride visits every value once only while n shares no factor with 37. For n = 100 the
    // list starts 100, 3800, 7500, 1200, so the rule can't rely on sorted input.
    for (int i = 0; i < n; ++i) v.push_back(static_cast<float>(((i * 37) % n + 1) * 100));
    return v;
}

// The level picks the percentiles, which is why the same hundred scores give different thresholds
// in the first four cases.
struct StarsCase {
    const char* name;
    int level;
    std::vector<float> scores;
    sim::StarThresholds expected;
};

class StarsFromScoresTest : public ::testing::TestWithParam<StarsCase> {};

TEST_P(StarsFromScoresTest, FollowsTheRule) {
    const sim::StarThresholds t = sim::StarsFromScores(GetParam().level, GetParam().scores);
    EXPECT_EQ(t.star1, GetParam().expected.star1);
    EXPECT_EQ(t.star2, GetParam().expected.star2);
    EXPECT_EQ(t.star3, GetParam().expected.star3);
}

// With the scores 100 to 10000, the p-th percentile is simply p * 100. Short lists take the next
// whole rank: 80% of six scores is 4.8, so the fifth, 9900. In the rounding case the middle score
// 3999 would give 3900, too close under the third star's 4000, and is lowered to 3400.
INSTANTIATE_TEST_SUITE_P(
    Cases, StarsFromScoresTest,
    ::testing::Values(
        StarsCase{"before the first gate: the 5th, 20th and 35th", 20, Hundreds(100), {500, 2000, 3500}},
        StarsCase{"level 21 three stars at the 80th", 21, Hundreds(100), {1000, 5000, 8000}},
        StarsCase{"level 61 three stars at the 85th", 61, Hundreds(100), {1000, 5000, 8500}},
        StarsCase{"level 120 three stars at the 90th", 120, Hundreds(100), {1000, 5000, 9000}},
        StarsCase{"rounded down to hundreds", 25, {1299, 2350, 3999, 4001, 5099}, {1200, 3400, 4000}},
        StarsCase{"close scores: the lower stars give way a star's width", 5, {5000, 5000, 5000, 5000, 5000},
                  {3600, 4400, 5200}},
        StarsCase{"spread scores keep their percentiles", 30, {1000, 1100, 4000, 9000, 9900, 10000},
                  {1000, 4000, 9900}},
        StarsCase{"tiny scores start at a hundred", 5, {10, 20, 30, 40, 50}, {100, 200, 300}}),
    [](const ::testing::TestParamInfo<StarsCase>& info) { return testsupport::CaseName(info.param.name); });

// Scores are 1000, 2000 and so on up to n * 1000, while the runs stay at 20. With n = 10, half the
// games count as unfinished.
sim::LevelStats Finished(BotKind bot, size_t n) {
    sim::LevelStats s;
    s.level = 12;
    s.bot = bot;
    s.runs = 20;
    for (size_t i = 0; i < n; ++i) s.finishedScores.push_back(1000.0f * static_cast<float>(i + 1));
    return s;
}

TEST(ProposeStarsTest, UsesTheCasualGamesThenTheStrongOnesThenNone) {
    // Exactly the minimum is enough for the casual games to be used; one game fewer hands the
    // choice to the strong bot.
    const sim::LevelStats casual = Finished(BotKind::Casual, sim::kMinFinishedGames);
    const sim::LevelStats fewCasual = Finished(BotKind::Casual, sim::kMinFinishedGames - 1);
    const sim::LevelStats strong = Finished(BotKind::Strong, 10);
    const sim::LevelStats fewStrong = Finished(BotKind::Strong, 2);

    sim::Proposal p = sim::ProposeStars(32, &casual, &strong);
    EXPECT_TRUE(p.made);
    EXPECT_STREQ(p.from, "casual");
    EXPECT_EQ(p.stars.star1, 1000);

    p = sim::ProposeStars(32, &fewCasual, &strong);
    EXPECT_TRUE(p.made);
    EXPECT_STREQ(p.from, "strong");

    p = sim::ProposeStars(32, &fewCasual, &fewStrong);
    EXPECT_FALSE(p.made);
    EXPECT_NE(p.note.find("too few finished games"), std::string::npos) << p.note;
    // A null pointer stands for a bot without figures, and with neither bot there is nothing to
    // propose.
    p = sim::ProposeStars(32, nullptr, nullptr);
    EXPECT_FALSE(p.made);
}

TEST(MeanStarsTest, CountsEachScoreAgainstTheThresholds) {
    // A score equal to a threshold earns its star: 100 gives one and 300 three, while 99 gives
    // none and 299 stays at two.
    EXPECT_DOUBLE_EQ(sim::MeanStars({99, 100, 200, 299, 300, 1000}, {100, 200, 300}), (0 + 1 + 2 + 2 + 3 + 3) / 6.0);
    // No scores must give 0 rather than a division by zero.
    EXPECT_DOUBLE_EQ(sim::MeanStars({}, {100, 200, 300}), 0);
}

// The text holds traps for a careless search: Star_1 and the level's number also stand in a
// comment, and Star_2 is spaced with tabs and followed by a comment that must survive.
const char* const kLevelText =
    "# Level 12. A wall of stones. Star_1 here is only a comment.\n"
    "level 12\n"
    "MapStyle          1\n"
    "Star_1            4000\n"
    "Star_2\t\t23000   # two stars\n"
    "Star_3            35000\n"
    "Teach             0\n"
    "ShootBubbleCount  30\n"
    "Coin_1            10\n"
    "Coin_2            20\n"
    "Coin_3            30\n"
    "PassType          1\n"
    "\n"
    "board\n"
    "1,1     1,1     1,2     .   .   .   .   .   .   .   .\n";

TEST(ReplaceStarLinesTest, ChangesTheThreeValuesAndNothingElse) {
    std::string text = kLevelText;
    std::string error;
    ASSERT_TRUE(sim::ReplaceStarLines(text, 12, {5100, 26000, 41000}, error)) << error;
    std::string expected = kLevelText;
    // Each search string carries the old value or the spacing with it, so find skips the Star_1 in
    // the opening comment and hits the real line.
    for (auto [from, to] : {std::pair<std::string, std::string>{"Star_1            4000\n", "Star_1            5100\n"},
                            {"Star_2\t\t23000   # two", "Star_2\t\t26000   # two"},
                            {"Star_3            35000\n", "Star_3            41000\n"}})
        expected.replace(expected.find(from), from.size(), to);
    EXPECT_EQ(text, expected);

    // The file still reads as a level with the new thresholds.
    std::vector<std::string> errors;
    const data::LevelSource level = data::ParseLevelText("level012.txt", text, errors);
    EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
    EXPECT_EQ(level.Value("Star_1"), 5100);
    EXPECT_EQ(level.Value("Star_2"), 26000);
    EXPECT_EQ(level.Value("Star_3"), 41000);
}

// An empty from leaves the text as it is, for the case where only the level asked for is wrong.
struct BadFileCase {
    const char* name;
    std::string from, to;  // an edit of kLevelText
    int level;
    const char* error;
};

class ReplaceStarLinesRefusesTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(ReplaceStarLinesRefusesTest, AndLeavesTheTextAlone) {
    std::string text = kLevelText;
    const BadFileCase& c = GetParam();
    // If kLevelText changes and from is no longer in it, find returns npos and replace throws, so
    // an outdated case can't pass unnoticed.
    if (!c.from.empty()) text.replace(text.find(c.from), c.from.size(), c.to);
    // Taken after the case's own edit, since that is the text which has to stay.
    const std::string before = text;
    std::string error;
    EXPECT_FALSE(sim::ReplaceStarLines(text, c.level, {1, 2, 3}, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // In the cases where Star_3 is faulty, the first two lines are fine, so nothing may be changed
    // until all three have been checked.
    EXPECT_EQ(text, before);
}

// Removing the level line leaves "Level 12" in the comment, which must not count as one. The
// doubled Star_1 takes the place of the Teach line, after the real Star_1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceStarLinesRefusesTest,
    ::testing::Values(BadFileCase{"another level", "", "", 13, "for level 12, not 13"},
                      BadFileCase{"no level line", "level 12\n", "", 12, "no \"level 12\" line"},
                      BadFileCase{"a missing line", "Star_3            35000\n", "", 12, "Star_3 is missing"},
                      BadFileCase{"a line twice", "Teach             0\n", "Star_1 100\n", 12, "Star_1 stands more than once"},
                      BadFileCase{"a line without value", "Star_3            35000\n", "Star_3  \n", 12,
                                  "Star_3 has no value"}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return testsupport::CaseName(info.param.name); });

TEST(WriteStarLinesTest, RewritesTheFileOrSaysWhyNot) {
    testsupport::TempDir dir;
    const std::string path = dir.file("level012.txt");
    ASSERT_TRUE(testsupport::WriteFile(path, kLevelText));
    std::string error;
    ASSERT_TRUE(sim::WriteStarLines(path, 12, {5100, 26000, 41000}, error)) << error;
    const std::string now = testsupport::ReadFile(path);
    EXPECT_NE(now.find("Star_3            41000\n"), std::string::npos);
    // The size stays equal because each new value has as many digits as the old one, such as 5100
    // for 4000.
    EXPECT_EQ(now.size(), std::string(kLevelText).size());

    EXPECT_FALSE(sim::WriteStarLines(path, 13, {1, 2, 3}, error));
    EXPECT_NE(error.find(path), std::string::npos);
    // A refusal for the wrong level must not have touched the file.
    EXPECT_EQ(testsupport::ReadFile(path), now);
    EXPECT_FALSE(sim::WriteStarLines(dir.file("level099.txt"), 99, {1, 2, 3}, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST(PlaytestTableTest, ReplacesThePlayedLevelsRowsAndKeepsTheRest) {
    // The old table has fewer columns than the new one. Level 11 is played again and level 30 is
    // not, so one row is replaced and the other kept.
    const std::string existing =
        "# Play-test figures\n"
        "\n"
        "| level | strong passes |\n"
        "|---:|---:|\n"
        "| 11 | old eleven |\n"
        "| 30 | thirty |\n";
    sim::LevelStats casual = Finished(BotKind::Casual, 10);
    casual.level = 11;
    casual.passed = 10;
    casual.meanShots = 22.5;
    // Below level 21 the 5th, 20th and 35th percentiles of ten scores are the first, second and
    // fourth: 1000, 2000 and 4000.
    sim::Proposal p = sim::ProposeStars(11, &casual, nullptr);
    p.shotsGiven = 30;
    p.current = {900, 1800, 2700};
    p.written = true;
    sim::Proposal q;  // too few games: the level's own thresholds
    q.level = 2;
    // A negative number of shots is shown as "unlimited" in the row.
    q.shotsGiven = -2;
    q.current = {100, 200, 300};
    const std::string table = sim::PlaytestTable(existing, {p, q}, {casual});
    EXPECT_EQ(table.find("# Play-test figures\n\n| level | strong passes | casual passes |"), 0u) << table;
    EXPECT_EQ(table.find("old eleven"), std::string::npos);
    const size_t two = table.find("| 2 | - | - | - | 100 | 200 | 300 | - | unlimited | - |");
    const size_t eleven = table.find("| 11 | - | 50% of 20 |");
    const size_t thirty = table.find("| 30 | thirty |");
    ASSERT_NE(two, std::string::npos) << table;
    ASSERT_NE(eleven, std::string::npos) << table;
    ASSERT_NE(thirty, std::string::npos) << table;
    // Rows are ordered by number; sorted as text, 11 would come before 2.
    EXPECT_LT(two, eleven);
    EXPECT_LT(eleven, thirty);
    // Written: the proposal is in force; half the runs finished, mean stars
    // (1 + 2 + 2 + 3 * 7) / 20 against it.
    EXPECT_NE(table.find("| 1.30 | 1000 | 2000 | 4000 | 1000 / 2000 / 4000 | 30 | 22.5 |"), std::string::npos) << table;
    p.written = false;
    // While the proposal is not written, the level's own 900, 1800 and 2700 stay in the threshold
    // columns and the proposal shows only in its own. Empty existing text must work as well.
    const std::string unwritten = sim::PlaytestTable("", {p}, {casual});
    EXPECT_NE(unwritten.find("| 900 | 1800 | 2700 | 1000 / 2000 / 4000 |"), std::string::npos) << unwritten;
}

}  // namespace
