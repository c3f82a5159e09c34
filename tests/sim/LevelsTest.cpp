// Every shipped level, played by both bots through the real rules: it is in
// the configuration, the strong bot wins it within its shots, and the casual
// bot's pass rate stays in the range the level was tuned for
// (tests/data/level-pass-ranges.txt). A rule change that makes a level
// unwinnable, or much easier or harder, fails here.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "data/ConfigDao.h"
#include "tests/sim/SimGames.h"
#include "tools/sim/BotRandom.h"

namespace {

// Tries the strong bot gets; the first win ends the test.
constexpr int kStrongTries = 5;
// The seed the ranges were measured with: `bubbles-sim --bot casual --runs N
// --seed 1` shows the very games this test plays.
constexpr long kSeed = 1;

// The pass ranges as read from the text file. When error is empty, runs is between 1 and 200 and
// each range satisfies 0 <= min <= max <= 100; otherwise the contents may be incomplete and must
// not be used.
struct PassRanges {
    int runs = 0;
    std::map<int, std::pair<int, int>> levels;  // level -> min, max percent
    std::string error;                          // the first bad line
};

// Reads the file on the first call and keeps the result for the tests that follow. Problems are
// stored as text instead of failing here, so that each range test can report them itself.
const PassRanges& Ranges() {
    static const PassRanges ranges = [] {
        PassRanges r;
        std::ifstream in(BUBBLES_PASS_RANGES);
        if (!in) {
            r.error = std::string("cannot read ") + BUBBLES_PASS_RANGES;
            return r;
        }
        std::string line;
        int lineNo = 0;
        // Stops after the first bad line, so a later one can't replace its message.
        while (std::getline(in, line) && r.error.empty()) {
            ++lineNo;
            if (lineNo > 1000) {
                r.error = "more than 1000 lines";
                break;
            }
            const size_t hash = line.find('#');
            if (hash != std::string::npos) line.erase(hash);
            std::istringstream words(line);
            std::string first;
            // Blank lines and lines with only a comment are skipped but still counted, which keeps
            // the reported line numbers right.
            if (!(words >> first)) continue;
            std::string rest;
            const auto bad = [&](const char* what) {
                r.error = "line " + std::to_string(lineNo) + ": " + what;
            };
            if (first == "runs") {
                // The last read succeeds only if something follows the count, so "runs 20 x" is
                // refused.
                if (!(words >> r.runs) || r.runs < 1 || r.runs > 200 || (words >> rest)) bad("runs needs a count from 1 to 200");
                continue;
            }
            int level = 0, lo = 0, hi = 0;
            try {
                // std::stoi throws when the word doesn't start with a number; the catch turns that
                // into a message about the line.
                level = std::stoi(first);
            } catch (...) {
                bad("expected \"level min max\" or \"runs N\"");
                continue;
            }
            // The checks run in order and the level is stored only in the last one. There emplace
            // refuses a level already present, so a second line for it is an error and the first
            // range stays.
            if (!(words >> lo >> hi) || (words >> rest)) bad("expected \"level min max\"");
            else if (level < 1 || level > 120) bad("the level is not between 1 and 120");
            else if (lo < 0 || hi > 100 || lo > hi) bad("min and max are percentages, min <= max");
            else if (!r.levels.emplace(level, std::make_pair(lo, hi)).second) bad("the level has a line already");
        }
        // Without a runs line the count would stay 0, and the pass rate below would divide by it.
        if (r.error.empty() && r.runs == 0) r.error = "no \"runs N\" line";
        return r;
    }();
    return ranges;
}

class ShippedLevelTest : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevelTest, IsInTheConfigurationAndTheStrongBotWinsItWithinItsShots) {
    const int level = GetParam();
    BotPlayer& bot = simtest::Bot();
    LevelDataPtr data = ConfigDao::sharedConfigDao()->QueryBoardLevelData(level);
    ASSERT_TRUE(data) << "level " << level << " is not in the configuration database";
    ASSERT_FALSE(data->getBubbleAtArray().empty()) << "level " << level << " has no board";
    // Neighbouring thresholds may be equal but must never fall.
    EXPECT_LE(data->getStar1Score(), data->getStar2Score());
    EXPECT_LE(data->getStar2Score(), data->getStar3Score());
    std::string lost;
    for (int run = 1; run <= kStrongTries; ++run) {
        // The seed is made from the level and the try, so each try is a different game but the
        // same one whenever the test is run.
        const RunResult r = bot.PlayLevel(level, BotKind::Strong, sim::GameSeed(kSeed, level, run));
        ASSERT_TRUE(r.played);
        // One win is enough; details of the losses are gathered only for the message when all five
        // tries fail.
        if (r.passed) return;
        char buf[96];
        std::snprintf(buf, sizeof buf, " run %d: %s, score %.0f, %d shots;", run, FailureName(r.failure), r.score,
                      r.shotsFired);
        lost += buf;
    }
    ADD_FAILURE() << "the strong bot lost level " << level << " " << kStrongTries << " times:" << lost;
}

TEST_P(ShippedLevelTest, CasualPassRateStaysInItsTunedRange) {
    const int level = GetParam();
    const PassRanges& ranges = Ranges();
    // Checked before the lookup, since after a bad line the levels below it are absent and would
    // be reported as having no range.
    ASSERT_TRUE(ranges.error.empty()) << BUBBLES_PASS_RANGES << ": " << ranges.error;
    const auto it = ranges.levels.find(level);
    ASSERT_NE(it, ranges.levels.end()) << "level " << level << " has no line in " << BUBBLES_PASS_RANGES
                                       << "; measure it with bubbles-sim --levels " << level << " --bot casual --runs "
                                       << ranges.runs << " --seed 1 and add \"" << level << " min max\"";
    BotPlayer& bot = simtest::Bot();
    int passed = 0;
    for (int run = 1; run <= ranges.runs; ++run) {
        const RunResult r = bot.PlayLevel(level, BotKind::Casual, sim::GameSeed(kSeed, level, run));
        ASSERT_TRUE(r.played);
        passed += r.passed ? 1 : 0;
    }
    // Adding half the runs rounds to the nearest percent: 20 passes in 30 games give (2000 + 15) /
    // 30 = 67, where plain integer division would give 66.
    const int percent = (100 * passed + ranges.runs / 2) / ranges.runs;
    EXPECT_GE(percent, it->second.first) << "level " << level << " got harder for the casual player";
    EXPECT_LE(percent, it->second.second) << "level " << level << " got easier for the casual player";
}

// Makes one pair of tests per shipped level. The padded names, level007 for 7, use only characters
// gtest accepts and sort in level order.
INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelTest, ::testing::ValuesIn(simtest::ShippedLevels()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "level%03d", info.param);
                             return std::string(name);
                         });

}  // namespace
