// Actions stepped by real fixed frames: timing, sequencing, repeats, and
// actions that stop themselves or remove their node.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "tests/support/TestSupport.h"

namespace {

using eng::Node;
using eng::Vec2;

// The tests step the scene by whole frames of 1/60 s, so durations turn into frame counts: 0.1 s
// is 6 frames and 0.5 s is 30. The expected positions follow from that, and a different frame
// length would change nearly all of them.
class ActionTest : public testsupport::HeadlessFixture {
protected:
    // Adds a plain node at the origin to the running scene. The scene holds the node, so the raw
    // pointer is good for as long as it stays a child.
    Node* AddNode() {
        Node* n = Node::create();
        scene()->addChild(n);
        return n;
    }
};

TEST_F(ActionTest, SequenceOfShortMovesEndsExactlyOnItsLastFrame) {
    Node* n = AddNode();
    // Frames count from 0, so -1 can't be mistaken for a frame on which the call-back ran.
    int done = -1;
    n->runAction(eng::Sequence::create(eng::MoveBy::create(0.1f, Vec2(60, 0)), eng::MoveBy::create(0.1f, Vec2(0, 30)),
                                       eng::MoveTo::create(0.1f, Vec2(10, 10)),
                                       eng::CallFunc::create([&] { done = int(director()->getTotalFrames()); })));
    StepFrames(6);
    EXPECT_EQ(n->getPosition(), Vec2(60, 0)) << "the first 0.1 s move is exact after 6 frames";
    // Three frames are half of the second move, so y is 30 / 2 = 15.
    StepFrames(3);
    EXPECT_NEAR(n->getPositionY(), 15, 1e-3);
    StepFrames(3);
    EXPECT_EQ(n->getPosition(), Vec2(60, 30));
    // After 12 frames two moves are over and the third has yet to run, so the call-back must not
    // have fired.
    EXPECT_EQ(done, -1);
    StepFrames(6);
    EXPECT_EQ(n->getPosition(), Vec2(10, 10));
    EXPECT_EQ(done, 17) << "the call-back runs on the frame the last move ends (frames count from 0)";
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, SurplusTimeOfAFrameCarriesIntoTheNextStep) {
    Node* n = AddNode();
    // 0.025 s ends mid-frame: the second move starts with 1/60 - 0.025 + 1/60 s already gone.
    n->runAction(eng::Sequence::create(eng::MoveBy::create(0.025f, Vec2(100, 0)), eng::MoveBy::create(0.1f, Vec2(0, 100))));
    StepFrames(2);
    // The move is already past its end on the second frame, at 0.0333 s of 0.025 s, and must stop
    // at 100 instead of overshooting.
    EXPECT_FLOAT_EQ(n->getPositionX(), 100);
    // The surplus is 0.0333 - 0.025 = 0.0083 s, about 8.3% of the second move, so y is about 8.33.
    // Dropping the surplus would leave y at 0.
    EXPECT_NEAR(n->getPositionY(), 100 * (2.0f / 60 - 0.025f) / 0.1f, 1e-3);
}

TEST_F(ActionTest, InstantStepsAtTheStartAndBetweenMovesRunOnTheRightFrames) {
    Node* n = AddNode();
    std::vector<std::string> log;
    // The text pointer is captured by value because the parameter is gone by the time the
    // call-back runs; the log outlives the steps and is captured by reference.
    auto mark = [&](const char* s) { return eng::CallFunc::create([&log, s] { log.push_back(s); }); };
    n->runAction(eng::Sequence::create(mark("a"), eng::Hide::create(), eng::DelayTime::create(1.0f / 60), mark("b"),
                                       mark("c"), eng::Show::create()));
    // The delay lasts exactly one frame, so everything after it must still run within that frame,
    // including the Show that undoes the Hide.
    StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(n->isVisible());
    log.clear();
    n->runAction(eng::Sequence::create(mark("x"), eng::DelayTime::create(0.05f), mark("y")));
    // The instant step runs on the first frame. The 0.05 s delay fills three frames, so "y"
    // arrives on the third and not before.
    StepFrames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"x"}));
    StepFrames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"x", "y"}));
}

