// Resolving a plain or rainbow shot on real boards: which groups burst, what
// they score, the combo, what falls, and what stays.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include "board/BaseDataBoard.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/NormalBubble.h"
#include "gameplay/Box2dUtil.h"
#include "engine/Layer.h"
#include "tests/support/BoardFixture.h"

namespace {

using testsupport::BoardFixture;

class ShotResolutionTest : public BoardFixture {
protected:
    int FallingBodies() const {
        int n = 0;
        for (b2Body* b = Box2dUtil::sharedBox2dUtil()->getWorld()->GetBodyList(); b; b = b->GetNext())
            if (b->GetType() == b2_dynamicBody) ++n;
        return n;
    }
};

TEST_F(ShotResolutionTest, ThreeOfAColourBurst) {
    Build({"2 2 2 2 2 2",
           " 1 1"});
    BaseBubble* shot = Land(1, 1, 1, 2);
    EXPECT_EQ(At(1, 0), nullptr);
    EXPECT_EQ(At(1, 1), nullptr);
    EXPECT_EQ(At(1, 2), nullptr);
    EXPECT_FALSE(shot->getIsSelect());
    EXPECT_EQ(board()->getBatterCount(), 1);
    EXPECT_TRUE(board()->HasBurst);
    EXPECT_FLOAT_EQ(board()->getAllScore(), 3 * 3 * 10);
    for (int c = 0; c < 6; ++c) EXPECT_NE(At(0, c), nullptr);
}

TEST_F(ShotResolutionTest, TwoOfAColourStayAndLoseTheirMarks) {
    Build({"2 2 2 2 2 2",
           " 1"});
    board()->setBatterCount(2);
    BaseBubble* shot = Land(1, 1, 1, 1);
    ASSERT_EQ(At(1, 1), shot);
    ASSERT_NE(At(1, 0), nullptr);
    EXPECT_FALSE(At(1, 0)->getIsSelect());
    EXPECT_FALSE(shot->getIsSelect());
    EXPECT_FALSE(board()->HasBurst);
    // A shot that bursts nothing ends the combo.
    EXPECT_EQ(board()->getBatterCount(), 0);
    EXPECT_FLOAT_EQ(board()->getAllScore(), 0);
}

TEST_F(ShotResolutionTest, AShotJoiningTwoGroupsMakesOne) {
    Build({"2 2 2 2 2 2",
           " 1 1 . 1 1"});
    Land(1, 1, 1, 2);
    for (int c = 0; c <= 4; ++c) EXPECT_EQ(At(1, c), nullptr) << c;
    EXPECT_EQ(board()->getBatterCount(), 1);
    EXPECT_FLOAT_EQ(board()->getAllScore(), 5 * 5 * 10);
}

TEST_F(ShotResolutionTest, ComboScoresNTimesNTimesP) {
    struct Case {
        int batterBefore;
        float expected;
    } cases[] = {
        {0, 4 * 4 * 10},  // the first group of a combo: p = 10
        {2, 4 * 4 * 20},  // the third: p = 10 + 5 * 2
        {5, 4 * 4 * 35},
    };
    for (const Case& c : cases) {
        Build({"2 2 2 2 2 2",
               " 1 1 1"});
        board()->setBatterCount(c.batterBefore);
        Land(1, 1, 1, 3);
        EXPECT_EQ(board()->getBatterCount(), c.batterBefore + 1);
        EXPECT_FLOAT_EQ(board()->getAllScore(), c.expected) << "combo before " << c.batterBefore;
    }
}

TEST_F(ShotResolutionTest, OnlyBubblesCutOffFromTheTopRowFall) {
    Build({"1 1 . 4 4 4 4 4 4 4 4",
           " 3 . . . 4",
           "3 . . . . 4",
           " . . . . 4 4"});
    BaseBubble* left1 = At(1, 0);
    BaseBubble* left2 = At(2, 0);
    Land(1, 1, 0, 2);
    // The group and everything that hung only from it are gone...
    EXPECT_EQ(At(0, 0), nullptr);
    EXPECT_EQ(At(1, 0), nullptr);
    EXPECT_EQ(At(2, 0), nullptr);
    // ...and fall: tagged, moved to the effect layer, each with a body.
    EXPECT_EQ(left1->getTag(), BaseBubble::kFallingTag);
    EXPECT_EQ(left2->getParent(), static_cast<eng::Node*>(effectLayer()));
    EXPECT_EQ(left1->getRow(), -1);
    EXPECT_EQ(FallingBodies(), 2);
    // The right side is held through a chain down from row 0.
    for (auto [r, c] : {std::pair{0, 4}, {0, 5}, {1, 4}, {2, 5}, {3, 4}, {3, 5}}) EXPECT_NE(At(r, c), nullptr);
    // Every bubble left is ready for the next search.
    for (auto [r, c] : {std::pair{0, 4}, {3, 5}}) EXPECT_TRUE(At(r, c)->getIsWillFall());
}

TEST_F(ShotResolutionTest, ARainbowBurstsEveryGroupItCompletes) {
    Build({"2 2 . 5 5 5 3 3 3 3 3",
           " . . . . 4"});
    Land(9, 9, 0, 2);
    for (int c = 0; c <= 5; ++c) EXPECT_EQ(At(0, c), nullptr) << c;
    EXPECT_EQ(board()->getBatterCount(), 2);  // once per accepted group
    // (1, 4) hung from two of the burst bubbles only.
    EXPECT_EQ(At(1, 4), nullptr);
    EXPECT_EQ(FallingBodies(), 1);
    EXPECT_NE(At(0, 6), nullptr);
}

TEST_F(ShotResolutionTest, ARainbowOnTheBoardTakesTheColourOfTheNextShot) {
    Build({"2,0 2,0 2,0 2,0 2,0 2,0",
           " . . . 1"});
    BaseBubble* rainbow = Land(9, 9, 1, 1);  // only stones around: it stays
    ASSERT_EQ(At(1, 1), rainbow);
    // Rainbow, shot and the 1 beyond make three only if the rainbow takes the shot's colour.
    Land(1, 1, 1, 2);
    EXPECT_EQ(At(1, 1), nullptr);
    EXPECT_EQ(At(1, 2), nullptr);
    EXPECT_EQ(At(1, 3), nullptr);
    EXPECT_EQ(board()->getBatterCount(), 1);
}

TEST_F(ShotResolutionTest, FrozenBubbleCountsButOnlyLosesItsIce) {
    Build({"2 2 2 2 2 2",
           " 1,1,1 1"});
    Land(1, 1, 1, 2);
    auto* frozen = dynamic_cast<NormalBubble*>(At(1, 0));
    ASSERT_NE(frozen, nullptr);
    EXPECT_EQ(frozen->getStatues(), BubbleStatues::None);
    EXPECT_EQ(At(1, 1), nullptr);
    EXPECT_EQ(At(1, 2), nullptr);
    EXPECT_EQ(board()->getBatterCount(), 1);
    // Now a plain bubble: the next group takes it.
    Land(1, 1, 1, 1);
    ASSERT_NE(At(1, 0), nullptr);
    Land(1, 1, 2, 1);
    EXPECT_EQ(At(1, 0), nullptr);
    EXPECT_EQ(At(1, 1), nullptr);
    EXPECT_EQ(At(2, 1), nullptr);
}

TEST_F(ShotResolutionTest, AStoneNeverJoinsAGroup) {
    Build({"3 3 3 3 3 3",
           " 1 1 2,0 1"});
    BaseBubble* stone = At(1, 2);
    ASSERT_NE(stone, nullptr);
    Land(1, 1, 1, 4);
    EXPECT_EQ(At(1, 2), stone);
    EXPECT_NE(At(1, 0), nullptr);
    EXPECT_NE(At(1, 3), nullptr);
    EXPECT_EQ(board()->getBatterCount(), 0);
}

TEST_F(ShotResolutionTest, DeductionBubbleBurstsLikeANormalOne) {
    Build({"2 2 2 2 2 2",
           " 7,1 1"});
    Land(1, 1, 1, 2);
    EXPECT_EQ(At(1, 0), nullptr);
    EXPECT_EQ(board()->getBatterCount(), 1);
}

TEST_F(ShotResolutionTest, BurstOrderRunsFromTheLowestRowUp) {
    Build({"1 1 2 2 2 2",
           " 1 2",
           "1"});
    auto* chosen = eng::RefArray::create();
    // The group the flood marks for a shot at (1, 0)'s colour landing at (2, 1).
    BaseBubble* shot = LoadCannon(1, 1);
    shot->setRowCol(2, 1);
    board()->getBubbleDictionary()->setObject(shot, BaseBubble::Key(2, 1));
    int n = 0;
    At(2, 0)->BubbleHited(n);
    ASSERT_EQ(n, 5);
    ASSERT_TRUE(board()->GetChoiseBubble(n, chosen));
    std::vector<std::pair<int, int>> order;
    for (eng::Ref* r : *chosen) order.emplace_back(static_cast<BaseBubble*>(r)->getRow(), static_cast<BaseBubble*>(r)->getCol());
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{2, 0}, {2, 1}, {1, 0}, {0, 0}, {0, 1}}));
}

}  // namespace
