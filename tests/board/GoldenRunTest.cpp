// A fixed, seeded sequence of shots fired through the real flight on a real
// board: the board that results is pinned by its hash, so any change to the
// geometry, the flight, the matching or the fall shows up here.
#include <gtest/gtest.h>

#include <cstdlib>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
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
    srand48(20240611);
    for (int shot = 0; shot < 24; ++shot) {
        BubbleAttributePtr next = board()->GetRandomBubble();
        if (!next) break;
        // Aim within 60 degrees of straight up.
        const float a = static_cast<float>(Util::getRandomNumberNoSrand(121) - 60) * 3.1415926f / 180.0f;
        const eng::Vec2 target(320 + 400 * std::sin(a), 200 + 400 * std::cos(a));
        Fire(1, next->getColor(), target);
        StepFrames(10);
    }
    const std::string board = Dump();
    // Shots burst a group and stacked the rest below the board.
    EXPECT_FLOAT_EQ(this->board()->getAllScore(), 160);
    EXPECT_EQ(Hash(board), 4121243757238750738ull) << board << "score " << this->board()->getAllScore();
}

}  // namespace
