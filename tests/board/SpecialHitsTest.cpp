// Bomb and thunder shots, the empty-top-row rule, curse and shield, the blast
// countdown and the venom drops, on real boards.
#include <gtest/gtest.h>

#include "board/BaseDataBoard.h"
#include "board/TextFormat.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/BlastBubble.h"
#include "bubbles/NormalBubble.h"
#include "bubbles/VenomBubble.h"
#include "gameplay/BumperSprite.h"
#include "gameplay/GameControl.h"
#include "engine/Layer.h"
#include "tests/support/BoardFixture.h"

namespace {

using testsupport::BoardFixture;

class SpecialHitsTest : public BoardFixture {
protected:
    // Six rows of stones, row 0 to row 4 full and row 5 free for the shot.
    void BuildStones() {
        const std::string even = "2,0 2,0 2,0 2,0 2,0 2,0 2,0 2,0 2,0 2,0 2,0";
        const std::string odd = " 2,0 2,0 2,0 2,0 2,0 2,0 2,0 2,0 2,0 2,0";
        Build({even, odd, even, odd, even});
        board()->setCurrentRow(6);
    }
};

TEST_F(SpecialHitsTest, BombClearsEveryNeighbourWhateverItIs) {
    Build({"2 2 2 2 2 2 2 2 2 2 2",
           " 1 1,2,1 . 3,0 1,4,2"});
    // Held here: the bomb frees itself at the end of its explosion.
    eng::RefPtr<BaseBubble> bomb = Land(4, 0, 1, 2);
    // Frozen (1, 1), cursed (1, 3) and the two above: each removed and paid once.
    for (auto [r, c] : {std::pair{1, 1}, {1, 3}, {0, 2}, {0, 3}}) EXPECT_EQ(At(r, c), nullptr) << r << "," << c;
    EXPECT_NE(At(1, 0), nullptr);
    EXPECT_NE(At(1, 4), nullptr);
    EXPECT_FLOAT_EQ(board()->getAllScore(), 4 * 10);
    EXPECT_FALSE(board()->HasBurst);
    // The bomb never entered the board and removes itself after its explosion.
    EXPECT_EQ(At(1, 2), nullptr);
    StepFrames(3);
    EXPECT_EQ(bomb->getParent(), nullptr);
}

TEST_F(SpecialHitsTest, ThunderStrikesUpTheDiagonalToTheFirstGap) {
    struct Case {
        int row, col;
        std::vector<std::pair<int, int>> gap;  // cells emptied before the shot
        std::vector<std::pair<int, int>> struck;
    } cases[] = {
        {5, 4, {}, {{4, 4}, {3, 3}, {2, 3}, {1, 2}, {0, 2}}},
        {5, 4, {{2, 3}}, {{4, 4}, {3, 3}}},
        {5, 0, {}, {{4, 0}}},   // the next cell up-left would be column -1
        {4, 0, {{4, 0}}, {}},   // from (4, 0) the line leaves the board at once
        {0, 3, {{0, 3}}, {}},   // in row 0 it strikes nothing but itself
    };
    for (const Case& c : cases) {
        BuildStones();
        for (auto [r, col] : c.gap) board()->getBubbleDictionary()->removeObjectForKey(BaseBubble::Key(r, col));
        const size_t before = board()->getBubbleDictionary()->count();
        Land(5, 0, c.row, c.col);
        for (auto [r, col] : c.struck) EXPECT_EQ(At(r, col), nullptr) << "from " << c.row << "," << c.col;
        EXPECT_EQ(board()->getBubbleDictionary()->count(), before - c.struck.size()) << "from " << c.row << "," << c.col;
        EXPECT_FLOAT_EQ(board()->getAllScore(), 10.0f * c.struck.size());
    }
}

TEST_F(SpecialHitsTest, VacancyThreshold) {
    struct Case {
        const char* row0;
        bool item104;
        bool won;
        int vacant;
    } cases[] = {
        {"1 1 3 3 3 3 3 . . . .", false, false, 6},  // the sixth empty cell: a notice, play goes on
        {"1 1 3 3 3 3 . . . . .", false, true, 7},   // the seventh wins
        {"1 1 3 3 3 3 3 3 . . .", true, false, 5},   // with start item 104, five is still short
        {"1 1 3 3 3 3 3 . . . .", true, true, 6},    // and six wins
    };
    for (const Case& c : cases) {
        Build({c.row0,
               " . . . 3"});
        board()->StartPropertyFlags[3] = c.item104;
        Land(1, 1, 1, 0);
        EXPECT_EQ(board()->getVacantPositionCount(), c.vacant) << c.row0 << " item104 " << c.item104;
        EXPECT_EQ(board()->getIsPlayingGame(), !c.won) << c.row0;
        EXPECT_EQ(board()->IsHaveEnoughVacantPosition(), c.won) << c.row0;
        // A win lets the whole board fall.
        EXPECT_EQ(At(0, 2) == nullptr, c.won) << c.row0;
        board()->StartPropertyFlags[3] = false;
    }
}

TEST_F(SpecialHitsTest, VacancyCountOnlyGrows) {
    Build({"1 1 1 3 3 3 3 3 . . ."});
    EXPECT_EQ(board()->getVacantPositionCount(), 3);
    board()->setVacantPositionCount(5);
    // Four empty cells now is fewer than the best seen: nothing changes.
    board()->getBubbleDictionary()->removeObjectForKey(0);
    EXPECT_FALSE(board()->CheckVacantPosition());
    EXPECT_EQ(board()->getVacantPositionCount(), 5);
}

TEST_F(SpecialHitsTest, NoticeTextsTakeOneInteger) {
    EXPECT_EQ(FormatWithInt("clear %d more", 1), "clear 1 more");
    EXPECT_EQ(FormatWithInt("100%% x%d", 3), "100% x3");
    EXPECT_EQ(FormatWithInt("%s and %d", 2), "%s and %d 2");
    EXPECT_EQ(FormatWithInt("%d%d", 2), "%d%d 2");
    EXPECT_EQ(FormatWithInt(nullptr, 7), "7");
}

TEST_F(SpecialHitsTest, ACurseCoversTheBoardUnlessTheShieldTakesIt) {
    Build({"2 2 2 2 2 2",
           " 3,0"});
    // First with the shield up: the curse is absorbed, no overlays.
    board()->OpenShield();
    Land(1, 4, 1, 1);
    EXPECT_FALSE(board()->getIsCurseing());
    StepFrames(30);
    EXPECT_FALSE(board()->getIsUsedShieldProperty());
    EXPECT_FALSE(board()->getIsCurseing());
    EXPECT_EQ(At(0, 4)->getCurseSprite(), nullptr);
    // The next shot beside it curses the board: at once the turn is held, then the overlays.
    Land(1, 5, 2, 0);
    EXPECT_TRUE(board()->getIsCurseing());
    StepFrames(30);
    EXPECT_TRUE(board()->getIsCurseing());
    ASSERT_NE(At(0, 4)->getCurseSprite(), nullptr);
    EXPECT_TRUE(At(0, 4)->getCurseSprite()->isVisible());
    // Relief lifts it and play goes on while shots remain.
    board()->RelieveCurseBubble();
    EXPECT_FALSE(board()->getIsCurseing());
    EXPECT_TRUE(board()->getIsPlayingGame());
    EXPECT_FALSE(At(0, 4)->getCurseSprite()->isVisible());
}

TEST_F(SpecialHitsTest, AWideSnapIgnoresTheCursedBubble) {
    Build({"2 2 2 2 2 2",
           " 3,0 1"});
    // A shot that touched the plain bubble and was snapped sideways onto its cell.
    BaseBubble* shot = LoadCannon(1, 1);
    shot->setPosition(Util::sharedUtil()->GetBubbleCCPoint(2, 1));
    shot->setRowCol(2, 1);
    shot->setIsBigAdjustPoint(true);
    board()->getBubbleDictionary()->setObject(shot, BaseBubble::Key(2, 1));
    board()->CollidedBubble = At(1, 1);
    board()->HitedBubble();
    EXPECT_FALSE(board()->getIsCurseing());
}

TEST_F(SpecialHitsTest, BlastCountdownStartsWhenItsNeighboursGoAndFreezesWhenItFalls) {
    Build({"3 3 3 3 1 1 3 3 3 3 3",
           " . . . 8,0"});
    auto* blast = dynamic_cast<BlastBubble*>(At(1, 3));
    ASSERT_NE(blast, nullptr);
    EXPECT_FALSE(blast->getStarted());
    EXPECT_EQ(blast->getMaxAround(), 2);
    // A shot that adds a neighbour never starts it.
    Land(1, 2, 2, 3);
    EXPECT_FALSE(blast->getStarted());
    EXPECT_EQ(blast->getMaxAround(), 3);
    // Bursting (0, 4) beside it starts the count: 9 after that shot.
    Land(1, 1, 1, 4);
    ASSERT_EQ(At(0, 4), nullptr);
    EXPECT_TRUE(blast->getStarted());
    EXPECT_EQ(blast->getCountdown(), 9);
    Land(1, 6, 1, 8);
    EXPECT_EQ(blast->getCountdown(), 8);
    // The 3s above it burst, it loses its hold and falls: frozen at 8.
    board()->getBubbleDictionary()->removeObjectForKey(BaseBubble::Key(2, 3));
    Land(1, 3, 1, 1);
    EXPECT_TRUE(blast->getFallen());
    Land(1, 7, 2, 8);
    EXPECT_EQ(blast->getCountdown(), 8);
}

TEST_F(SpecialHitsTest, BlastReachingZeroEndsTheLevel) {
    Build({"3 3 3 3 1 1 3 3 3 3 3",
           " . . . 8,0"});
    auto* blast = dynamic_cast<BlastBubble*>(At(1, 3));
    Land(1, 1, 1, 4);
    ASSERT_EQ(blast->getCountdown(), 9);
    GameControl::sharedGameControl()->setIsCouldClick(true);
    const std::pair<int, int> cells[] = {{1, 6}, {1, 7}, {1, 8}, {1, 9}, {2, 6}, {2, 7}, {2, 8}, {2, 9}, {2, 10}};
    const int colors[] = {2, 4, 5, 6, 7, 8, 2, 4, 6};
    for (int i = 0; i < 8; ++i) Land(1, colors[i], cells[i].first, cells[i].second);
    EXPECT_EQ(blast->getCountdown(), 1);
    EXPECT_TRUE(GameControl::sharedGameControl()->getIsCouldClick());
    Land(1, colors[8], cells[8].first, cells[8].second);
    EXPECT_EQ(blast->getCountdown(), 0);
    EXPECT_FALSE(GameControl::sharedGameControl()->getIsCouldClick());
}

TEST_F(SpecialHitsTest, ABlastBlownAwayByABombNeverGoesOff) {
    Build({"3 3 3 3 1 1 3 3 3 3 3",
           " . . . 8,0"});
    eng::RefPtr<BlastBubble> blast(dynamic_cast<BlastBubble*>(At(1, 3)));
    ASSERT_NE(blast, nullptr);
    Land(1, 1, 1, 4);
    ASSERT_EQ(blast->getCountdown(), 9);
    // A bomb beside it takes it off the board while it is counting.
    Land(4, 0, 2, 3);
    ASSERT_EQ(At(1, 3), nullptr);
    GameControl::sharedGameControl()->setIsCouldClick(true);
    const std::pair<int, int> cells[] = {{1, 6}, {1, 7}, {1, 8}, {1, 9}, {2, 6}, {2, 7}, {2, 8}, {2, 9}, {2, 10}, {3, 6}};
    const int colors[] = {2, 4, 5, 6, 7, 8, 2, 4, 6, 5};
    for (int i = 0; i < 10; ++i) Land(1, colors[i], cells[i].first, cells[i].second);
    EXPECT_EQ(blast->getCountdown(), 9) << "a bubble the player no longer sees must not end the level";
    EXPECT_TRUE(GameControl::sharedGameControl()->getIsCouldClick());
}

class VenomTest : public BoardFixture {
protected:
    BumperSprite* AddBumper(int index) {
        BumperSprite* bumper = BumperSprite::create(index);
        if (!bumper) return nullptr;
        effectLayer()->addChild(bumper);
        board()->getBumperArray()->addObject(bumper);
        bumper->EnterGamePage();
        StepFrames(60);
        return bumper;
    }
    VenomBubble* BurstVenom() {
        Build({"2 2 2 2 2 2 2 2 2",
               " 6,1 1"});
        auto* venom = dynamic_cast<VenomBubble*>(At(1, 0));
        Land(1, 1, 1, 2);
        return venom;
    }
};

TEST_F(VenomTest, DropsFallUntilTheyLeaveTheScreen) {
    eng::RefPtr<VenomBubble> venom(BurstVenom());
    ASSERT_TRUE(venom);
    EXPECT_EQ(At(1, 0), nullptr);
    ASSERT_NE(venom->getDrop(0), nullptr);
    EXPECT_FLOAT_EQ(venom->getDropDirection(0).x, -0.1f);
    EXPECT_FLOAT_EQ(venom->getDropDirection(2).x, 0.1f);
    EXPECT_NE(venom->getParent(), nullptr);
    // 0.05 s per step of 10 pixels: from y 820 off the bottom in about 4.2 s.
    StepFrames(60);
    EXPECT_NE(venom->getParent(), nullptr);
    StepFrames(300);
    EXPECT_EQ(venom->getParent(), nullptr);
}

TEST_F(VenomTest, TheNetCatchesTheDrops) {
    board()->setIsUsedGuardnetProperty(true);
    eng::RefPtr<VenomBubble> venom(BurstVenom());
    ASSERT_TRUE(venom);
    StepFrames(300);
    // Caught at 400 pixels up: the net is spent and the venom gone.
    EXPECT_EQ(venom->getParent(), nullptr);
    EXPECT_FALSE(board()->getIsUsedGuardnetProperty());
}

TEST_F(VenomTest, ADropKnocksOutTheBumpersItTouches) {
    eng::RefPtr<VenomBubble> venom(BurstVenom());
    ASSERT_TRUE(venom);
    // A bumper on the far side, clear of the drops while it comes in.
    BumperSprite* bumper = AddBumper(3);
    ASSERT_NE(bumper, nullptr);
    ASSERT_TRUE(bumper->isVisible());
    // The drop passes straight down the venom's column: put the bumper there.
    eng::Vec2 screen = venom->getPosition() + venom->getPageLayer()->getPosition();
    bumper->setPosition(screen.x, 300);
    bumper->setStatues(3);
    EXPECT_TRUE(venom->EliminateBumper(eng::Vec2(screen.x, 300)));
    StepFrames(60);
    EXPECT_EQ(bumper->getStatues(), 1);
    EXPECT_FALSE(venom->EliminateBumper(eng::Vec2(screen.x, -1)));
}

}  // namespace
