// How a level ends, played on the real game screen through the touch
// dispatcher: a blast bubble that goes off ends the level at once (no aim, no
// cannon, no countdown after it), a blast on the last shot still ends it once,
// and every shipped level played by the bot to its end reaches that end
// exactly once, with no shot fired after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "board/BaseDataBoard.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/BlastBubble.h"
#include "data/BaseDao.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "gameplay/CannonSprite.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/GameView.h"
#include "progress/BaseData.h"
#include "ui/BaseLayer.h"
#include "ui/CCBaseDialog.h"
#include "ui/DialogFactory.h"
#include "tests/play/LevelBot.h"
#include "tests/play/PlayFixture.h"

namespace play {
namespace {

class LevelEndTest : public PlayFixture {
protected:
    GameView* View() const { return GameView::sharedGameView(); }
    int ShotsLeft() const { return BaseData::sharedBaseData()->getLevelData()->getShootBubbleCount(); }
    // What the result dialog does once per level it takes over: a fail plays
    // this, a pass stores the level.
    int FailuresHeard() const { return Played("music/unpassLevel.mp3"); }
    int CatVerdicts() const { return Played("music/success.mp3") + Played("music/failure.mp3"); }

    // A drag aimed `angle` degrees off vertical, as a player would fire.
    void FireAt(float angle) { Shoot(PointOnRay(angle, 260), PointOnRay(angle, 400)); }
};

// Level 7's blasts hang in row 7 with empty cells beside them; the one
// farthest right is armed by taking a row-6 bubble away instead.
BlastBubble* ArmByRemovingAHolder(BaseDataBoard* board) {
    BlastBubble* blast = nullptr;
    for (eng::Ref* r : *board->getBlastBubbleArray()) {
        auto* b = static_cast<BlastBubble*>(r);
        if (!blast || b->getCol() > blast->getCol()) blast = b;
    }
    if (!blast) return nullptr;
    // Of the two row-6 bubbles it hangs from, one goes: fewer neighbours than
    // it ever had starts the countdown, and the other still holds it.
    const int row = blast->getRow() - 1;
    const int col = row % 2 == 0 ? blast->getCol() + 1 : blast->getCol();
    if (BaseBubble* n = board->GetBubble(row, col)) {
        eng::RefPtr<BaseBubble> keep(n);
        board->getBubbleDictionary()->removeObjectForKey(BaseBubble::Key(row, col));
        n->removeFromParentAndCleanup(true);
    }
    blast->CheckAroundBubbleCount();
    while (blast->getCountdown() > 1) blast->TimerCallback(0);
    return blast->getStarted() && !blast->getFallen() ? blast : nullptr;
}

TEST_F(LevelEndTest, OnceABlastGoesOffNothingAimsLoadsOrCountsAgain) {
    OpenLevel(7);
    eng::RefPtr<BlastBubble> blast(ArmByRemovingAHolder(Board()));
    ASSERT_TRUE(blast) << "level 7 has a blast bubble that can be armed";
    ASSERT_EQ(blast->getCountdown(), 1);
    const int shotsBefore = ShotsLeft();
    FireAt(-30);
    ASSERT_EQ(ShotsLeft(), shotsBefore - 1) << "the shot that sets it off was fired";
    // The shot flies, lands and resolves; the blast goes off with it.
    int frames = 0;
    while (blast->getCountdown() > 0 && frames++ < 240) StepFrames(1);
    ASSERT_EQ(blast->getCountdown(), 0) << "the blast went off";
    EXPECT_TRUE(View()->IsLevelDecided());
    EXPECT_FALSE(Board()->IsPassLevel());
    // For the next two seconds -- past the moment the turn under way would
    // have loaded the cannon -- aiming stays off and every try to fire fails.
    const int shotsAfter = ShotsLeft();
    const int firedAfter = View()->getShotsFired();
    for (int i = 0; i < 12; ++i) {
        EXPECT_FALSE(GameControl::sharedGameControl()->getIsCouldClick()) << "frame " << director()->getTotalFrames();
        FireAt(-20.0f + 4.0f * static_cast<float>(i));
    }
    EXPECT_EQ(ShotsLeft(), shotsAfter) << "no shot counted after the blast";
    EXPECT_EQ(View()->getShotsFired(), firedAfter);
    EXPECT_EQ(blast->getCountdown(), 0) << "the countdown never goes below 0";
    EXPECT_FALSE(Logged("bubble_blast_num_-1.png"));
    StepFrames(240);
    EXPECT_EQ(View()->getResultRequestCount(), 1) << "the end of the level is reached once";
    EXPECT_EQ(FailuresHeard(), 1);
    EXPECT_EQ(CatVerdicts(), 1);
    EXPECT_EQ(Played("music/success.mp3"), 0);
    EXPECT_EQ(Board()->GetUnPassLevelType(), BaseDataBoard::kBlastReason);
    EXPECT_EQ(View()->getCannon() ? View()->getCannon()->getRotation() : 0.0f, 0.0f) << "the cannon settles upright";
}

TEST_F(LevelEndTest, ABlastGoingOffOnTheLastShotEndsTheLevelOnce) {
    // Whether the last shot bursts (the blast decides) or misses (the spent
    // shots decide first), the level ends once and is lost.
    struct Case {
        const char* what;
        float angle;
    } cases[] = {{"to the left", -30}, {"to the right", 30}, {"straight up", 2}};
    for (const Case& c : cases) {
        Relaunch();
        OpenLevel(7);
        eng::RefPtr<BlastBubble> blast(ArmByRemovingAHolder(Board()));
        ASSERT_TRUE(blast) << c.what;
        BaseData::sharedBaseData()->getLevelData()->setShootBubbleCount(1);
        FireAt(c.angle);
        ASSERT_EQ(ShotsLeft(), 0) << c.what;
        StepFrames(600);
        EXPECT_EQ(View()->getResultRequestCount(), 1) << c.what;
        EXPECT_EQ(FailuresHeard(), 1) << c.what << ": the result is recorded once";
        EXPECT_FALSE(Board()->IsPassLevel()) << c.what;
        EXPECT_GE(blast->getCountdown(), 0) << c.what;
        UserLevelDictPtr saved = BaseDao::instance()->QueryLevelInfo();
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->count(7), 0u) << c.what << ": nothing stored as passed";
    }
}

}  // namespace
}  // namespace play

