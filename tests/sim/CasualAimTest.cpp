// The casual player's eye and hand: what it aims at on boards built from
// text, how far its hand misses, and what it remembers of banked shots.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "tests/support/BoardFixture.h"
#include "tests/support/TestSupport.h"
#include "tools/sim/CasualAim.h"

namespace {

// The casual player is tested in parts: the random error of its hand, its memory of banked shots,
// its judgement of a swap, and the cell it picks on a board. The hand is checked by statistics
// over many draws, memory and swaps by tables of cases. The board tests repeat each choice over
// several seeds and check what must hold for all of them, because the exact cell may vary.
TEST(CasualHandTest, MissesByAFewDegreesEitherWayAndNeverPastTheCannonsStop) {
    // a and b share a seed and must be drawn in step, once each per round. edge has a generator of
    // its own, so its two draws a round don't shift theirs.
    sim::CasualAim a(5), b(5), other(6), edge(7);
    double sum = 0, squares = 0;
    int same = 0;
    constexpr int kDraws = 4000;
    for (int i = 0; i < kDraws; ++i) {
        const float miss = a.Misjudge(10.0f) - 10.0f;
        EXPECT_LE(std::fabs(miss), sim::CasualAim::kMaxMiss + 1e-4f);
        sum += miss;
        squares += miss * miss;
        EXPECT_EQ(b.Misjudge(10.0f) - 10.0f, miss) << "one seed, one hand";
        same += other.Misjudge(10.0f) - 10.0f == miss ? 1 : 0;
        // From 68 only 1.5 degrees are left before the stop, so a larger miss has to be cut off
        // there.
        EXPECT_LE(edge.Misjudge(68.0f), 69.5f);
        EXPECT_GE(edge.Misjudge(-68.0f), -69.5f);
    }
    const double mean = sum / kDraws;
    // The root of the mean square less the squared mean, which is the standard deviation of the
    // misses.
    const double spread = std::sqrt(squares / kDraws - mean * mean);
    EXPECT_LT(std::fabs(mean), 0.15);
    EXPECT_NEAR(spread, sim::CasualAim::kAimSpread, 0.2);
    // Different seeds may agree now and then, but in fewer than 40 of the 4000 draws.
    EXPECT_LT(same, kDraws / 100) << "another seed, another hand";
}

struct SeenCase {
    const char* name;
    float fired;
    bool banked, burst;
    float asked;
    bool seen;
};

class CasualBankMemoryTest : public ::testing::TestWithParam<SeenCase> {};

TEST_P(CasualBankMemoryTest, RemembersOnlyBanksThatBurstSomething) {
    sim::CasualAim aim(1);
    // Asked before anything was shown to it: a new player remembers no bank.
    EXPECT_FALSE(aim.BankSeen(GetParam().asked));
    aim.Saw(GetParam().fired, GetParam().banked, GetParam().burst);
    EXPECT_EQ(aim.BankSeen(GetParam().asked), GetParam().seen);
}

// The recall distance itself still counts as near, half a degree more does not. The angle's sign
// tells the walls apart, so a bank at 50 says nothing about -50.
INSTANTIATE_TEST_SUITE_P(
    Cases, CasualBankMemoryTest,
    ::testing::Values(SeenCase{"a bank that burst", 50, true, true, 50, true},
                      SeenCase{"near a bank that burst", 50, true, true, 50 + sim::CasualAim::kBankRecall, true},
                      SeenCase{"too far from it", 50, true, true, 50 + sim::CasualAim::kBankRecall + 0.5f, false},
                      SeenCase{"the other wall", 50, true, true, -50, false},
                      SeenCase{"a bank that missed", 50, true, false, 50, false},
                      SeenCase{"a straight shot that burst", 50, false, true, 50, false}),
    [](const ::testing::TestParamInfo<SeenCase>& info) { return testsupport::CaseName(info.param.name); });

struct SwapCase {
    const char* name;
    int cannonGroup, waitingGroup;
    bool swap;
};
class SwapJudgementTest : public ::testing::TestWithParam<SwapCase> {};

TEST_P(SwapJudgementTest, SwapsOnlyForAPlainlyBetterBurst) {
    sim::CasualChoice cannon, waiting;
    cannon.group = GetParam().cannonGroup;
    waiting.group = GetParam().waitingGroup;
    EXPECT_EQ(sim::PlainlyBetter(cannon, waiting), GetParam().swap);
}

// Three is the smallest group that bursts, so going from 2 to 3 is worth a swap. When both burst,
// one bubble more is not enough (3 to 4), but three more are (3 to 6).
INSTANTIATE_TEST_SUITE_P(
    Cases, SwapJudgementTest,
    ::testing::Values(SwapCase{"burst against none", 2, 3, true}, SwapCase{"pair against pair", 2, 2, false},
                      SwapCase{"burst against burst", 3, 4, false}, SwapCase{"much bigger burst", 3, 6, true},
                      SwapCase{"worse", 4, 3, false}, SwapCase{"nothing against nothing", 1, 1, false}),
    [](const ::testing::TestParamInfo<SwapCase>& info) { return testsupport::CaseName(info.param.name); });

class CasualEyeTest : public testsupport::BoardFixture {
protected:
    // The casual choices for a cannon bubble of colour 1 over several seeds
    // (its eye's jitter differs with each).
    std::vector<sim::CasualChoice> Choices() {
        BaseBubble* shot = LoadCannon(1, 1);
        // ASSERT can't be used in a function that returns a value, so a missing bubble is reported
        // here and an empty list returned.
        EXPECT_NE(shot, nullptr);
        std::vector<sim::CasualChoice> out;
        if (!shot) return out;
        for (uint64_t seed = 1; seed <= 12; ++seed) {
            sim::CasualAim aim(seed);
            sim::CasualChoice c;
            EXPECT_TRUE(aim.Choose(shot->getPosition(), shot->getbubbleColor(), c));
            EXPECT_FALSE(c.bank) << "no bank has been seen";
            out.push_back(c);
        }
        return out;
    }
    static bool Touches(const sim::CasualChoice& c, std::set<std::pair<int, int>> cells) {
        int rows[6], cols[6];
        const int n = Util::sharedUtil()->AroundCells(c.row, c.col, rows, cols);
        // Cells at the edge have fewer than six neighbours; only the first n entries are filled.
        for (int i = 0; i < n; ++i)
            if (cells.count({rows[i], cols[i]})) return true;
        return false;
    }
};

const std::string kTop = "2 2 2 2 2 2 2 2 2 2 2";

TEST_F(CasualEyeTest, AimsToCompleteAPairItCanSee) {
    // Rows count from 0, so the pair is at (1, 4) and (1, 5). Landing beside it makes a group of
    // three with the shot.
    Build({kTop, " 3 3 3 3 1 1 3 3 3 3"});
    for (const sim::CasualChoice& c : Choices()) {
        EXPECT_EQ(c.group, 3) << c.row << "," << c.col;
        EXPECT_TRUE(Touches(c, {{1, 4}, {1, 5}})) << c.row << "," << c.col;
        EXPECT_LE(std::fabs(c.angle), sim::CasualAim::kCone);
    }
}

TEST_F(CasualEyeTest, DoesNotSeeColoursUnderFog) {
    Build({kTop, " 3 3 3 3 1,1,2 1,1,2 3 3 3 3"});
    // The two bubbles still have the shot's colour, but under fog they don't count, so the group
    // is the shot alone.
    for (const sim::CasualChoice& c : Choices()) EXPECT_EQ(c.group, 1) << c.row << "," << c.col;
}

TEST_F(CasualEyeTest, KeepsAwayFromACursedBubble) {
    // (2, 6) would complete the pair too, beside the curse at (1, 6).
    Build({kTop, " 3 3 3 3 1 1 3,0 3 3 3"});
    // (2, 4) and (2, 5) touch the pair without touching the curse, so keeping away still allows a
    // group of three.
    for (const sim::CasualChoice& c : Choices()) {
        EXPECT_EQ(c.group, 3) << c.row << "," << c.col;
        EXPECT_FALSE(Touches(c, {{1, 6}})) << c.row << "," << c.col;
    }
}

}  // namespace
