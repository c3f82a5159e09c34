// A level played from the keyboard (and a pad's stick): keys go through the
// engine's key router to the game screen on top, exactly as the window
// backend delivers them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "board/BaseDataBoard.h"
#include "data/BaseDao.h"
#include "engine/Director.h"
#include "engine/KeyInput.h"
#include "engine/Menu.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/GameView.h"
#include "progress/BaseData.h"
#include "tests/play/PlayFixture.h"
#include "ui/BaseLayer.h"
#include "ui/CCBaseDialog.h"
#include "ui/DialogFactory.h"
#include "ui/LevelItem.h"
#include "ui/LevelLayer.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/StartGameDialog.h"

namespace play {
namespace {

// SetUp leaves each test in level 1 with its first turn open and any lesson tapped away, so the
// expected angles and shot counts start from a known point.
class KeyboardPlayTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        OpenLevel(1);
        WaitForTurn();
    }
    GameControl* control() const { return GameControl::sharedGameControl(); }
    int ShotsLeft() const { return BaseData::sharedBaseData()->getLevelData()->getShootBubbleCount(); }
    // All four conditions must hold at once: clicks are allowed, the level is being played, a
    // bubble is loaded, and the automatic shooting is not running.
    bool TurnOpen() const {
        return control()->getIsCouldClick() && Board()->getIsPlayingGame() && Board()->getCurrentReadyBubble() &&
               !GameView::sharedGameView()->getIsAutoShootBubble();
    }
    // Steps one frame at a time, at most 600, so it returns on the first open frame. A failed
    // ASSERT here leaves only this helper; a test body that called it runs on.
    void WaitForTurn() {
        for (int i = 0; i < 600 && !TurnOpen(); ++i) StepFrames(1);
        ASSERT_TRUE(TurnOpen());
        // Level 1 explains the shot counter when the new turn opens: read and tapped away.
        if (LessonUp()) DismissLessons();
    }
    // Both events come before the frame, so no frame passes with the key held. A tap therefore
    // shows its single step and none of the sweep.
    void Press(eng::Key key, unsigned mods = 0) {
        eng::KeyRouter::keyDown(key, mods);
        eng::KeyRouter::keyUp(key);
        StepFrames(1);
    }
};

TEST_F(KeyboardPlayTest, ArrowsTurnTheCannonInStepsAndHeldKeysSweepWithinTheCone) {
    struct Step {
        eng::Key key;
        unsigned mods;
        float expected;
    };
    // The expected angles add up from 0, since each tap starts where the last one ended: a plain
    // tap is 2 degrees, one with kKeyFine half a degree, as in -4 to -3.5.
    const Step taps[] = {{eng::Key::Left, 0, -2.0f},
                         {eng::Key::Left, 0, -4.0f},
                         {eng::Key::Right, eng::kKeyFine, -3.5f},
                         {eng::Key::Right, 0, -1.5f}};
    for (const Step& s : taps) {
        Press(s.key, s.mods);
        EXPECT_FLOAT_EQ(control()->getKeyAngle(), s.expected);
        EXPECT_TRUE(control()->getAimValid());
    }
    // Held for a second: one step, then a steady sweep at the full rate.
    eng::KeyRouter::keyDown(eng::Key::Right, 0);
    StepFrames(60);
    const float held = control()->getKeyAngle();
    // From -1.5 the first step leads to 0.5, then the sweep runs for what is left of the second
    // after kSweepDelay. The 2 degrees of slack absorb the rounding to whole frames.
    EXPECT_NEAR(held, -1.5f + 2.0f + (1.0f - GameLayerDialog::kSweepDelay) * GameLayerDialog::kKeySweep, 2.0f);
    eng::KeyRouter::keyUp(eng::Key::Right);
    StepFrames(30);
    EXPECT_FLOAT_EQ(control()->getKeyAngle(), held);  // stops when let go
    // Held with Shift: a fine sweep, far slower.
    eng::KeyRouter::keyDown(eng::Key::Left, eng::kKeyFine);
    StepFrames(60);
    eng::KeyRouter::keyUp(eng::Key::Left);
    // Measured from where the last sweep stopped: one fine step of 0.5 to the left, then the fine
    // rate for the rest of the second.
    EXPECT_NEAR(control()->getKeyAngle(),
                held - 0.5f - (1.0f - GameLayerDialog::kSweepDelay) * GameLayerDialog::kFineKeySweep, 1.0f);
    // However long it is held, the aim stays inside the cone.
    eng::KeyRouter::keyDown(eng::Key::Left, 0);
    // Four seconds of sweeping must end less than one degree short of kConeLimit, without touching
    // it.
    StepFrames(240);
    eng::KeyRouter::keyUp(eng::Key::Left);
    EXPECT_GT(control()->getKeyAngle(), -GameControl::kConeLimit);
    EXPECT_LT(control()->getKeyAngle(), -GameControl::kConeLimit + 1.0f);
    EXPECT_TRUE(control()->getAimValid());
}

