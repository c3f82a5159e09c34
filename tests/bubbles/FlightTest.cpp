// The flight of a fired bubble: the traced path, its thinning, the landing
// cell and the frame-by-frame movement.
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "board/BaseDataBoard.h"
#include "board/PointObject.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/BubbleFlight.h"
#include "bubbles/NormalBubble.h"
#include "tests/support/BoardFixture.h"

namespace {

using testsupport::BoardFixture;

// A raw list of n points at x = index, with rebounds at the given indices.
eng::RefArray* Raw(int n, std::initializer_list<int> rebounds) {
    eng::RefArray* raw = eng::RefArray::create();
    for (int i = 0; i < n; ++i) {
        auto* p = PointObject::create(eng::Vec2(static_cast<float>(i), 0));
        for (int r : rebounds) p->setIsRebound(p->getIsRebound() || r == i);
        raw->addObject(p);
    }
    return raw;
}

std::vector<int> Indices(eng::RefArray* path) {
    std::vector<int> out;
    for (eng::Ref* r : *path) out.push_back(static_cast<int>(static_cast<PointObject*>(r)->getPoint().x));
    return out;
}

TEST(PathThinningTest, Cases) {
    struct Case {
        int n;
        std::initializer_list<int> rebounds;
        std::vector<int> expected;
    } cases[] = {
        {1, {}, {0, 0}},                      // only the cell centre: it comes twice
        {4, {}, {0, 3}},                      // four points or fewer: point 0, then the centre
        {9, {}, {0, 4, 8, 8}},                // every fourth, and the last again
        {10, {6}, {0, 4, 6, 8, 9}},           // a rebound at 6 comes before 8
        {10, {5, 7}, {0, 4, 7, 8, 9}},        // the nearest rebound behind a kept point wins
        {9, {4}, {0, 4, 8, 8}},               // a rebound already kept is not added again
        {13, {1, 11}, {0, 1, 4, 8, 11, 12, 12}},
    };
    for (const Case& c : cases) {
        eng::RefArray* path = eng::RefArray::create();
        BubbleFlight::ThinPath(Raw(c.n, c.rebounds), path);
        EXPECT_EQ(Indices(path), c.expected) << "n = " << c.n;
    }
}

class FlightTest : public BoardFixture {};

TEST_F(FlightTest, AShotStraightUpLandsOnItsCellCentre) {
    Build({"2 2 2 2 2 2 2 2 2 2 2"});
    Util* util = Util::sharedUtil();
    eng::Vec2 target = util->GetBubbleCCPoint(1, 4);
    BaseBubble* shot = LoadCannon(1, 1);
    shot->setPosition(eng::Vec2(target.x, 200));
    shot->BubbleEmission(target, 0);
    // The landing cell is known at once, and the bubble is already on the board.
    EXPECT_EQ(shot->getRow(), 1);
    EXPECT_EQ(shot->getCol(), 4);
    EXPECT_EQ(At(1, 4), shot);
    EXPECT_FALSE(shot->getIsBigAdjustPoint());
    const BubbleFlight* flight = testsupport::FlightOf(shot);
    ASSERT_NE(flight, nullptr);
    const size_t points = flight->getPath()->count();
    // Two path points (72 scaled pixels) a frame.
    StepFrames(1);
    EXPECT_EQ(flight->getPath()->count(), points - 2);
    StepFrames(static_cast<unsigned long>(points));
    EXPECT_TRUE(flight->getPath()->empty());
    // It burst nothing and shakes in place; then it rests on the centre.
    StepFrames(30);
    EXPECT_EQ(shot->getPosition(), target);
}

TEST_F(FlightTest, AShotReboundsFromTheWall) {
    Build({"2 2 2 2 2 2 2 2 2 2 2"});
    Util* util = Util::sharedUtil();
    // Aimed up and to the right steeply enough to meet the right wall first.
    BaseBubble* shot = Fire(1, 1, eng::Vec2(640, 420));
    ASSERT_NE(shot, nullptr);
    EXPECT_GE(shot->getRow(), 1);
    StepFrames(30);
    eng::Vec2 centre = util->GetBubbleCCPoint(shot->getRow(), shot->getCol());
    EXPECT_EQ(shot->getPosition(), centre);
    // Every rebound of the flight was flown, each with its sound.
    int walls = 0;
    for (const std::string& e : eng::AudioEngine::recorder()->playedEffects()) walls += e == "music/hit_wall.mp3";
    EXPECT_GE(walls, 1);
    // Resolved: the turn has moved on from this shot.
    EXPECT_NE(board()->getCurrentReadyBubble(), shot);
}

TEST_F(FlightTest, ShotIntoAGapIsLetThroughInModeOne) {
    // (1, 4) is empty but not held from above at (0, 4): a straight shot
    // squeezes between (1, 3) and (1, 5) up to row 1.
    Build({"2 2 2 2 . 2 2 2 2 2 2",
           " 3 3 3 3 . 3 3 3 3 3"});
    Util* util = Util::sharedUtil();
    eng::Vec2 target = util->GetBubbleCCPoint(1, 4);
    BaseBubble* shot = LoadCannon(1, 5);
    shot->setPosition(eng::Vec2(target.x, 200));
    shot->BubbleEmission(target, 0);
    EXPECT_EQ(shot->getRow(), 1);
    EXPECT_EQ(shot->getCol(), 4);
}

// The allowance itself: a shot that would graze the bubbles either side of a
// gap not held from above slips in, up to 12 pixels off the gap's centre; held
// to the plain circle test it would stop a row below, against the gap's edge.
TEST_F(FlightTest, AShotOffCentreStillSlipsIntoAGapNotHeldFromAbove) {
    for (int offset : {0, 6, -6, 10, -10, 12, -12}) {
        SCOPED_TRACE(offset);
        Build({"2,0 2,0 2,0 2,0 2,0 2,0 2,0 2,0 2,0 2,0 2,0",
               " 2,0 2,0 2,0 2,0 . 2,0 2,0 2,0 2,0 2,0",
               "2,0 2,0 2,0 2,0 . 2,0 2,0 2,0"});
        Util* util = Util::sharedUtil();
        const eng::Vec2 gap = util->GetBubbleCCPoint(2, 4);
        ASSERT_FALSE(util->IsTopHasBubble(gap)) << "(1, 4) above it is empty";
        BaseBubble* shot = LoadCannon(1, 5);
        shot->setPosition(eng::Vec2(gap.x + offset, 200));
        shot->BubbleEmission(eng::Vec2(gap.x + offset, 850), 0);
        EXPECT_EQ(shot->getRow(), 2);
        EXPECT_EQ(shot->getCol(), 4);
    }
}

}  // namespace
