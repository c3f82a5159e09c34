// What every bubble shares: scoring on the bumpers, the fall's push, the
// one-time hold search, and removal.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/NormalBubble.h"
#include "engine/Audio.h"
#include "engine/Layer.h"
#include "gameplay/Box2dUtil.h"
#include "tests/support/BoardFixture.h"

namespace {

using testsupport::BoardFixture;

class BubbleTest : public BoardFixture {};

TEST_F(BubbleTest, BumperStrikesDoubleForTheSameLevelAndStopAfterFour) {
    Build({"1"});
    BaseBubble* b = At(0, 0);
    struct Step {
        int level, points;
        float scoreAfter;
        int badge;
    } steps[] = {
        {1, 25, 25, 1},    // first level-1 strike
        {1, 25, 75, 2},    // second: doubled
        {2, 100, 175, 3},  // a level-2 bumper starts its own count
        {1, 25, 275, 4},   // third level-1 strike: four times
        {2, 100, 275, 4},  // a fifth strike pays nothing and keeps the badge
        {7, 100, 275, 4},
    };
    for (const Step& s : steps) {
        b->DoMultiple();
        b->SetAllScore(s.level, s.points);
        EXPECT_FLOAT_EQ(b->getScore(), s.scoreAfter) << "after " << b->getMultipleCount() << " strikes";
    }
    EXPECT_EQ(b->getMultipleCount(), 6);
    EXPECT_NE(b->getMultipleSprite(), nullptr);
    EXPECT_EQ(b->getBumperHitCount(1), 3);
}

TEST_F(BubbleTest, AFallingBubbleIsPushedOutwardAndUp) {
    Build({"1 . . . . . . . . . 1",
           " 3 . . . . . . . . 3"});
    for (int col : {0, 10}) {
        BaseBubble* b = At(0, col);
        const bool left = b->getPositionX() < 320;
        b->BubbleFall();
        EXPECT_EQ(b->getTag(), BaseBubble::kFallingTag);
        EXPECT_EQ(At(0, col), nullptr);
        b2Body* body = nullptr;
        for (b2Body* x = Box2dUtil::sharedBox2dUtil()->getWorld()->GetBodyList(); x; x = x->GetNext())
            if (x->GetUserData().pointer == reinterpret_cast<uintptr_t>(b)) body = x;
        ASSERT_NE(body, nullptr);
        const b2Vec2 v = body->GetLinearVelocity();
        const float mass = body->GetMass();
        // Impulses of 20 to 29 each way.
        EXPECT_GE(std::fabs(v.x * mass), 20.0f - 1e-3f);
        EXPECT_LE(std::fabs(v.x * mass), 29.0f + 1e-3f);
        EXPECT_GE(v.y * mass, 20.0f - 1e-3f);
        EXPECT_EQ(v.x < 0, left);
    }
}

TEST_F(BubbleTest, TheHoldSearchVisitsEachBubbleOnce) {
    Build({"1 1",
           " 1"});
    BaseBubble* top = At(0, 0);
    top->BubbleCheckFall();
    // The flood spread to every connected bubble and marked them held.
    EXPECT_FALSE(At(0, 1)->getIsWillFall());
    EXPECT_FALSE(At(1, 0)->getIsWillFall());
    // A second call does nothing: the neighbours' marks are not visited again.
    At(1, 0)->setIsWillFall(true);
    top->BubbleCheckFall();
    EXPECT_TRUE(At(1, 0)->getIsWillFall());
}

TEST_F(BubbleTest, RemovalLeavesTheBoardAtOnce) {
    Build({"1 1 2,0"});
    // The default removal does not look at the group mark; a normal bubble does.
    BaseBubble* stone = At(0, 2);
    stone->HideWasChoiecd(0);
    EXPECT_EQ(At(0, 2), nullptr);
    BaseBubble* plain = At(0, 0);
    plain->HideWasChoiecd(0);
    EXPECT_EQ(At(0, 0), plain);
    plain->setIsSelect(true);
    plain->HideWasChoiecd(0.1f);
    EXPECT_EQ(At(0, 0), nullptr);
    EXPECT_FALSE(plain->getIsSelect());
    // The burst itself plays out: shrink, then the bubble is gone from its layer.
    eng::RefPtr<BaseBubble> keep(plain);
    StepFrames(30);
    EXPECT_EQ(plain->getParent(), nullptr);
    // HideUI of a bubble whose key another bubble took over leaves that one alone.
    BaseBubble* other = At(0, 1);
    eng::RefPtr<BaseBubble> keepOther(other);
    BaseBubble* shot = LoadCannon(1, 1);
    shot->setRowCol(0, 1);
    board()->getBubbleDictionary()->setObject(shot, 1);
    other->HideUI();
    EXPECT_EQ(At(0, 1), shot);
}

TEST_F(BubbleTest, FogAndIceOverlays) {
    Build({"1,1,2 1,2,1 1,3,3"});
    auto* fog = dynamic_cast<NormalBubble*>(At(0, 0));
    auto* ice = dynamic_cast<NormalBubble*>(At(0, 1));
    ASSERT_NE(fog->getFogSprite(), nullptr);
    EXPECT_EQ(fog->getFogSprite()->getParent(), static_cast<eng::Node*>(pageLayer()));
    board()->DoRemoveFog();
    EXPECT_EQ(fog->getStatues(), BubbleStatues::None);
    StepFrames(80);
    EXPECT_EQ(fog->getFogSprite(), nullptr);
    board()->DoDeicing();
    EXPECT_EQ(ice->getStatues(), BubbleStatues::None);
    int iceSounds = 0;
    for (const std::string& e : eng::AudioEngine::recorder()->playedEffects()) iceSounds += e == "music/hit_icebubble.mp3";
    EXPECT_EQ(iceSounds, 1);
    // A second pass finds nothing to break and plays nothing.
    board()->DoDeicing();
    board()->DoRemoveFog();
    iceSounds = 0;
    for (const std::string& e : eng::AudioEngine::recorder()->playedEffects()) iceSounds += e == "music/hit_icebubble.mp3";
    EXPECT_EQ(iceSounds, 1);
}

}  // namespace
