// The objects of the field under the board, with the game's own art: bumpers
// coming in, going up and leaving, what a hit pays, covers breaking on their
// fifteenth hit, containers paying and squashing, the guard net catching
// venom, the fan, and the countdown of timed levels.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/SpriteFrame.h"
#include "gameplay/Box2dUtil.h"
#include "gameplay/BumperSprite.h"
#include "gameplay/ContainerCoverSprite.h"
#include "gameplay/ContainerSprite.h"
#include "gameplay/ElectricFanSprite.h"
#include "gameplay/GuardnetSprite.h"
#include "gameplay/TimerSprite.h"
#include "progress/BaseData.h"
#include "tests/gameplay/GameArtFixture.h"

namespace {

// Sets up the art, then the physics world, then a layer in the running scene. The world must exist
// before the tests create sprites that own bodies, and the layer must be in the scene for
// StepFrames to advance the actions of its children.
class FieldObjectsTest : public testsupport::GameArtFixture {
protected:
    void SetUp() override {
        GameArtFixture::SetUp();
        Box2dUtil::sharedBox2dUtil()->InitBox2d();
        layer_ = eng::Layer::create();
        scene()->addChild(layer_);
    }
    // The body's position in design pixels.
    static eng::Vec2 BodyPoint(b2Body* body) {
        // Box2D works in metres, so positions are scaled back before they are compared with sprite
        // positions.
        b2Vec2 p = body->GetPosition();
        return eng::Vec2(p.x * Box2dUtil::kPixelsPerMetre, p.y * Box2dUtil::kPixelsPerMetre);
    }
    // A null sprite or a frame absent from the cache gives false instead of a crash, so a missing
    // picture fails the expectation that names it.
    static bool Shows(eng::Sprite* sprite, const char* frame) {
        eng::SpriteFrame* f = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
        return sprite && f && sprite->isFrameDisplayed(f);
    }
    eng::Layer* layer_ = nullptr;
};

// Follows one entry through its turning points: 960 at the start, 170 at frame 18, 230 at frame
// 30, and the slot (510, 210) by frame 38. The body stays parked at (-320, 480) until the end, so
// nothing can bounce off a bumper still on its way.
TEST_F(FieldObjectsTest, ABumperComesInSettlesThenItsBodyFollows) {
    BumperSprite* bumper = BumperSprite::create(3);
    ASSERT_NE(bumper, nullptr);
    layer_->addChild(bumper);
    EXPECT_FALSE(bumper->isVisible());
    EXPECT_EQ(bumper->getTag(), 2);
    ASSERT_NE(bumper->getBody(), nullptr);
    EXPECT_EQ(BodyPoint(bumper->getBody()), eng::Vec2(-320, 480)) << "out: off screen";

    bumper->EnterGamePage();
    EXPECT_TRUE(bumper->isVisible());
    EXPECT_EQ(bumper->getPositionY(), 960) << "drops in from the top";
    EXPECT_TRUE(Shows(bumper->getFaceSprite(), "bumper1.png"));
    StepFrames(18);  // overshoots below its slot, then bounces above it
    EXPECT_NEAR(bumper->getPositionY(), 210 - 40, 0.5f);
    StepFrames(12);
    EXPECT_NEAR(bumper->getPositionY(), 210 + 20, 0.5f);
    EXPECT_EQ(BodyPoint(bumper->getBody()), eng::Vec2(-320, 480)) << "the body waits until it has settled";
    // 18 + 12 + 8 makes 38 frames, just past the 36 that the entry lasts.
    StepFrames(8);
    EXPECT_EQ(bumper->getPosition(), eng::Vec2(510, 210));
    EXPECT_NEAR(BodyPoint(bumper->getBody()).x, 510, 0.01f);
    EXPECT_NEAR(BodyPoint(bumper->getBody()).y, 210, 0.01f);
}

TEST_F(FieldObjectsTest, ABumperGoesUpALevelAndAMissSendsItOutAtLevelOne) {
    BumperSprite* bumper = BumperSprite::create(0);
    layer_->addChild(bumper);
    bumper->EnterGamePage();
    // Lets the 36-frame entry finish first, so the heights measured below belong to the level
    // change alone.
    StepFrames(40);
    bumper->SetStatuesAndChangeSprite(3);
    // The level changes at once, while the face is checked only after the 20-frame jump has
    // brought the sprite back to its slot.
    EXPECT_EQ(bumper->getStatues(), 3);
    StepFrames(6);
    EXPECT_NEAR(bumper->getPositionY(), 360 + 100, 0.5f) << "jumps up to change";
    StepFrames(14);
    EXPECT_EQ(bumper->getPosition(), eng::Vec2(100, 360));
    EXPECT_TRUE(Shows(bumper->getFaceSprite(), "bumper3.png"));
    EXPECT_EQ(bumper->Hited(), 200);

    bumper->ExitGamePage();
    EXPECT_EQ(bumper->getStatues(), 1);
    EXPECT_EQ(BodyPoint(bumper->getBody()), eng::Vec2(-320, 480)) << "the body leaves at once";
    EXPECT_TRUE(bumper->isVisible()) << "the sprite rises first";
    // One frame more than the 18 of the rise, so the action that hides the sprite has run.
    StepFrames(19);
    EXPECT_FALSE(bumper->isVisible());
    EXPECT_EQ(bumper->getNumberOfRunningActions(), 0u) << "its breathing stops with it";
}

// A bumper raised or sent out at any moment of its coming in or its going
// out ends up either on the field with its body at its slot or hidden with its
// body away: the body is at the slot exactly when the bumper is visible, and
// a hidden bumper pays nothing. The entry lasts 36 frames, the rise out 18.
TEST_F(FieldObjectsTest, ABumperRaisedOrSentOutWhileMovingKeepsItsBodyWithItsSprite) {
    // The cases cross two starting motions with two interruptions at four moments, 16 in all.
    // During says which motion is under way and Then what breaks into it.
    enum class During { Entry, Exit };
    enum class Then { Raise, SendOut };
    struct Case {
        During during;
        int frame;
        Then then;
        bool visible;  // where it must end up
        // Compared only for bumpers that end up visible.
        int level;
    };
    std::vector<Case> cases;
    // Frames 5, 20 and 30 fall inside the 36-frame entry and 40 after it. For the 18-frame exit
    // only 5 falls inside, so only that raise brings the bumper back.
    for (int f : {5, 20, 30, 40}) {
        cases.push_back({During::Entry, f, Then::Raise, true, 2});
        cases.push_back({During::Entry, f, Then::SendOut, false, 1});
        // The rise out is over by frame 20: raising it then acts on a hidden
        // bumper, which the rules never do (they bring a hidden one in).
        cases.push_back({During::Exit, f, Then::Raise, f < 18, f < 18 ? 2 : 1});
        cases.push_back({During::Exit, f, Then::SendOut, false, 1});
    }
    for (const Case& c : cases) {
        // Names the case in each failure, for example "raised 5 frames into the exit", since all
        // 16 share the same expectations.
        const std::string what = std::string(c.then == Then::Raise ? "raised " : "sent out ") +
                                 std::to_string(c.frame) + " frames into the " +
                                 (c.during == During::Entry ? "entry" : "exit");
        BumperSprite* bumper = BumperSprite::create(2);
        ASSERT_NE(bumper, nullptr);
        layer_->addChild(bumper);
        bumper->EnterGamePage();
        if (c.during == During::Exit) {
            StepFrames(40);
            // An exit case must start from a settled bumper; otherwise it would really be testing
            // an interrupted entry.
            ASSERT_EQ(bumper->getPhase(), BumperSprite::Phase::In);
            bumper->ExitGamePage();
        }
        StepFrames(static_cast<unsigned long>(c.frame));
        if (c.then == Then::Raise) {
            // Skips the call for a bumper that has already gone, leaving the case to check that it
            // stays hidden with its body away.
            if (bumper->isVisible()) bumper->SetStatuesAndChangeSprite(2);
        } else {
            bumper->ExitGamePage();
        }
        // Outlasts the entry, the exit and the jump of a level change, so whatever was started or
        // left over has ended before the state is read.
        StepFrames(60);
        const eng::Vec2 body = BodyPoint(bumper->getBody());
        // Slot 2 is at (130, 210). The small tolerance absorbs rounding from the conversion
        // between metres and pixels.
        const bool bodyAtSlot = std::fabs(body.x - 130) < 0.01f && std::fabs(body.y - 210) < 0.01f;
        EXPECT_EQ(bumper->isVisible(), c.visible) << what;
        EXPECT_EQ(bodyAtSlot, bumper->isVisible()) << what << ": body at (" << body.x << ", " << body.y << ")";
        if (!bumper->isVisible()) {
            // Not being at the slot is too weak a check: a body stranded halfway would pass it. A
            // hidden bumper's body must be exactly at the parking point.
            EXPECT_EQ(body, eng::Vec2(-320, 480)) << what;
        }
        if (bumper->isVisible()) {
            EXPECT_EQ(bumper->getPosition(), eng::Vec2(130, 210)) << what;
            EXPECT_EQ(bumper->getStatues(), c.level) << what;
            char face[16];
            std::snprintf(face, sizeof face, "bumper%d.png", c.level);
            EXPECT_TRUE(Shows(bumper->getFaceSprite(), face)) << what << ": the face shows its level";
            // Interrupting a motion must not also stop the idle animation for good.
            EXPECT_GT(bumper->getNumberOfRunningActions(), 0u) << what << ": it still breathes";
        }
        // The next case creates a bumper for the same slot, so this one leaves the layer with its
        // actions stopped.
        bumper->removeFromParentAndCleanup(true);
    }
}

TEST_F(FieldObjectsTest, AHitPaysThePointsOfTheBumpersLevel) {
    BumperSprite* bumper = BumperSprite::create(1);
    layer_->addChild(bumper);
    struct Case { int level, points; };
    for (const Case& c : {Case{1, 25}, Case{2, 100}, Case{3, 200}, Case{4, 0}}) {
        // The variant without animation applies the level immediately, so no frames need stepping
        // between cases. Level 4 is past the three that pay and gives 0.
        bumper->SetStatuesAndChangeSpriteNoAnim(c.level);
        EXPECT_EQ(bumper->Hited(), c.points) << "level " << c.level;
    }
}

// Hits are fed in by calling SetCount with the cover's own body, with no simulated collision.
// Breaking hides the sprite and puts the body on the disabled list; showing the cover again starts
// the count from zero.
TEST_F(FieldObjectsTest, ACoverBreaksOnItsFifteenthHitAndComesBackWhole) {
    ContainerCoverSprite* cover = ContainerCoverSprite::create();
    ASSERT_NE(cover, nullptr);
    layer_->addChild(cover);
    EXPECT_EQ(cover->getTag(), 3);
    cover->SetVisible(true);
    ASSERT_NE(cover->getBody(), nullptr);
    // Held by reference because the same list is read before and after the breaking hit; a copy
    // would never show the added body.
    const auto& off = Box2dUtil::sharedBox2dUtil()->getDisabledBodies();
    for (int hit = 1; hit <= 14; ++hit) cover->SetCount(cover->getBody());
    EXPECT_TRUE(cover->isVisible()) << "fourteen hits leave it up";
    EXPECT_EQ(std::count(off.begin(), off.end(), cover->getBody()), 0);
    cover->SetCount(cover->getBody());
    EXPECT_FALSE(cover->isVisible());
    EXPECT_EQ(std::count(off.begin(), off.end(), cover->getBody()), 1) << "bubbles pass where it was";
    // Every hit sounds, including the one that breaks the cover: 14 + 1.
    EXPECT_EQ(Played("music/hit_ice.mp3"), 15);

    cover->SetVisible(true);
    EXPECT_EQ(cover->getHitCount(), 0);
    EXPECT_TRUE(cover->isVisible());
}

// ShowLight does three things at once: it returns the points, lights the glow and starts the
// squash. The scale is read at its peak after 6 frames, then again once all the motion is over.
TEST_F(FieldObjectsTest, AContainerPaysByItsKindGlowsAndSquashesBack) {
    struct Case { int kind, points; };
    for (const Case& c : {Case{1, 100}, Case{2, 500}, Case{3, 1000}}) {
        ContainerSprite* container = ContainerSprite::create(c.kind);
        ASSERT_NE(container, nullptr) << c.kind;
        container->setPosition(320, 28);
        layer_->addChild(container);
        container->InitEffect(layer_);
        // The glow is a sprite of its own, so its visibility is checked apart from the
        // container's.
        ASSERT_NE(container->getGlowSprite(), nullptr);
        EXPECT_EQ(container->ShowLight(), c.points);
        EXPECT_TRUE(container->getGlowSprite()->isVisible());
        StepFrames(6);
        EXPECT_NEAR(container->getScaleX(), 1.1f, 0.01f) << "wider";
        EXPECT_NEAR(container->getScaleY(), 0.9f, 0.01f) << "and lower at once";
        StepFrames(60);
        EXPECT_FLOAT_EQ(container->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(container->getScaleY(), 1.0f);
        EXPECT_FALSE(container->getGlowSprite()->isVisible()) << "the glow goes when its animation ends";
    }
}

// The used flag is set by hand, as if the player had spent the item, and the net itself must clear
// it when it goes. HideAnim takes the x of the catch and places the splash there, here at 40.
TEST_F(FieldObjectsTest, TheNetCatchesVenomThenGoesAway) {
    GuardnetSprite* net = GuardnetSprite::create();
    ASSERT_NE(net, nullptr);
    layer_->addChild(net);
    BaseDataBoard::sharedBaseDataBoard()->setIsUsedGuardnetProperty(true);
    net->ShowAnim();
    EXPECT_TRUE(net->isVisible());
    net->HideAnim(40);
    EXPECT_EQ(Played("music/guardnet.mp3"), 1);
    ASSERT_NE(net->getSplashSprite(), nullptr);
    EXPECT_EQ(net->getSplashSprite()->getPositionX(), 40);
    EXPECT_TRUE(net->getSplashSprite()->isVisible());
    // Two seconds at 60 frames each, enough for the splash and the net's departure to finish.
    StepFrames(120);
    EXPECT_FALSE(net->isVisible());
    EXPECT_FALSE(net->getSplashSprite()->isVisible());
    EXPECT_FALSE(BaseDataBoard::sharedBaseDataBoard()->getIsUsedGuardnetProperty());
}

TEST_F(FieldObjectsTest, TheFanBlowsOnceAndLeaves) {
    ElectricFanSprite* fan = ElectricFanSprite::create();
    ASSERT_NE(fan, nullptr);
    layer_->addChild(fan);
    EXPECT_EQ(Played("music/fanner.mp3"), 1);
    EXPECT_EQ(fan->getParent(), layer_);
    StepFrames(240);
    // The layer is asked, not the fan: once the fan has removed itself, the pointer may no longer
    // be valid.
    EXPECT_EQ(layer_->getChildrenCount(), 0u);
}

// Drives the clock in two ways. StepFrames proves the scheduled tick of 60 frames, while direct
// TimeCallback calls skip quickly through the seconds without advancing any frame. The level data
// is installed before the timer is created, so the timer finds a timed level.
TEST_F(FieldObjectsTest, TheCountdownTicksGainsTimeAndEndsTheLevelBelowZero) {
    LevelDataPtr level = LevelData::create();
    level->setPassType(2);
    BaseData::sharedBaseData()->setLevelData(level);
    TimerSprite* timer = TimerSprite::create();
    ASSERT_NE(timer, nullptr);
    ASSERT_NE(timer->getLabel(), nullptr);
    layer_->addChild(timer);
    EXPECT_FALSE(timer->isVisible());
    timer->StartTime();
    EXPECT_TRUE(timer->isVisible());
    EXPECT_EQ(timer->getLabel()->getString(), "60");
    // The label still reads 60 after 59 frames and 59 after 61, which brackets the first tick at
    // one second.
    StepFrames(59);
    EXPECT_EQ(timer->getLabel()->getString(), "60");
    StepFrames(2);
    EXPECT_EQ(timer->getLabel()->getString(), "59") << "one tick a second";

    while (timer->getSeconds() > 2) timer->TimeCallback(1);
    // Adds five seconds to the 2 that remain. The next tick takes one off, so the label goes from
    // 2 straight to 6 and never shows 7.
    timer->AddTime();
    EXPECT_EQ(timer->getSeconds(), 7);
    EXPECT_EQ(timer->getLabel()->getString(), "2") << "the label waits for the next tick";
    // One child is the label, the other the effect just started.
    EXPECT_EQ(timer->getChildrenCount(), 2u) << "the time effect plays on the timer";
    StepFrames(60);
    EXPECT_EQ(timer->getLabel()->getString(), "6");

    while (timer->getSeconds() > 0) timer->TimeCallback(1);
    EXPECT_EQ(timer->getLabel()->getString(), "0");
    // Zero is still playing time. The tick after it ends the level, so without added time a count
    // from 60 ends on the 61st tick.
    EXPECT_TRUE(timer->isRunning());
    timer->TimeCallback(1);
    EXPECT_FALSE(timer->isRunning());
    EXPECT_FALSE(timer->isVisible());
    EXPECT_EQ(timer->getLabel()->getString(), "0") << "never a negative number";
    EXPECT_TRUE(Logged("the result dialog")) << "time up shows the result";
}

TEST_F(FieldObjectsTest, StoppingTheCountdownHidesItWithoutEndingTheLevel) {
    TimerSprite* timer = TimerSprite::create();
    layer_->addChild(timer);
    timer->StartTime();
    timer->StopTime();
    EXPECT_FALSE(timer->isVisible());
    // More than two seconds, so a tick left scheduled would have lowered the count from 60.
    StepFrames(130);
    EXPECT_EQ(timer->getSeconds(), 60);
    EXPECT_FALSE(Logged("the result dialog"));
}

}  // namespace