namespace play {
namespace {

// Every shipped level played by the bot from a few seeds: the level's end is
// reached exactly once, the result is asked for once, and nothing the player
// does after the end fires a shot.
class EveryLevelEndsOnceTest : public LevelEndTest, public ::testing::WithParamInterface<std::tuple<int, long>> {
protected:
    // A curse offers its relief for diamonds; the bot takes it, as the offer
    // delivers a purchase, and the offer closes.
    void TakeTheCurseRelief() {
        if (!Board()->getIsCurseing()) return;
        Board()->RelieveCurseBubble();
        if (CCBaseDialog* offer = DialogFactory::GetInstance()->getDialog(DialogFactory::kBuyProperty))
            if (offer->getParent()) offer->CancelNoAnim();
    }
};

TEST_P(EveryLevelEndsOnceTest, TheBotPlaysToTheEndWhichComesOnce) {
    const int level = std::get<0>(GetParam());
    const long seed = std::get<1>(GetParam());
    srand48(seed);
    OpenLevel(level);
    constexpr unsigned long kMaxFramesPerTurn = 60 * 20;
    constexpr int kMaxShots = 400;
    int shots = 0;
    while (!View()->IsLevelDecided()) {
        unsigned long waited = 0;
        while (!TurnOpen() && !View()->IsLevelDecided() && waited++ < kMaxFramesPerTurn) {
            StepFrames(1);
            // A curse holds the turn back until it is relieved.
            if (waited % 90 == 89) TakeTheCurseRelief();
        }
        if (View()->IsLevelDecided()) break;
        ASSERT_LT(waited, kMaxFramesPerTurn) << "level " << level << " seed " << seed << ": after shot " << shots
                                             << " no turn opened and the level never ended";
        Aim aim;
        ASSERT_TRUE(ChooseAim(aim, NodesToAvoid())) << "level " << level << ": nothing to aim with";
        const int fired = View()->getShotsFired();
        Shoot(aim.from, aim.to);
        ASSERT_EQ(View()->getShotsFired(), fired + 1) << "level " << level << ": shot " << shots + 1 << " not fired";
        ASSERT_LT(++shots, kMaxShots) << "level " << level << ": never ends";
    }
    // The end is reached: from now on the player's touches fire nothing, the
    // bonus shots and the cat's verdict run, and the result is asked for once.
    const int firedAtTheEnd = View()->getShotsFired();
    int requestedAt = -1;
    for (int frame = 0; frame < 60 * 30; ++frame) {
        if (frame % 30 == 0) FireAt(static_cast<float>((frame / 30) % 9 - 4) * 10.0f);
        StepFrames(1);
        if (requestedAt < 0 && View()->getResultRequestCount() > 0) requestedAt = frame;
        if (requestedAt >= 0 && frame > requestedAt + 120) break;
    }
    EXPECT_EQ(View()->getShotsFired(), firedAtTheEnd) << "level " << level << " seed " << seed << ": shot after the end";
    EXPECT_EQ(View()->getResultRequestCount(), 1) << "level " << level << " seed " << seed;
    EXPECT_LE(CatVerdicts(), 1) << "level " << level << " seed " << seed;
    const bool passed = Board()->IsPassLevel();
    EXPECT_EQ(FailuresHeard(), passed ? 0 : 1) << "level " << level << " seed " << seed;
    UserLevelDictPtr saved = BaseDao::instance()->QueryLevelInfo();
    ASSERT_NE(saved, nullptr);
    auto row = saved->find(level);
    if (passed) {
        ASSERT_NE(row, saved->end()) << "level " << level << " seed " << seed << ": a pass is stored";
        EXPECT_EQ(row->second->PassCount, 1) << "level " << level << " seed " << seed << ": recorded once";
    } else {
        EXPECT_EQ(row, saved->end()) << "level " << level << " seed " << seed << ": a fail stores nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedLevels, EveryLevelEndsOnceTest,
                         ::testing::Combine(::testing::Range(1, 11), ::testing::Values(11L, 2027L, 424242L)),
                         [](const ::testing::TestParamInfo<std::tuple<int, long>>& info) {
                             return "Level" + std::to_string(std::get<0>(info.param)) + "Seed" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace play
