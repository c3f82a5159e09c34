// Aiming: the 70-degree cone, the vertical-only move rule, the top bar, and
// firing towards the last aim that was taken.
#include <gtest/gtest.h>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "engine/Touch.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameView.h"

namespace {
// Start, previous and current location are one point, so a touch built here carries no motion of
// its own. A drag is modelled by passing a second touch to ccTouchMoved.
eng::Touch At(float x, float y) {
    eng::Touch t;
    t.location = t.startLocation = t.previousLocation = eng::Vec2(x, y);
    return t;
}

// A point at `degrees` from the cannon (design 320, 200), 300 pixels away.
eng::Touch AtAngle(float degrees) {
    // Degrees run from straight up, positive to the right, hence sine for x and cosine for y: 0
    // gives (320, 500), and 45 gives about (532, 412).
    float r = eng::DegreesToRadians(degrees);
    return At(320 + 300 * std::sin(r), 200 + 300 * std::cos(r));
}

// The data comes first at 640 x 960, so design points and screen points coincide. The control is
// fetched only after its reset, and the playing flag is raised because ccTouchBegan refuses
// touches without it.
class AimingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Util::sharedUtil()->InitData(eng::Size(640, 960));
        GameControl::ResetForTest();
        control_ = GameControl::sharedGameControl();
        BaseDataBoard::sharedBaseDataBoard()->setIsPlayingGame(true);
    }
    void TearDown() override {
        BaseDataBoard::sharedBaseDataBoard()->setIsPlayingGame(false);
        GameControl::ResetForTest();
    }
    GameControl* control_ = nullptr;
};

TEST_F(AimingTest, ConeLimitsOnBeganAndMoved) {
    struct Case { float degrees; bool validOnBegin; bool validOnMove; };
    const Case cases[] = {
        {0, true, true}, {45, true, true}, {-69.5f, true, true},
        {70, true, false}, {-70, true, false},  // the edge counts only when the touch begins there
        {75, false, false}, {-120, false, false},
    };
    for (const Case& c : cases) {
        eng::Touch t = AtAngle(c.degrees);
        EXPECT_NEAR(control_->AngleTo(t.location), c.degrees, 0.01f);
        // Even at 75 degrees the touch is taken; only getAimValid tells whether it may fire.
        EXPECT_TRUE(control_->ccTouchBegan(&t));
        EXPECT_EQ(control_->getAimValid(), c.validOnBegin) << c.degrees;
        control_->ccTouchEnded(&t);
        control_->setIsCouldClick(true);  // the fired shot locks the turn
        // A move from the far side of the screen onto the angle.
        eng::Touch start = At(c.degrees > 0 ? 10 : 630, 800);
        // The start lies about 27 degrees off vertical on the other side, inside the cone, so an
        // invalid aim after the move can come only from the move. The wide sideways distance also
        // keeps the vertical-only rule from ignoring it.
        control_->ccTouchBegan(&start);
        control_->ccTouchMoved(&t);
        EXPECT_EQ(control_->getAimValid(), c.validOnMove) << c.degrees;
        control_->setIsCouldClick(true);
        control_->ccTouchEnded(&t);
        // Valid cases have fired again, and a locked turn would make the next case's ccTouchBegan
        // refuse its touch.
        control_->setIsCouldClick(true);
    }
}

// Elevation is 90 minus the size of the angle, so left and right give the same value: -30 and 30
// both give 60.
TEST_F(AimingTest, ElevationIsMeasuredFromTheHorizontal) {
    struct Case { float angle, elevation; };
    for (const Case& c : {Case{0, 90}, Case{30, 60}, Case{-30, 60}, Case{70, 20}, Case{-70, 20}})
        EXPECT_FLOAT_EQ(GameControl::ElevationFor(c.angle), c.elevation) << c.angle;
}

// Each refusal is provoked alone. Touches one pixel either side of 890 bracket the bar's edge, and
// the turn is reopened before the playing flag drops, so the last refusal has a single cause.
TEST_F(AimingTest, RefusedTouches) {
    eng::Touch top = At(320, 891);
    EXPECT_FALSE(control_->ccTouchBegan(&top)) << "the top bar keeps its touches";
    eng::Touch ok = At(320, 889);
    EXPECT_TRUE(control_->ccTouchBegan(&ok));
    control_->ccTouchEnded(&ok);

    control_->setIsCouldClick(false);
    EXPECT_FALSE(control_->ccTouchBegan(&ok)) << "turn locked";
    control_->setIsCouldClick(true);
    BaseDataBoard::sharedBaseDataBoard()->setIsPlayingGame(false);
    EXPECT_FALSE(control_->ccTouchBegan(&ok)) << "no level being played";
}

TEST_F(AimingTest, VerticalMotionAloneDoesNotReaimAndLiftFiresTowardsLastAim) {
    eng::Touch begin = AtAngle(20);
    control_->ccTouchBegan(&begin);
    eng::Vec2 first = control_->getTouchPoint();
    // A sideways shift of 1.5 pixels is ignored however far the finger climbs, while 2.0 below is
    // enough to take a new aim. Both are measured from the stored touch point, which the ignored
    // move left unchanged.
    eng::Touch up = At(first.x + 1.5f, first.y + 200);
    control_->ccTouchMoved(&up);
    EXPECT_EQ(control_->getTouchPoint(), first);
    eng::Touch side = At(first.x + 2.0f, first.y);
    control_->ccTouchMoved(&side);
    EXPECT_EQ(control_->getTouchPoint(), side.location);
    // Lifting outside the cone still fires at the last aim taken inside it.
    control_->ccTouchEnded(&up);
    EXPECT_FALSE(control_->getIsCouldClick()) << "a shot locks the turn";
    EXPECT_FALSE(control_->getTouchActive());
}

TEST_F(AimingTest, TouchBeyondTheConeFiresNothing) {
    eng::Touch far = AtAngle(80);
    control_->ccTouchBegan(&far);
    control_->ccTouchEnded(&far);
    // An open turn is the sign that no shot left, since firing would have locked it.
    EXPECT_TRUE(control_->getIsCouldClick());
    EXPECT_EQ(GameView::sharedGameView()->getLineAngale(), 0) << "aim straight up";
}
}  // namespace