TEST_F(KeyboardPlayTest, SpaceAndEnterFireAlongTheKeyAimAndTheTurnLocksUntilTheNextBubble) {
    const int before = ShotsLeft();
    // One tap gives the shot a key aim off the vertical before Fire uses it.
    Press(eng::Key::Left);
    Press(eng::Key::Fire);
    EXPECT_EQ(ShotsLeft(), before - 1);
    EXPECT_FALSE(control()->getIsCouldClick());
    Press(eng::Key::Fire);  // refused while the bubble flies
    EXPECT_EQ(ShotsLeft(), before - 1);
    // Confirm would be refused like the second Fire if it came before the next bubble is loaded.
    WaitForTurn();
    Press(eng::Key::Confirm);
    EXPECT_EQ(ShotsLeft(), before - 2);
}

TEST_F(KeyboardPlayTest, ThePadStickSweepsByHowFarItIsPushed) {
    const float start = control()->getKeyAngle();
    // One call is enough for the whole sweep: the value stays in force over the following frames
    // until another one replaces it.
    eng::KeyRouter::aimAxis(0.5f);
    StepFrames(30);
    const float half = control()->getKeyAngle() - start;
    // Half a push for 30 frames, which is half a second, gives 0.5 * kStickSweep * 0.5 degrees.
    EXPECT_NEAR(half, 0.5f * GameLayerDialog::kStickSweep * 0.5f, 1.5f);
    // The stick has no key-up, so letting go is reported as an axis value of 0.
    eng::KeyRouter::aimAxis(0);
    StepFrames(30);
    EXPECT_FLOAT_EQ(control()->getKeyAngle() - start, half);
}

TEST_F(KeyboardPlayTest, TabSwapsWithTheCatAndPPausesThenKeysBelongToThePauseDialog) {
    // Where the board does not allow an exchange, the swap part is passed over and only the pause
    // is tested.
    if (Board()->getIsExchangeBubble()) {
        Press(eng::Key::Swap);
        EXPECT_FALSE(control()->getIsCouldClick());  // the swap takes the turn
        WaitForTurn();
    }
    BaseLayer* gameLayer = Screen()->getGameLayer();
    ASSERT_NE(gameLayer, nullptr);
    EXPECT_FALSE(gameLayer->IsHaveDialog());
    Press(eng::Key::Pause);
    StepFrames(30);
    ASSERT_TRUE(gameLayer->IsHaveDialog());
    // The cannon does not turn under the dialog; the arrows move the ring over its buttons.
    const float angle = control()->getKeyAngle();
    // With the cannon in charge this tap would change the angle by 2 degrees.
    Press(eng::Key::Left);
    EXPECT_FLOAT_EQ(control()->getKeyAngle(), angle);
    eng::MenuItem* focused = eng::KeyRouter::getFocusedItem();
    ASSERT_NE(focused, nullptr);
    bool inScreenMenus = false;
    // Climbs from the focused item to the root and looks for either menu on the way. A null menu
    // is skipped, as the inner loop then does not start.
    for (eng::Menu* m : {Screen()->getButtonMenu(), Screen()->getCatMenu()})
        for (eng::Node* n = focused; n && m; n = n->getParent()) inScreenMenus |= n == m;
    EXPECT_FALSE(inScreenMenus) << "the ring went to the game screen's own buttons under the dialog";
    EXPECT_NE(focused->getChildByTag(eng::KeyRouter::kFocusRingTag), nullptr);
    const std::vector<eng::MenuItem*> candidates = eng::KeyRouter::focusCandidates();
    EXPECT_GE(candidates.size(), 2u) << "the pause dialog's buttons";
}

}  // namespace
}  // namespace play

