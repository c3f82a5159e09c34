#pragma once
// Boards built from text, for rule tests, benchmarks and the bot.
//
// A board is written one row per string, cells separated by spaces, as the
// level files write them: "0" (or ".") is an empty cell, "type,colour[,state]"
// a bubble, and a lone digit 1-8 is short for a normal bubble of that colour.
// Colours are the colours shown: the fixture writes the map code that the
// factory's colour shuffle turns into them, so the shuffle still runs.
//
//   Build({"1 1 2 .",
//           " 1 2"});
#include <cstdint>
#include <string>
#include <vector>

#include "data/ConfigRecords.h"
#include "engine/Types.h"
#include "tests/support/TestSupport.h"

namespace eng {
class Layer;
}
class BaseBubble;
class BaseDataBoard;
class BubbleFlight;

namespace testsupport {

class BoardFixture : public HeadlessFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The level being played: shots (-2 unlimited), star thresholds, pass type.
    void SetLevel(int shots, float star1 = 0, float star2 = 0, float star3 = 0, int passType = 1, int level = 5);
    // Resets the board and builds it from text (see the header comment).
    void Build(const std::vector<std::string>& rows);

    BaseDataBoard* board() const;
    BaseBubble* At(int row, int col) const;
    // The map code for a shown colour under the fixture's colour factor.
    static int MapCodeFor(int shownColor);

    // A shot of kind `type` (1 normal, 4 bomb, 5 thunder, 9 rainbow) with
    // `color` that has come to rest at (row, col): placed and resolved as at
    // the end of its flight.
    BaseBubble* Land(int type, int color, int row, int col);
    // A shot fired from the cannon towards `target` (screen point): traced,
    // flown frame by frame and resolved.
    BaseBubble* Fire(int type, int color, const eng::Vec2& target);
    // Makes a cannon bubble and sets it as the current one, at the cannon.
    BaseBubble* LoadCannon(int type, int color);

    // The board as text, one line per row down to CurrentRow: "t,c" per cell, "." for empty.
    std::string Dump() const;
    static uint64_t Hash(const std::string& text);

    eng::Layer* pageLayer() const { return pageLayer_; }
    eng::Layer* effectLayer() const { return effectLayer_; }
    LevelDataPtr level() const { return level_; }

    static constexpr int kColorFactor = 3;

private:
    TempDir dataDir_;
    eng::Layer* pageLayer_ = nullptr;
    eng::Layer* effectLayer_ = nullptr;
    LevelDataPtr level_;
};

// The flight of a bubble kind that flies; null for the others.
const BubbleFlight* FlightOf(const BaseBubble* b);
// Registers a plain 58 x 58 sprite frame under every frame name the bubbles use.
void RegisterBubbleFrames();
// Every singleton of the game back to its first use.
void ResetGameSingletons();

}  // namespace testsupport
