// A fixed, seeded sequence of shots fired through the real flight on a real
// board: the board that results is pinned by its hash, so any change to the
// geometry, the flight, the matching or the fall shows up here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "engine/Layer.h"
#include "tests/support/BoardFixture.h"

namespace {

using testsupport::BoardFixture;

class GoldenRunTest : public BoardFixture {};

TEST_F(GoldenRunTest, SeededShotSequence) {
    SetLevel(40);
    Build({"1 1 2 2 3 3 4 4 5 5 6",
           " 6 1 1 2 2 3 3 4 4 5",
           "5 6 6 1 1 2 2 3 3 4 4",
           " 4 5 5 6 6 1 1 2 2 3",
           "3 4 4 5 1,5,1 6 6 1 1 2 2",
           " 2,0 3 3 4 4 5 5 6 6 1",
           ". . 8,0 . 2 3 . 7,4 . 6"});
    // The deduction bubble (7,4) is one of the chances for the next shot's colour.
    srand48(20240612);
    int bursts = 0, falls = 0;
    for (int shot = 0; shot < 24; ++shot) {
        BubbleAttributePtr next = board()->GetRandomBubble();
        if (!next) break;
        // Every other shot aims at a bubble of its own colour (bursts and falls);
        // the others go anywhere within 60 degrees of straight up (stacking, rebounds).
        eng::Vec2 target;
        std::vector<BaseBubble*> same;
        for (const auto& e : board()->getBubbleDictionary()->entries()) {
            auto* b = static_cast<BaseBubble*>(e.value);
            if (static_cast<int>(b->getbubbleColor()) == next->getColor()) same.push_back(b);
        }
        if (shot % 2 == 0 && !same.empty()) {
            target = same[static_cast<size_t>(Util::getRandomNumberNoSrand(static_cast<int>(same.size())))]->getPosition() +
                     pageLayer()->getPosition();
        } else {
            const float a = static_cast<float>(Util::getRandomNumberNoSrand(121) - 60) * 3.1415926f / 180.0f;
            target = eng::Vec2(320 + 400 * std::sin(a), 200 + 400 * std::cos(a));
        }
        const int batter = board()->getBatterCount();
        const size_t before = effectLayer()->getChildrenCount();
        Fire(1, next->getColor(), target);
        StepFrames(10);
        bursts += board()->getBatterCount() > batter;
        falls += effectLayer()->getChildrenCount() > before;
    }
    const std::string dump = Dump();
    // The sequence exercises what it pins: several bursts, and bubbles cut off by them.
    EXPECT_GE(bursts, 3);
    EXPECT_GE(falls, 1);
    EXPECT_FLOAT_EQ(board()->getAllScore(), 340) << dump;
    EXPECT_EQ(Hash(dump), 1996064415579260299ull) << dump << "score " << board()->getAllScore();
}

}  // namespace
