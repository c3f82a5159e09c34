// The game's own actions: single-axis scaling, the two shakes and breathing.
#include <gtest/gtest.h>

#include <cstdlib>

#include "board/Util.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "ui/CCShake.h"
#include "ui/MyScaleTo.h"
#include "ui/MySprite.h"

namespace {
// Runs each action on a node or sprite put on screen by hand, and moves time by ticking the action
// manager in sixtieths of a second, so that scale and position can be read at a known point. Frame
// counts follow from the durations: 0.2 s is 12 frames and 0.3 s is 18. The fixture holds its own
// node for the whole test. Sprites made on request are held the same way, and the test that asked
// for one must take it off screen and release it.
constexpr float kFrame = 1.0f / 60.0f;

// Only the action manager is ticked, so scheduled callbacks do not run here.
void RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) eng::Director::getInstance()->getActionManager()->update(kFrame);
}

class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes the drand48 sequence, and so any jitter drawn from it, the same on
        // each run.
        srand48(7);
        node_ = eng::Node::create();
        node_->retain();
        // Actions only run on nodes that are on screen.
        node_->onEnter();
    }
    void TearDown() override {
        node_->stopAllActions();
        node_->onExit();
        node_->release();
    }
    // A sprite on screen, held by the test.
    MySprite* RunningSprite() {
        MySprite* sprite = eng::CreateWithInit<MySprite>();
        if (!sprite) return nullptr;
        sprite->retain();
        sprite->onEnter();
        return sprite;
    }
    eng::Node* node_ = nullptr;
};

TEST_F(ActionsTest, MyScaleToTouchesOnlyItsAxes) {
    struct Case { int type; float wantX, wantY; };
    // Type 7 names no axis, so both scales must stay at 1.
    const Case cases[] = {{kMyScaleBoth, 2.0f, 3.0f}, {kMyScaleX, 2.0f, 1.0f}, {kMyScaleY, 1.0f, 3.0f}, {7, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        node_->setScale(1.0f);
        node_->runAction(MyScaleTo::create(0.2f, 2.0f, 3.0f, c.type));
        RunFrames(6);  // half way
        // Six of 12 frames give 1 + (2 - 1) * 0.5 = 1.5 on X; the tolerance is less than half of
        // one frame's step, 1/12.
        if (c.type == kMyScaleX || c.type == kMyScaleBoth) {
            EXPECT_NEAR(node_->getScaleX(), 1.5f, 0.03f) << c.type;
        }
        RunFrames(10);
        EXPECT_FLOAT_EQ(node_->getScaleX(), c.wantX) << "type " << c.type;
        EXPECT_FLOAT_EQ(node_->getScaleY(), c.wantY) << "type " << c.type;
    }
}

TEST_F(ActionsTest, ShakesJitterThenEndWhereTheyStarted) {
    for (int fallOff = 0; fallOff < 2; ++fallOff) {
        node_->setPosition(eng::Vec2(100, 200));
        eng::Action* shake = fallOff ? static_cast<eng::Action*>(CCFallOffShake::create(0.3f, 10))
                                     : static_cast<eng::Action*>(CCShake::create(0.3f, 10));
        node_->runAction(shake);
        bool moved = false;
        // The shake lasts 18 frames, so these 17 fall inside it. The limit of 10 holds for each
        // axis by itself.
        for (int i = 0; i < 17; ++i) {
            RunFrames(1);
            eng::Vec2 p = node_->getPosition();
            EXPECT_LE(std::abs(p.x - 100), 10.0f);
            EXPECT_LE(std::abs(p.y - 200), 10.0f);
            if (p != eng::Vec2(100, 200)) moved = true;
        }
        EXPECT_TRUE(moved) << "fallOff " << fallOff;
        RunFrames(5);
        EXPECT_EQ(node_->getPosition(), eng::Vec2(100, 200)) << "fallOff " << fallOff;
    }
}

TEST_F(ActionsTest, FallOffShakeIsStrongestAtTheStart) {
    // Average jitter over the first and last thirds of many runs.
    double early = 0, late = 0;
    for (int run = 0; run < 40; ++run) {
        node_->setPosition(eng::Vec2(0, 0));
        node_->runAction(CCFallOffShake::create(0.3f, 10));
        for (int i = 0; i < 18; ++i) {
            RunFrames(1);
            double d = node_->getPosition().length();
            // The 18th frame ends the shake and is left out, as a node back at its start would
            // lower the late average.
            if (i < 6) early += d;
            else if (i >= 12 && i < 17) late += d;
        }
    }
    EXPECT_GT(early / 6, 2.0 * late / 5);
}

TEST_F(ActionsTest, SpriteBreathesBetween95And100PercentOneAxisAtATime) {
    MySprite* sprite = RunningSprite();
    ASSERT_NE(sprite, nullptr);
    sprite->setScale(1.0f);
    sprite->ShowAnim();
    float minX = 1, minY = 1;
    for (int i = 0; i < 240; ++i) {
        RunFrames(1);
        minX = std::min(minX, sprite->getScaleX());
        minY = std::min(minY, sprite->getScaleY());
        // Y stays at rest while X takes its first step.
        if (i < 29) {
            EXPECT_FLOAT_EQ(sprite->getScaleY(), 1.0f);
        }
    }
    EXPECT_NEAR(minX, 0.95f, 1e-4);
    EXPECT_NEAR(minY, 0.95f, 1e-4);
    sprite->StopAnim();
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.0f);
    sprite->onExit();
    sprite->release();
}

TEST_F(ActionsTest, PopInGrowsToBaseScaleAfterTheDelayThenBreathes) {
    MySprite* sprite = RunningSprite();
    ASSERT_NE(sprite, nullptr);
    sprite->setScale(0.8f);
    sprite->EjactShow();
    EXPECT_FLOAT_EQ(sprite->getScale(), 0.0f);
    RunFrames(11);  // still waiting
    EXPECT_FLOAT_EQ(sprite->getScale(), 0.0f);
    RunFrames(13);  // grown
    EXPECT_NEAR(sprite->getScaleX(), 0.8f, 0.01f);
    // Measured only once the sprite has grown, or the scale of 0 at the start would be the
    // minimum. The low point is 0.8 * 0.95 = 0.76.
    float minX = 1;
    for (int i = 0; i < 120; ++i) {
        RunFrames(1);
        minX = std::min(minX, sprite->getScaleX());
    }
    EXPECT_NEAR(minX, 0.76f, 1e-3);
    sprite->StopAnim();
    sprite->onExit();
    sprite->release();
}
}  // namespace
