// Screenshots of the moments where the game screen used to hide what a player
// needs, written to $FAULTS_SHOTS (default /tmp) as faults_*.png and looked
// at: the countdown of a timed level over the aiming line, the bumper slot by
// the cat, the board under a curse with the colour-blind symbols on, and the
// screen between the last shot and the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "board/BaseDataBoard.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/BlastBubble.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/headless/HeadlessBackend.h"
#include "bubbles/ColourBlindSymbol.h"
#include "gameplay/BumperSprite.h"
#include "gameplay/ContainerSprite.h"
#include "gameplay/CannonSprite.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/TimerSprite.h"
#include "gameplay/GameView.h"
#include "progress/BaseData.h"
#include "progress/Preferences.h"
#include "tests/play/LevelBot.h"
#include "tests/play/PlayFixture.h"
#include "ui/PropertyUtil.h"
#include "ui/PropertyItem.h"
#include "ui/GamePropertySprite.h"

namespace play {
namespace {

class ScreenDefectsTest : public PlayFixture {
protected:
    // The screens as play leaves them, not under a lesson's darkness.
    bool WithLessons() const override { return false; }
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
    // The countdown keeps its place; its face lets the bubbles and the line
    // through, its digits stay solid.
    TimerSprite* timer = GameView::sharedGameView()->getTimerSprite();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isVisible());
    EXPECT_EQ(timer->getPosition(), eng::Vec2(320, 400));
    EXPECT_LT(timer->getOpacity(), 160);
    EXPECT_FALSE(timer->isCascadeOpacityEnabled());
    Lift(-3);
}

// The countdown's badge on the screen, and how much of a board bubble reaches
// into it: 0 when none does, else the deepest reach in design pixels.
struct UnderBadge {
    eng::Rect box;
    float deepest = 0;
    int centresInside = 0, centresOffTheMiddle = 0;
};
UnderBadge LookUnderTheBadge(TimerSprite* timer, BaseDataBoard* board) {
    UnderBadge u;
    const eng::Rect b = timer->boundingBox();
    const eng::Vec2 lo = timer->getParent()->convertToWorldSpace(eng::Vec2(b.getMinX(), b.getMinY()));
    const eng::Vec2 hi = timer->getParent()->convertToWorldSpace(eng::Vec2(b.getMaxX(), b.getMaxY()));
    u.box = eng::Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
    for (const auto& e : board->getBubbleDictionary()->entries()) {
        auto* bubble = static_cast<BaseBubble*>(e.value);
        const eng::Vec2 c = bubble->getParent()->convertToWorldSpace(bubble->getPosition());
        const float dx = std::max({lo.x - c.x, 0.0f, c.x - hi.x});
        const float dy = std::max({lo.y - c.y, 0.0f, c.y - hi.y});
        u.deepest = std::max(u.deepest, 29.0f - std::sqrt(dx * dx + dy * dy));
        if (u.box.containsPoint(c)) {
            ++u.centresInside;
            if (std::fabs(c.x - 320.0f) > 1.0f) ++u.centresOffTheMiddle;
        }
    }
    return u;
}

// The countdown sits over the lowest rows of levels 55 and 63: small enough
// that only a bubble straight below it in the centre column has its centre
// under it, and faded, digits and all, while bubbles are under it, so that
// they show through; over a board that stops well above it (104) it is solid.
TEST_F(ScreenDefectsTest, TheCountdownLetsTheBubblesUnderItShowThrough) {
    struct Case {
        int level;
        bool bubblesUnder;
    };
    for (const Case c : {Case{55, true}, Case{63, true}, Case{104, false}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Relaunch();
        OpenLevel(c.level);
        StepFrames(5);
        TimerSprite* timer = GameView::sharedGameView()->getTimerSprite();
        ASSERT_NE(timer, nullptr);
        ASSERT_TRUE(timer->isVisible());
        ASSERT_NE(timer->getLabel(), nullptr);
        EXPECT_EQ(timer->getPosition(), eng::Vec2(320, 400)) << "the countdown keeps its place";
        const UnderBadge under = LookUnderTheBadge(timer, Board());
        EXPECT_EQ(under.centresOffTheMiddle, 0) << "the badge hides the middle of a bubble beside the centre column";
        // More than a grazing rim: a quarter of a bubble's radius.
        ASSERT_EQ(under.deepest >= 29.0f * 0.25f, c.bubblesUnder) << "the board is not the one this case is about";
        const std::string name = "timer_" + std::to_string(c.level);
        Save(name.c_str());
        if (c.bubblesUnder) {
            EXPECT_LE(timer->getOpacity(), 60) << "the face hides the bubbles under it";
            EXPECT_LE(timer->getLabel()->getDisplayedOpacity(), 220) << "the digits hide the bubbles under them";
            EXPECT_GE(timer->getLabel()->getDisplayedOpacity(), 128) << "the time can no longer be read";
        } else {
            EXPECT_GE(timer->getOpacity(), 100);
            EXPECT_EQ(timer->getLabel()->getDisplayedOpacity(), 255);
        }
    }
}

// Played on: after every turn the badge is faded exactly while bubbles are
// under it, as the board empties below it and fills again.
TEST_F(ScreenDefectsTest, TheCountdownFollowsTheBoardTurnByTurn) {
    OpenLevel(55);
    TimerSprite* timer = GameView::sharedGameView()->getTimerSprite();
    ASSERT_NE(timer, nullptr);
    int shaded = 0, clear = 0;
    for (int turn = 0; turn < 30 && !GameView::sharedGameView()->IsLevelDecided(); ++turn) {
        for (int i = 0; i < 600 && !TurnOpen() && !GameView::sharedGameView()->IsLevelDecided(); ++i) StepFrames(1);
        if (!TurnOpen()) break;
        const bool under = LookUnderTheBadge(timer, Board()).deepest >= 29.0f * 0.25f;
        EXPECT_EQ(timer->getOverBubbles(), under) << "turn " << turn;
        EXPECT_EQ(timer->getOpacity() < TimerSprite::kFaceOpacity, under) << "turn " << turn;
        ++(under ? shaded : clear);
        Aim aim;
        ASSERT_TRUE(ChooseAim(aim, NodesToAvoid()));
        Shoot(aim.from, aim.to);
    }
    EXPECT_GT(shaded, 0);
    EXPECT_GT(clear, 0) << "the board never left the badge clear: the case shows nothing";
}

TEST_F(ScreenDefectsTest, TheBumperSlotByTheCat) {
    OpenLevel(1);
    eng::RefArray* bumpers = Board()->getBumperArray();
    ASSERT_GE(bumpers->count(), 3u);
    auto* bumper = static_cast<BumperSprite*>(bumpers->at<BumperSprite>(2));
    if (!bumper->isVisible()) bumper->EnterGamePage();
    StepFrames(60);
    Save("bumper_by_cat");
    EXPECT_EQ(bumper->getPosition(), eng::Vec2(130, 210)) << "the slot is kept";
    EXPECT_LT(bumper->getDisplayedOpacity(), 200) << "the cat shows through";
    ASSERT_NE(bumper->getFaceSprite(), nullptr);
    EXPECT_LT(bumper->getFaceSprite()->getDisplayedOpacity(), 200) << "face and all";
}

TEST_F(ScreenDefectsTest, TheBoardUnderACurseWithSymbolsOn) {
    ASSERT_TRUE(Preferences::sharedPreferences()->setColourBlind(true));
    OpenLevel(6);
    StepFrames(10);
    // Level 6's lesson lends the shield and puts it up when dismissed: the
    // shield takes a first curse, the second strikes.
    if (Board()->getIsUsedShieldProperty()) Board()->CurseBubble();
    ASSERT_FALSE(Board()->getIsUsedShieldProperty());
    Board()->CurseBubble();
    StepFrames(20);
    Save("curse");
    int symbolsOverCurse = 0;
    for (const auto& e : Board()->getBubbleDictionary()->entries()) {
        auto* b = static_cast<BaseBubble*>(e.value);
        eng::Sprite* curse = b->getCurseSprite();
        ASSERT_NE(curse, nullptr);
        EXPECT_LT(curse->getOpacity(), 160) << "the colour under the curse shows";
        if (eng::Node* symbol = b->getChildByTag(ColourBlindSymbol::kTag)) {
            EXPECT_GT(symbol->getZOrder(), curse->getZOrder());
            ++symbolsOverCurse;
        }
    }
    EXPECT_GT(symbolsOverCurse, 0);
}

TEST_F(ScreenDefectsTest, BetweenTheLastShotAndTheResult) {
    OpenLevel(1);
    // Two shots left: the first makes the waiting slot show that none follows.
    BaseData::sharedBaseData()->getLevelData()->setShootBubbleCount(2);
    HoldAim(-35);
    Lift(-35);
    StepFrames(120);
    HoldAim(45);
    Lift(45);
    StepFrames(40);
    Save("end_1");
    StepFrames(40);
    Save("end_2");
    ASSERT_TRUE(GameView::sharedGameView()->IsLevelDecided());
    EXPECT_EQ(GameView::sharedGameView()->getCannon()->getRotation(), 0.0f) << "the cannon settles upright";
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
    // Settled for the verdict: the cannon upright, no line, every bumper at
    // home with its body or gone.
    GameView* view = GameView::sharedGameView();
    ASSERT_TRUE(view->IsLevelDecided());
    EXPECT_EQ(view->getCannon()->getRotation(), 0.0f);
    EXPECT_FALSE(GameControl::sharedGameControl()->getIsCouldClick());
    for (eng::Ref* r : *Board()->getBumperArray()) {
        auto* b = static_cast<BumperSprite*>(r);
        const BumperSprite::Phase p = b->getPhase();
        EXPECT_TRUE(p == BumperSprite::Phase::In || p == BumperSprite::Phase::Out) << "bumper " << b->getIndex();
    }
}

// The props bar's "?" covers neither a basket (its points) nor a prop cell.
TEST_F(ScreenDefectsTest, TheHelpButtonLeavesTheBasketsAndThePropsWhole) {
    OpenLevel(8);
    StepFrames(30);
    auto box = [](eng::Node* n) {
        const eng::Size s = n->getContentSize();
        const eng::Vec2 a = n->convertToWorldSpace(eng::Vec2(0, 0)), b = n->convertToWorldSpace(eng::Vec2(s.width, s.height));
        return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    };
    eng::Node* help = Screen()->getButtonMenu()->getChildByTag(1);
    ASSERT_NE(help, nullptr);
    const eng::Rect h = box(help);
    for (int i = 0; i < 5; ++i) {
        eng::Node* basket = GameView::sharedGameView()->getContainer(i);
        ASSERT_NE(basket, nullptr);
        EXPECT_FALSE(h.intersectsRect(box(basket))) << "basket " << i;
    }
    GamePropertySprite* bar = PropertyUtil::instance()->getPropertySprite();
    ASSERT_NE(bar, nullptr);
    for (const PropertyInfoPtr& p : bar->getProps()) {
        PropertyItem* cell = bar->ItemFor(p->ID);
        if (cell && cell->isVisible() && cell->getFace()) {
            EXPECT_FALSE(h.intersectsRect(box(cell->getFace()))) << p->ID;
        }
    }
    Save("help_button");
}

// Deduction bubbles can take the score below zero; the readout still writes it.
TEST_F(ScreenDefectsTest, AScoreBelowZeroIsWrittenInFull) {
    OpenLevel(1);
    StepFrames(5);
    Board()->setAllScore(-1000);
    Screen()->UpdateScoreReadout();
    StepFrames(1);
    EXPECT_FALSE(Logged("no glyph"));
}

}  // namespace
}  // namespace play