TEST_F(ActionTest, RepeatSpawnAndRepeatForever) {
    Node* a = AddNode();
    // One round trip takes 0.2 s, so three of them take 0.6 s, or 36 frames.
    a->runAction(eng::Repeat::create(eng::Sequence::create(eng::MoveBy::create(0.1f, Vec2(10, 0)),
                                                          eng::MoveBy::create(0.1f, Vec2(-10, 0))),
                                     3));
    Node* b = AddNode();
    b->runAction(eng::Spawn::create(eng::MoveTo::create(0.5f, Vec2(50, 0)), eng::ScaleTo::create(0.25f, 2.0f),
                                    eng::RotateBy::create(0.1f, 45)));
    Node* c = AddNode();
    int loops = 0;
    c->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::DelayTime::create(0.1f), eng::CallFunc::create([&loops] { ++loops; }))));
    // At 0.25 s the scaling has just ended and the rotation ended earlier; both must hold their
    // final values while the move of the same Spawn goes on.
    StepFrames(15);
    EXPECT_FLOAT_EQ(b->getScale(), 2.0f);
    EXPECT_FLOAT_EQ(b->getRotation(), 45);
    EXPECT_NEAR(a->getPositionX(), 10 - 10 * 0.5f, 1e-3) << "halfway out in the second repeat";
    // A Spawn lasts as long as its longest member, here the 0.5 s move, so it is gone after 30
    // frames.
    StepFrames(15);
    EXPECT_EQ(b->getPosition(), Vec2(50, 0));
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    StepFrames(6);
    EXPECT_EQ(a->getPosition(), Vec2(0, 0));
    EXPECT_EQ(a->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(loops, 6) << "36 frames are six 0.1 s loops";
    // RepeatForever never finishes by itself and still counts as running.
    EXPECT_EQ(c->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionTest, RelativeMovesStackAndJumpsLand) {
    Node* n = AddNode();
    // Both moves run at once on one node. Each must add its own step to the current position; if
    // each set a position worked out from its own start, the later one would wipe out the other's
    // axis.
    n->runAction(eng::MoveBy::create(0.5f, Vec2(100, 0)));
    n->runAction(eng::MoveBy::create(0.5f, Vec2(0, 50)));
    Node* j = AddNode();
    j->setPosition(10, 10);
    float highest = 0;
    // Samples the height on each frame. The jump starts at y 10 and rises 30, so the peak is 40,
    // reached halfway at frame 15.
    j->schedule([&](float) { highest = std::max(highest, j->getPositionY()); }, "watch");
    j->runAction(eng::JumpBy::create(0.5f, Vec2(40, 0), 30, 1));
    StepFrames(30);
    EXPECT_NEAR(n->getPositionX(), 100, 1e-3);
    EXPECT_NEAR(n->getPositionY(), 50, 1e-3);
    EXPECT_EQ(j->getPosition(), Vec2(50, 10));
    EXPECT_NEAR(highest, 40, 0.5f);
}

TEST_F(ActionTest, FadesTintsAndShortestRotation) {
    Node* n = AddNode();
    n->setOpacity(100);
    n->setRotation(350);
    n->runAction(eng::FadeOut::create(0.1f));
    n->runAction(eng::TintTo::create(0.1f, 0, 128, 255));
    n->runAction(eng::RotateTo::create(0.1f, 10));
    StepFrames(3);
    // Halfway through the fade the opacity is half of the starting 100, so FadeOut begins at the
    // current value and not at 255.
    EXPECT_EQ(n->getOpacity(), 50);
    EXPECT_NEAR(n->getRotation(), 360, 1e-3) << "350 to 10 turns forward through 360";
    StepFrames(3);
    EXPECT_EQ(n->getOpacity(), 0);
    EXPECT_EQ(n->getColor(), eng::Color3B(0, 128, 255));
    // FadeIn ends at full opacity, not at the 100 the node had before it was faded out.
    n->runAction(eng::FadeIn::create(0.1f));
    StepFrames(6);
    EXPECT_EQ(n->getOpacity(), 255);
}

// A turn to an angle goes the short way round, across 0/360 in either direction.
TEST_F(ActionTest, RotateToTakesTheShortWayRound) {
    struct Case {
        // The turn is in degrees and signed: positive values raise the angle, negative ones lower
        // it.
        float from, to, turn;
    };
    // An exact half turn goes forward, while 181 is shorter backwards, as -179. A start of 730
    // counts as 10, so reaching 350 takes -20.
    const Case cases[] = {
        {350, 10, 20}, {10, 350, -20}, {0, 90, 90}, {90, 0, -90}, {0, 180, 180},
        {0, 181, -179}, {190, 0, 170}, {730, 350, -20}, {-10, 10, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        // A new node for each case keeps the angle of the previous one out of the next.
        Node* n = AddNode();
        n->setRotation(c.from);
        // fmod keeps the sign, so 730 becomes 10 but -10 stays -10. The end angle is not wrapped
        // either: 10 to 350 finishes at -10.
        const float start = std::fmod(c.from, 360.0f);
        n->runAction(eng::RotateTo::create(0.1f, c.to));
        StepFrames(3);
        EXPECT_NEAR(n->getRotation(), start + c.turn / 2, 1e-3) << "half way";
        StepFrames(3);
        EXPECT_NEAR(n->getRotation(), start + c.turn, 1e-3);
    }
}

TEST_F(ActionTest, ACallBackThatStopsEverythingEndsItsOwnSequence) {
    Node* n = AddNode();
    int after = 0;
    // This move covers one unit per frame, so x tells on which frame it was stopped.
    n->runAction(eng::MoveBy::create(1.0f, Vec2(60, 0)));
    // The delay ends on the third frame, and the call-back then removes the sequence that is still
    // running it. The step after it must not run, although it would be due on the same frame.
    n->runAction(eng::Sequence::create(eng::DelayTime::create(0.05f), eng::CallFuncN::create([](Node* t) { t->stopAllActions(); }),
                                       eng::CallFunc::create([&after] { ++after; })));
    StepFrames(10);
    EXPECT_EQ(after, 0);
    EXPECT_NEAR(n->getPositionX(), 3, 1e-3) << "the move stopped on the third frame";
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, StopByTagAndPausedTarget) {
    Node* n = AddNode();
    eng::Action* move = eng::MoveBy::create(0.5f, Vec2(30, 0));
    move->setTag(7);
    n->runAction(move);
    // The pointers are compared, so the node has to run the very action it was given and not a
    // copy.
    EXPECT_EQ(n->getActionByTag(7), move);
    StepFrames(10);
    // The move makes one unit per frame. Ten frames ran before the pause, and the ten paused ones
    // must add nothing.
    n->pauseSchedulerAndActions();
    StepFrames(10);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3);
    // Resumed before stopping, so that in the last five frames the stop, and not the pause, is
    // what holds the node at 10.
    n->resumeSchedulerAndActions();
    n->stopActionByTag(7);
    EXPECT_EQ(n->getActionByTag(7), nullptr);
    StepFrames(5);
    EXPECT_NEAR(n->getPositionX(), 10, 1e-3);
}

TEST_F(ActionTest, OrbitCameraFlipTurnsTheNodeEdgeOnAndBack) {
    Node* card = AddNode();
    // Each turn covers 90 degrees in 18 frames, 5 degrees per frame: 45 after 9 frames and 85
    // after 17.
    card->runAction(eng::Sequence::create(eng::OrbitCamera::create(0.3f, 1, 0, 0, 90, 0, 0), eng::Hide::create(),
                                          eng::OrbitCamera::create(0.3f, 1, 0, 270, 90, 0, 0)));
    StepFrames(9);
    EXPECT_NEAR(card->getOrbitAngle(), 45, 1e-3);
    StepFrames(8);
    EXPECT_NEAR(card->getOrbitAngle(), 85, 1e-3);
    EXPECT_TRUE(card->isVisible());
    StepFrames(1);  // the first turn ends, the card hides and the second turn starts edge-on
    EXPECT_NEAR(card->getOrbitAngle(), 270, 1e-3);
    // The matrix entry a is the horizontal scale, which follows the cosine of the angle: 0 at 270
    // degrees and 1 at 360.
    EXPECT_NEAR(card->nodeToParentTransform().a, 0, 1e-5) << "edge-on: no width";
    StepFrames(18);
    EXPECT_NEAR(card->getOrbitAngle(), 360, 1e-3);
    EXPECT_NEAR(card->nodeToParentTransform().a, 1, 1e-5);
    // Nothing shows the card again after the Hide, yet the second turn still ran to its end while
    // hidden.
    EXPECT_FALSE(card->isVisible());
}

TEST_F(ActionTest, EasingKeepsTheEndsAndBendsTheMiddle) {
    Node* in = AddNode();
    Node* out = AddNode();
    in->runAction(eng::EaseIn::create(eng::MoveTo::create(0.5f, Vec2(100, 0)), 2));
    out->runAction(eng::EaseBackOut::create(eng::MoveTo::create(0.5f, Vec2(100, 0))));
    StepFrames(15);
    // With rate 2 the progress is squared: half the time gives 0.25, so x is 25.
    EXPECT_NEAR(in->getPositionX(), 25, 1e-2);
    EXPECT_GT(out->getPositionX(), 100) << "back-out overshoots before settling";
    StepFrames(15);
    // Compared exactly, since easing may bend the path but must not shift the end point.
    EXPECT_EQ(in->getPositionX(), 100);
    EXPECT_EQ(out->getPositionX(), 100);
}

// Frames of a 4-pixel-wide strip, each one pixel, for checking which shows.
class AnimateTest : public ActionTest {
protected:
    // The base set-up comes first, so that the engine is ready before a texture is made.
    void SetUp() override {
        ActionTest::SetUp();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 1, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_TRUE(s);
        texture_ = eng::Texture2D::createWithSurface(s);
        // The surface is freed as soon as the texture exists. Its pixels are never filled in,
        // because the tests look at frame rectangles and not at colours.
        SDL_FreeSurface(s);
        ASSERT_TRUE(texture_);
        for (int i = 0; i < 4; ++i) frames_.push_back(eng::SpriteFrame::create(texture_, eng::Rect(float(i), 0, 1, 1)));
    }
    // These references keep the texture and frames alive between steps, when autoreleased objects
    // would go.
    eng::RefPtr<eng::Texture2D> texture_;
    std::vector<eng::RefPtr<eng::SpriteFrame>> frames_;
    // Frame i begins at x = i in the strip, so the left edge of the shown rectangle is the frame's
    // number.
    float Shown(eng::Sprite* s) { return s->getTextureRect().origin.x; }
};

TEST_F(AnimateTest, FramesChangeOnTimeAndTheOriginalComesBackWhenAsked) {
    for (bool restore : {false, true}) {
        // The sprite starts on frame 3, which the animation does not use, so restoring (3) and
        // staying on the last frame (2) can't be confused.
        eng::Sprite* sprite = eng::Sprite::createWithSpriteFrame(frames_[3]);
        scene()->addChild(sprite);
        eng::Animation* anim = eng::Animation::create({frames_[0], frames_[1], frames_[2]}, 0.1f);
        anim->setRestoreOriginalFrame(restore);
        sprite->runAction(eng::Animate::create(anim));
        StepFrames(1);
        EXPECT_EQ(Shown(sprite), 0);
        // Seven frames are about 0.117 s, just into the second picture; the 11 after them reach
        // 18, the full 0.3 s.
        StepFrames(6);
        EXPECT_EQ(Shown(sprite), 1);
        StepFrames(11);
        EXPECT_EQ(Shown(sprite), restore ? 3 : 2) << (restore ? "restored" : "stays on the last frame");
        EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(AnimateTest, StoppingARestoringAnimationEarlyRestoresToo) {
    eng::Sprite* sprite = eng::Sprite::createWithSpriteFrame(frames_[3]);
    scene()->addChild(sprite);
    eng::Animation* anim = eng::Animation::create({frames_[0], frames_[1]}, 0.1f, 3);
    anim->setRestoreOriginalFrame(true);
    sprite->runAction(eng::Animate::create(anim));
    // Eight frames are about 0.133 s of a 0.6 s run, so the second picture is showing and the
    // animation is far from done.
    StepFrames(8);
    EXPECT_EQ(Shown(sprite), 1);
    sprite->stopAllActions();
    // No frame is stepped in between, so the original has to come back within stopAllActions
    // itself.
    EXPECT_EQ(Shown(sprite), 3);
}

}  // namespace
