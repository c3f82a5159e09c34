// Screenshots of the moments where the game screen used to hide what a player
// needs, written to $FAULTS_SHOTS (default /tmp) as faults_*.png and looked
// at: the countdown of a timed level over the aiming line, the bumper slot by
// the cat, the board under a curse with the colour-blind symbols on, and the
// screen between the last shot and the result.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "board/BaseDataBoard.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/BlastBubble.h"
#include "engine/Director.h"
#include "engine/headless/HeadlessBackend.h"
#include "gameplay/BumperSprite.h"
#include "gameplay/GameView.h"
#include "progress/BaseData.h"
#include "progress/Preferences.h"
#include "tests/play/LevelBot.h"
#include "tests/play/PlayFixture.h"

namespace play {
namespace {

class ScreenDefectsTest : public PlayFixture {
protected:
    std::string ShotPath(const char* name) const {
        const char* dir = std::getenv("FAULTS_SHOTS");
        return std::string(dir ? dir : "/tmp") + "/faults_" + name + ".png";
    }
    void Save(const char* name) { EXPECT_TRUE(director()->saveScreenshot(ShotPath(name))); }
    // A finger held down on the ray of `angle` (degrees off vertical), the line drawn.
    void HoldAim(float angle) {
        const unsigned long f = director()->getTotalFrames();
        backend()->queueEvent({f, eng::InputEvent::Kind::Down, PointOnRay(angle, 300), 0});
        backend()->queueEvent({f + 1, eng::InputEvent::Kind::Move, PointOnRay(angle + 3, 420), 0});
        StepFrames(20);
    }
    void Lift(float angle) {
        backend()->queueEvent({director()->getTotalFrames(), eng::InputEvent::Kind::Up, PointOnRay(angle + 3, 420), 0});
        StepFrames(1);
    }
};

TEST_F(ScreenDefectsTest, TheCountdownOfATimedLevelAndTheAimingLine) {
    OpenLevel(10);
    StepFrames(30);
    HoldAim(-3);
    Save("timer");
    Lift(-3);
}

TEST_F(ScreenDefectsTest, TheBumperSlotByTheCat) {
    OpenLevel(1);
    eng::RefArray* bumpers = Board()->getBumperArray();
    ASSERT_GE(bumpers->count(), 3u);
    auto* bumper = static_cast<BumperSprite*>(bumpers->at<BumperSprite>(2));
    if (!bumper->isVisible()) bumper->EnterGamePage();
    StepFrames(60);
    Save("bumper_by_cat");
}

TEST_F(ScreenDefectsTest, TheBoardUnderACurseWithSymbolsOn) {
    ASSERT_TRUE(Preferences::sharedPreferences()->setColourBlind(true));
    OpenLevel(6);
    StepFrames(10);
    Board()->CurseBubble();
    StepFrames(20);
    Save("curse");
}

TEST_F(ScreenDefectsTest, BetweenTheLastShotAndTheResult) {
    OpenLevel(1);
    BaseData::sharedBaseData()->getLevelData()->setShootBubbleCount(1);
    HoldAim(45);
    Lift(45);
    StepFrames(40);
    Save("end_1");
    StepFrames(40);
    Save("end_2");
}

// A blast of level 7 set to go off with the next shot, which is fired to the
// left: the level is lost while the turn is still under way.
TEST_F(ScreenDefectsTest, WhenABlastGoesOff) {
    OpenLevel(7);
    BlastBubble* blast = nullptr;
    for (eng::Ref* r : *Board()->getBlastBubbleArray()) {
        auto* b = static_cast<BlastBubble*>(r);
        if (!blast || b->getCol() > blast->getCol()) blast = b;
    }
    ASSERT_NE(blast, nullptr);
    const int row = blast->getRow() - 1, col = row % 2 == 0 ? blast->getCol() + 1 : blast->getCol();
    if (BaseBubble* n = Board()->GetBubble(row, col)) {
        eng::RefPtr<BaseBubble> keep(n);
        Board()->getBubbleDictionary()->removeObjectForKey(BaseBubble::Key(row, col));
        n->removeFromParentAndCleanup(true);
    }
    blast->CheckAroundBubbleCount();
    while (blast->getCountdown() > 1) blast->TimerCallback(0);
    HoldAim(-35);
    Lift(-35);
    StepFrames(45);
    Save("blast_1");
    StepFrames(30);
    Save("blast_2");
}

}  // namespace
}  // namespace play
