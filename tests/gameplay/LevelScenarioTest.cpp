// One shipped level played from its start to its result on the real game
// screen: every shot is aimed by the shot planner and fired by a tap through
// the real touch dispatcher, the turns, falls and bonus shots run on their own
// frames, and the result the level ends with is the one recorded.
#include <gtest/gtest.h>

#include <cmath>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "engine/Layer.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameLayerDialog.h"
#include "progress/BaseData.h"
#include "tests/gameplay/GameArtFixture.h"
#include "tests/support/ShotPlanner.h"
#include "ui/BaseLayer.h"
#include "ui/DialogFactory.h"

namespace {

class LevelScenarioTest : public testsupport::GameArtFixture {
protected:
    BaseDataBoard* Board() const { return BaseDataBoard::sharedBaseDataBoard(); }
    GameLayerDialog* Screen() const { return DialogFactory::GetInstance()->getGameLayerDialog(); }

    // Frames until the player may fire again; false when the level was decided first.
    bool WaitForTurn() {
        for (int i = 0; i < 900; ++i) {
            if (!Board()->getIsPlayingGame()) return false;
            if (GameControl::sharedGameControl()->getIsCouldClick() && !Screen()->isPhysicsScheduled() &&
                Board()->getCurrentReadyBubble())
                return true;
            StepFrames(1);
        }
        ADD_FAILURE() << "the turn never came back";
        return false;
    }
};

TEST_F(LevelScenarioTest, LevelTwoPlaysFromItsStartToARecordedPass) {
    BaseData* profile = BaseData::sharedBaseData();
    profile->LoadUserInfo();
    profile->LoadUserLevelDatas();
    profile->setCurrentLevel(2);
    BaseLayer* map = BaseLayer::create();
    scene()->addChild(map);
    srand48(7);
    DialogFactory::GetInstance()->ShowGameLayerDialog(map);
    ASSERT_NE(Screen(), nullptr);
    // The board scrolls into view and the pre-level notice plays first.
    for (int i = 0; i < 600 && !Screen()->getLevelStarted(); ++i) StepFrames(1);
    ASSERT_TRUE(Screen()->getLevelStarted()) << "level " << profile->getCurrentLevel() << " never started";
    const int shotsAtStart = profile->getLevelData()->getShootBubbleCount();
    ASSERT_GT(shotsAtStart, 0);

    Util* util = Util::sharedUtil();
    int fired = 0;
    while (fired < shotsAtStart && WaitForTurn()) {
        BaseBubble* shot = Board()->getCurrentReadyBubble();
        testsupport::PlannedShot plan;
        ASSERT_TRUE(testsupport::PlanShot(shot->getPosition(), shot->getbubbleColor(), plan, 60.0f));
        // The finger goes down on the line of the planned angle, inside the screen.
        const float rad = plan.angle * 3.1415926f / 180.0f;
        const eng::Vec2 cannon = util->GetCCPoint(320, 200);
        const eng::Vec2 touch = cannon + eng::Vec2(std::sin(rad), std::cos(rad)) * (230.0f * util->getScaleX());
        const int before = profile->getLevelData()->getShootBubbleCount();
        Tap(touch.x, touch.y);
        ASSERT_EQ(profile->getLevelData()->getShootBubbleCount(), before - 1) << "shot " << fired << " was not fired";
        ++fired;
    }
    // The level is decided; the shots left fly as a bonus, then the cat and the result.
    for (int i = 0; i < 3000 && !profile->GetUserLevleInfo(2) && Played("music/failure.mp3") == 0; ++i) StepFrames(1);

    EXPECT_FALSE(Board()->getIsPlayingGame());
    EXPECT_LT(fired, shotsAtStart) << "the level should be won with shots to spare";
    EXPECT_EQ(profile->getLevelData()->getShootBubbleCount(), 0) << "every shot left was spent as a bonus";
    EXPECT_TRUE(Board()->IsHaveEnoughVacantPosition());
    ASSERT_TRUE(Board()->IsPassLevel()) << "score " << Board()->getAllScore();
    EXPECT_EQ(Played("music/success.mp3"), 1);
    UserLevelInfoPtr result = profile->GetUserLevleInfo(2);
    ASSERT_NE(result, nullptr) << "the pass was recorded";
    EXPECT_EQ(result->Score, static_cast<int>(Board()->getAllScore()));
    EXPECT_EQ(result->Star, Board()->GetStar());
    EXPECT_GE(result->Star, 1);
    EXPECT_EQ(profile->getCurrentLevel(), 3) << "the next level opens";
}

}  // namespace
