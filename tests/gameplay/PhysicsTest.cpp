// The fall of bubbles under physics: landing and crediting, bubbles passing
// through one another, bumpers and covers, and a fresh world per level.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "engine/Layer.h"
#include "gameplay/Box2dUtil.h"
#include "gameplay/BumperSprite.h"
#include "tests/support/BoardFixture.h"

namespace {

using testsupport::BoardFixture;

class PhysicsTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        Build({"."});
    }
    // A falling bubble at a screen point with a score collected on the bumpers.
    BaseBubble* Drop(float x, float y, float score = 0, float ix = 0, float iy = 0) {
        BaseBubble* b = LoadCannon(1, 2);
        board()->setCurrentReadyBubble(nullptr);
        b->removeFromParentAndCleanup(false);
        effectLayer()->addChild(b, 10);
        b->setPosition(x, y);
        b->setScore(score);
        b->setTag(BaseBubble::kFallingTag);
        Box2dUtil::sharedBox2dUtil()->CreateBodyInBox2d(b, ix, iy);
        return b;
    }
    b2Body* BodyOf(const eng::Sprite* s) const {
        for (b2Body* b = world()->GetBodyList(); b; b = b->GetNext())
            if (b->GetUserData().pointer == reinterpret_cast<uintptr_t>(s)) return b;
        return nullptr;
    }
    b2World* world() const { return Box2dUtil::sharedBox2dUtil()->getWorld(); }
    int Steps(int n) {
        int moving = 0;
        for (int i = 0; i < n; ++i) moving += Box2dUtil::sharedBox2dUtil()->UpdateBox2d(1.0f / 60.0f) ? 1 : 0;
        return moving;
    }
};

TEST_F(PhysicsTest, ALandedBubbleIsCreditedExactlyOnce) {
    BaseBubble* b = Drop(320, 150, 120);
    EXPECT_TRUE(Box2dUtil::sharedBox2dUtil()->UpdateBox2d(1.0f / 60.0f));
    Steps(180);  // well below the rim for many frames
    EXPECT_FALSE(b->isVisible());
    EXPECT_FLOAT_EQ(board()->getAllScore(), 120);
    EXPECT_EQ(Box2dUtil::sharedBox2dUtil()->getLandedBodies().size(), 1u);
    EXPECT_FALSE(Box2dUtil::sharedBox2dUtil()->UpdateBox2d(1.0f / 60.0f));
}

TEST_F(PhysicsTest, ADeductionBubbleSubtracts) {
    BaseBubble* b = Drop(100, 150, 80);
    b->setScorePlusMinus(-1);
    Steps(120);
    EXPECT_FLOAT_EQ(board()->getAllScore(), -80);
}

TEST_F(PhysicsTest, AHiddenBubbleIsNeitherMovedNorCredited) {
    BaseBubble* b = Drop(320, 150, 50);
    b->setVisible(false);
    Steps(120);
    EXPECT_EQ(b->getPosition(), eng::Vec2(320, 150));
    EXPECT_FLOAT_EQ(board()->getAllScore(), 0);
    EXPECT_TRUE(Box2dUtil::sharedBox2dUtil()->getLandedBodies().empty());
}

TEST_F(PhysicsTest, MovingSpritesFollowTheirBodies) {
    BaseBubble* b = Drop(320, 700, 0, 10, 0);
    Steps(10);
    const b2Vec2 p = BodyOf(b)->GetPosition();
    EXPECT_NEAR(b->getPositionX(), p.x * 32, 1e-3);
    EXPECT_NEAR(b->getPositionY(), p.y * 32, 1e-3);
    EXPECT_LT(b->getPositionY(), 700);
    EXPECT_GT(b->getPositionX(), 320);
}

TEST_F(PhysicsTest, FallingBubblesPassThroughOneAnother) {
    BaseBubble* a = Drop(320, 700);
    BaseBubble* b = Drop(320, 700);
    BaseBubble* c = Drop(320, 640);
    Steps(20);
    // No contact between them: they fall exactly alike, overlapping.
    EXPECT_EQ(a->getPosition(), b->getPosition());
    EXPECT_NEAR(a->getPositionX(), 320, 1e-4);
    EXPECT_NEAR(c->getPositionX(), 320, 1e-4);
}

