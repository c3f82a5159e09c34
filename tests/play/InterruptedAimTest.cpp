// A finger is aiming when a dialog comes over the level (the back key's leave
// question, the pause key's pause dialog): lifting it fires nothing under the
// dialog. The random player found it (seeds 106, 131, 148, 155).
#include <gtest/gtest.h>

#include <string>

#include "board/BaseDataBoard.h"
#include "bubbles/BaseBubble.h"
#include "engine/Director.h"
#include "engine/KeyInput.h"
#include "engine/headless/HeadlessBackend.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/GameView.h"
#include "progress/BaseData.h"
#include "tests/play/LevelBot.h"
#include "tests/play/PlayFixture.h"
#include "tests/support/TestSupport.h"
#include "ui/BaseLayer.h"

namespace play {
namespace {

// Runs one aiming drag twice, once cut short by the back key and once by the pause key. The drag
// is fed in as queued input events, one per frame, and the key arrives between its first and
// second move. The shot count and the shots left are read before the touch and compared after the
// lift, so a shot that is fired or merely charged fails the case.
struct Interruption {
    const char* name;
    bool backKey;  // else the pause key
};

class InterruptedAimTest : public PlayFixture, public ::testing::WithParamInterface<Interruption> {
protected:
    bool WithLessons() const override { return false; }
    // Stamps the event with the current frame and steps once, so each touch is handled before the
    // next call queues another.
    void Finger(eng::InputEvent::Kind kind, const eng::Vec2& at) {
        backend()->queueEvent({director()->getTotalFrames(), kind, at, 0});
        StepFrames(1);
    }
};

TEST_P(InterruptedAimTest, LiftingTheFingerUnderTheDialogFiresNothing) {
    OpenLevel(12);
    for (int i = 0; i < 600 && !TurnOpen(); ++i) StepFrames(1);
    ASSERT_TRUE(TurnOpen());
    const int shotsLeft = BaseData::sharedBaseData()->getLevelData()->getShootBubbleCount();
    const int fired = GameView::sharedGameView()->getShotsFired();

    // Both points lie on one ray 20 degrees left of vertical; their midpoint, 340 from the cannon,
    // keeps the same aim.
    const eng::Vec2 from = PointOnRay(-20, 260), to = PointOnRay(-20, 420);
    Finger(eng::InputEvent::Kind::Down, from);
    Finger(eng::InputEvent::Kind::Move, (from + to) * 0.5f);
    if (GetParam().backKey) {
        PressBack();
    } else {
        eng::KeyRouter::keyDown(eng::Key::Pause);
        eng::KeyRouter::keyUp(eng::Key::Pause);
        StepFrames(1);
    }
    // Without a dialog up, the lift below would be an ordinary shot, so the test stops here.
    ASSERT_TRUE(Screen()->getGameLayer()->IsHaveDialog()) << "a dialog is over the level";
    Finger(eng::InputEvent::Kind::Move, to);
    Finger(eng::InputEvent::Kind::Up, to);
    // Gives a late shot a second's worth of frames to show up.
    StepFrames(60);

    EXPECT_EQ(GameView::sharedGameView()->getShotsFired(), fired) << "a shot flew under the dialog";
    EXPECT_EQ(BaseData::sharedBaseData()->getLevelData()->getShootBubbleCount(), shotsLeft);
    ASSERT_NE(Board()->getCurrentReadyBubble(), nullptr);
    EXPECT_LT(Board()->getCurrentReadyBubble()->getRow(), 0) << "the loaded bubble is still in the cannon";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, InterruptedAimTest,
                         ::testing::Values(Interruption{"back key", true}, Interruption{"pause key", false}),
                         [](const auto& info) { return testsupport::CaseName(info.param.name); });

}  // namespace
}  // namespace play