namespace play {
namespace {

// Opens no level, so the keys work on the map and its buttons.
class KeyboardMapTest : public PlayFixture {
protected:
    // Takes the middle in the node's own space and converts it to world space, so that buttons
    // under different parents can be compared.
    static eng::Vec2 Centre(eng::Node* n) {
        const eng::Size s = n->getContentSize();
        return n->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
    }
    // A node counts as inside itself, and a null node gives false.
    static bool Inside(eng::Node* n, eng::Node* root) {
        for (; n; n = n->getParent())
            if (n == root) return true;
        return false;
    }
};

TEST_F(KeyboardMapTest, TheArrowsWalkTheMapsButtonsToLevelOneAndEnterOpensItsStartDialog) {
    StepFrames(10);
    ASSERT_NE(map(), nullptr);
    eng::KeyRouter::keyDown(eng::Key::Down, 0);
    StepFrames(1);
    ASSERT_NE(eng::KeyRouter::getFocusedItem(), nullptr) << "the first arrow shows the ring on a map button";
    EXPECT_GE(eng::KeyRouter::focusCandidates().size(), 5u);
    eng::Node* level1 = map()->getLevelItem(1);
    ASSERT_NE(level1, nullptr);
    // Step towards level 1's button along the larger distance, as a player would.
    for (int i = 0; i < 30 && eng::KeyRouter::getFocusedItem() != level1; ++i) {
        // The offset runs from the ring to level 1 with y pointing up: (-30, 100) has the larger y
        // part, so the key is Up. Thirty steps bound the walk, and the ASSERT after it catches a
        // ring that got stuck.
        const eng::Vec2 d = Centre(level1) - Centre(eng::KeyRouter::getFocusedItem());
        const eng::Key key = std::fabs(d.x) > std::fabs(d.y) ? (d.x < 0 ? eng::Key::Left : eng::Key::Right)
                                                             : (d.y < 0 ? eng::Key::Down : eng::Key::Up);
        eng::KeyRouter::keyDown(key, 0);
        eng::KeyRouter::keyUp(key);
        StepFrames(1);
    }
    ASSERT_EQ(eng::KeyRouter::getFocusedItem(), level1);
    EXPECT_TRUE(director()->saveScreenshot("/tmp/play_keys_map.png"));
    eng::KeyRouter::keyDown(eng::Key::Confirm, 0);
    StepFrames(40);
    CCBaseDialog* dialog = DialogFactory::GetInstance()->getDialog(DialogFactory::kStartGame);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), map()) << "level 1's start dialog is open over the map";
    // Now the ring stays on the dialog's buttons.
    eng::KeyRouter::keyDown(eng::Key::Down, 0);
    StepFrames(1);
    const std::vector<eng::MenuItem*> items = eng::KeyRouter::focusCandidates();
    ASSERT_FALSE(items.empty());
    for (eng::MenuItem* item : items) EXPECT_TRUE(Inside(item, dialog));
    EXPECT_TRUE(Inside(eng::KeyRouter::getFocusedItem(), dialog));
    StepFrames(1);
    EXPECT_TRUE(director()->saveScreenshot("/tmp/play_keys_dialog.png"));
}

// A map button takes the ring only while its centre is inside the window: one
// just past an edge may still be drawn (the map draws a margin beyond the
// window) and reach into it, but the keys skip it.
TEST_F(KeyboardMapTest, OnlyButtonsCentredInsideTheWindowTakeTheRing) {
    StepFrames(10);
    eng::Node* item = map()->getLevelItem(30);
    ASSERT_NE(item, nullptr);
    eng::Node* tiled = item->getParent();
    while (tiled && tiled->getParent() != map()) tiled = tiled->getParent();
    ASSERT_NE(tiled, nullptr);
    const eng::Size win = director()->getWinSize();
    struct Case { float x, y; bool focusable; };
    for (const Case c : {Case{320, win.height + 20, false}, Case{320, win.height - 20, true}, Case{320, -20, false},
                         Case{320, 20, true}, Case{-20, 480, false}, Case{20, 480, true},
                         Case{win.width + 20, 480, false}, Case{win.width - 20, 480, true}}) {
        SCOPED_TRACE(std::to_string(int(c.x)) + ", " + std::to_string(int(c.y)));
        tiled->setPosition(tiled->getPosition() + (eng::Vec2(c.x, c.y) - Centre(item)));
        StepFrames(1);
        ASSERT_NEAR(Centre(item).x, c.x, 0.5f);
        ASSERT_NEAR(Centre(item).y, c.y, 0.5f);
        EXPECT_TRUE(item->isVisible()) << "drawn near the window";
        const std::vector<eng::MenuItem*> items = eng::KeyRouter::focusCandidates();
        EXPECT_EQ(std::find(items.begin(), items.end(), item) != items.end(), c.focusable);
    }
}

// The first arrow lands where a player most likely wants it: on the map the
// level they are at (not a locked one nearer the middle), in the start
// dialog its start button (not a gift).
TEST_F(KeyboardMapTest, FocusStartsOnTheCurrentLevelAndOnTheStartButton) {
    for (int frontier : {1, 6}) {
        SCOPED_TRACE(frontier);
        Relaunch();
        ASSERT_EQ(BaseDao::instance()->UpdateUserLevelInfo(frontier), 0);
        BaseData::sharedBaseData()->LoadUserInfo();
        map()->UpdateLevelItem(nullptr);
        StepFrames(10);
        eng::KeyRouter::keyDown(eng::Key::Down, 0);
        StepFrames(1);
        EXPECT_EQ(eng::KeyRouter::getFocusedItem(), static_cast<eng::MenuItem*>(map()->getLevelItem(frontier)));
    }
    eng::KeyRouter::keyDown(eng::Key::Confirm, 0);
    StepFrames(40);
    auto* dialog = dynamic_cast<StartGameDialog*>(DialogFactory::GetInstance()->getDialog(DialogFactory::kStartGame));
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->getParent(), map());
    eng::KeyRouter::keyDown(eng::Key::Down, 0);
    StepFrames(1);
    EXPECT_EQ(eng::KeyRouter::getFocusedItem(), static_cast<eng::MenuItem*>(dialog->getStartButton()));
}

}  // namespace
}  // namespace play