TEST_F(PhysicsTest, ABumperPaysTheBubbleThatStrikesIt) {
    BumperSprite* bumper = BumperSprite::create(0);
    ASSERT_NE(bumper, nullptr);
    effectLayer()->addChild(bumper);
    // On the field: only a bumper the player can see pays.
    bumper->setVisible(true);
    bumper->setPosition(320, 400);
    bumper->getBody()->SetTransform(b2Vec2(320 / 32.0f, 400 / 32.0f), 0);
    BaseBubble* b = Drop(330, 480);
    int frames = 0;
    while (b->getMultipleCount() == 0 && frames++ < 60) Steps(1);
    ASSERT_EQ(b->getMultipleCount(), 1);
    const float points = static_cast<float>(BumperSprite::PointsForLevel(bumper->getStatues()));
    EXPECT_FLOAT_EQ(b->getScore(), points);
    // Each later strike on the same bumper pays double the one before.
    Steps(60);
    const int strikes = b->getMultipleCount();
    ASSERT_LE(strikes, 4);
    EXPECT_FLOAT_EQ(b->getScore(), points * static_cast<float>((1 << strikes) - 1));
    // It bounced off sideways rather than through.
    EXPECT_GT(b->getPositionX(), 335);
}

// Sent out while it was still coming in, a bumper is gone for the falling
// bubbles too: one dropped through its slot neither bounces nor is paid.
TEST_F(PhysicsTest, ABumperSentOutWhileComingInNeitherCollidesNorPays) {
    BumperSprite* bumper = BumperSprite::create(0);
    ASSERT_NE(bumper, nullptr);
    effectLayer()->addChild(bumper);
    bumper->EnterGamePage();
    StepFrames(20);
    bumper->ExitGamePage();
    StepFrames(60);
    ASSERT_FALSE(bumper->isVisible());
    BaseBubble* b = Drop(100, 480);
    Steps(60);
    EXPECT_EQ(b->getMultipleCount(), 0);
    EXPECT_FLOAT_EQ(b->getScore(), 0);
    EXPECT_NEAR(b->getPositionX(), 100, 1e-3) << "it fell straight through the empty slot";
}

TEST_F(PhysicsTest, ASwitchedOffCoverLetsBubblesThrough) {
    auto cover = [&]() {
        eng::Sprite* s = eng::Sprite::create();
        effectLayer()->addChild(s);
        s->setPosition(64, 95);
        return Box2dUtil::sharedBox2dUtil()->CreateBodyInBox2d(s, Box2dUtil::kCoverKind);
    };
    b2Body* on = cover();
    ASSERT_NE(on, nullptr);
    BaseBubble* bounced = Drop(64, 200);
    Steps(40);
    EXPECT_TRUE(bounced->isVisible());
    EXPECT_GT(bounced->getPositionY(), 103);

    Box2dUtil::sharedBox2dUtil()->InitBox2d();
    b2Body* off = cover();
    Box2dUtil::sharedBox2dUtil()->DestroyBodyInBox2d(off);
    Box2dUtil::sharedBox2dUtil()->DestroyBodyInBox2d(off);
    EXPECT_EQ(Box2dUtil::sharedBox2dUtil()->getDisabledBodies().size(), 1u);
    EXPECT_EQ(off->GetFixtureList()->GetFilterData().groupIndex, -1);
    BaseBubble* through = Drop(64, 200);
    Steps(40);
    EXPECT_FALSE(through->isVisible());
}

TEST_F(PhysicsTest, ANewLevelStartsWithAnEmptyWorld) {
    Drop(320, 500);
    Drop(200, 500);
    Steps(5);
    ASSERT_EQ(world()->GetBodyCount(), 3);
    board()->ResetData();
    // Only the walls: one static body with its two edges.
    ASSERT_EQ(world()->GetBodyCount(), 1);
    EXPECT_EQ(world()->GetBodyList()->GetType(), b2_staticBody);
    int edges = 0;
    for (b2Fixture* f = world()->GetBodyList()->GetFixtureList(); f; f = f->GetNext()) edges += f->GetType() == b2Shape::e_edge;
    EXPECT_EQ(edges, 2);
    EXPECT_TRUE(Box2dUtil::sharedBox2dUtil()->getLandedBodies().empty());
    EXPECT_FLOAT_EQ(world()->GetGravity().y, -50.0f);
}

TEST_F(PhysicsTest, TheWallsKeepBubblesOnScreen) {
    BaseBubble* b = Drop(600, 700, 0, 200, 0);
    Steps(30);
    EXPECT_LT(b->getPositionX(), 640);
}

}  // namespace
