// How a level is decided, on board fixtures: a blast going off loses the
// level on every pass type and nothing is stored as passed; the cannon takes
// its colour from deduction and venom bubbles, and a board with nothing left
// to shoot ends the level instead of waiting for a shot that cannot come; a
// declined curse relief is one more end, reached once.
#include <gtest/gtest.h>

#include <string>

#include "board/BaseDataBoard.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/BlastBubble.h"
#include "data/BaseDao.h"
#include "engine/Audio.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameView.h"
#include "progress/BaseData.h"
#include "tests/support/BoardFixture.h"

namespace {

using testsupport::BoardFixture;

class LevelDecisionTest : public BoardFixture {
protected:
    GameView* view() const { return GameView::sharedGameView(); }
    int Played(const std::string& file) const {
        int n = 0;
        for (const std::string& e : eng::AudioEngine::recorder()->playedEffects()) n += e == file;
        return n;
    }
    bool Stored(int level) const {
        UserLevelDictPtr saved = BaseDao::instance()->QueryLevelInfo();
        return saved && saved->count(level) > 0;
    }
};

// A level that would pass on its score (and on its cleared top row, for pass
// type 1) is lost the moment a blast goes off: the verdict, the reason and
// the save all say so, and the result is asked for once.
TEST_F(LevelDecisionTest, ABlastGoingOffLosesTheLevelOnEveryPassType) {
    for (int passType : {1, 2}) {
        SetLevel(10, 100, 200, 300, passType, 5);
        Build({"1 1 8,0 2 2"});
        eng::AudioEngine::recorder()->clear();
        board()->setAllScore(1000);
        board()->setVacantPositionCount(board()->VacantThreshold());
        ASSERT_TRUE(board()->IsPassLevel()) << "pass type " << passType << ": a pass before the blast";
        auto* blast = dynamic_cast<BlastBubble*>(At(0, 2));
        ASSERT_NE(blast, nullptr);
        for (int i = 0; i < BlastBubble::kStartCount + 3; ++i) blast->TimerCallback(0);
        StepFrames(60);
        EXPECT_EQ(blast->getCountdown(), 0) << "pass type " << passType;
        EXPECT_TRUE(view()->IsLevelDecided());
        EXPECT_FALSE(board()->IsPassLevel()) << "pass type " << passType;
        EXPECT_EQ(board()->GetUnPassLevelType(), BaseDataBoard::kBlastReason) << "pass type " << passType;
        EXPECT_EQ(view()->getResultRequestCount(), 1) << "pass type " << passType;
        EXPECT_EQ(Played("music/unpassLevel.mp3"), 1) << "pass type " << passType << ": recorded as a fail";
        EXPECT_FALSE(Stored(5)) << "pass type " << passType << ": nothing stored as passed";
        // A second end (the fall settling, time running out) changes nothing.
        view()->GameResultHandle();
        view()->ShowGameResultDialog();
        StepFrames(60);
        EXPECT_EQ(view()->getResultRequestCount(), 1) << "pass type " << passType;
    }
}

// Deduction and venom bubbles match like plain ones, so a board that holds
// only them still loads the cannon with their colours.
TEST_F(LevelDecisionTest, ABoardOfDeductionAndVenomBubblesStillLoadsTheCannon) {
    SetLevel(10);
    Build({"7,2 6,5 7,2 6,5 7,2", " 6,5 7,2"});
    board()->setCurrentReadyBubble(nullptr);
    view()->InitShootBubble();
    BaseBubble* shot = board()->getCurrentReadyBubble();
    ASSERT_NE(shot, nullptr) << "the cannon is loaded";
    const int colour = static_cast<int>(shot->getbubbleColor());
    EXPECT_TRUE(colour == 2 || colour == 5) << colour;
    EXPECT_EQ(shot->getbubbleType(), BubbleType::Normal);
    ASSERT_NE(board()->getWaiteBubble(), nullptr);
    EXPECT_FALSE(view()->IsLevelDecided());
}

// With nothing on the board that can give a colour (stones, a curse, a blast)
// and the top row not clear, no shot can be loaded: the turn that finds the
// cannon empty ends the level, lost, once.
TEST_F(LevelDecisionTest, NothingLeftToShootEndsTheLevel) {
    SetLevel(10, 100, 200, 300, 1, 5);
    Build({"2,0 2,0 3,0 8,0 2,0 2,0"});
    board()->setCurrentReadyBubble(nullptr);
    view()->ShowWaitBubble();
    StepFrames(60);
    EXPECT_TRUE(view()->IsLevelDecided());
    EXPECT_EQ(view()->getResultRequestCount(), 1);
    EXPECT_FALSE(board()->IsPassLevel());
    EXPECT_EQ(board()->GetUnPassLevelType(), 1) << "the top row was not cleared";
    EXPECT_FALSE(GameControl::sharedGameControl()->getIsCouldClick());
    EXPECT_EQ(level()->getShootBubbleCount(), 10) << "no bonus for shots a lost level did not use";
}

// Declining the relief of a curse loses the level: that end, too, is reached
// once, and the timer or a blast afterwards add nothing.
TEST_F(LevelDecisionTest, ADeclinedCurseReliefIsTheOneEnd) {
    SetLevel(10, 0, 0, 0, 2, 5);
    Build({"1 3,0 8,0 2"});
    board()->CurseBubble();
    ASSERT_TRUE(board()->getIsCurseing());
    view()->CurseReliefDeclined();
    EXPECT_TRUE(view()->IsLevelDecided());
    EXPECT_EQ(view()->getResultRequestCount(), 1);
    view()->ShowGameResultDialog();
    board()->CheckBlastBubble();
    view()->GameResultHandle();
    StepFrames(60);
    EXPECT_EQ(view()->getResultRequestCount(), 1);
    EXPECT_FALSE(Stored(5));
}

}  // namespace
