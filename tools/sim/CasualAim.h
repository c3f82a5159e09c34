#pragma once
// The casual player: it looks at the board the way a person does. It aims
// along the dotted line at a cell whose visible neighbours share the cannon
// bubble's colour (a bigger group it can see is better; it does not count what
// would fall), parks the bubble high up when nothing matches, and its hand
// misses the chosen angle by a few degrees. The dotted line ends at the first
// wall, so a shot off the wall is a guess: it only banks at angles where it
// has already watched a banked shot of its own burst something in this game.
// It keeps away from cursed bubbles and never touches a prop.
//
// Two other players share its eye with a different habit: the swapping player
// (the casual one who uses the cat, as level 2 teaches) and the beginner, who
// only fires straight lines at a bubble of the cannon's colour it can see,
// never off a wall, never swaps, and whose hand is twice as unsteady.
#include <cstdint>
#include <vector>

#include "bubbles/BubbleTypes.h"
#include "engine/Types.h"
#include "tools/sim/BotRandom.h"

namespace sim {

struct CasualChoice {
    float angle = 0;  // degrees from straight up, positive to the right
    bool bank = false;  // the path meets a side wall before it lands
    int row = -1, col = -1;
    int group = 0;  // visible bubbles of its colour the landing joins, itself included
};

// How one kind of player looks and aims.
struct AimStyle {
    float spread = 1.5f;   // the hand's error: normal with this spread...
    float maxMiss = 4.0f;  // ...never more than this
    bool banks = true;     // banks near one it has seen work
    bool parksHigh = true; // with nothing to match, it parks the bubble high up
};
AimStyle CasualStyle();
AimStyle BeginnerStyle();

class CasualAim {
public:
    // Angles a person aims within: the cannon turns to 70 degrees, hands stay a little inside.
    static constexpr float kCone = 68.0f;
    // The hand's error: normally distributed with this spread, never more than kMaxMiss.
    static constexpr float kAimSpread = 1.5f;
    static constexpr float kMaxMiss = 4.0f;
    // A bank counts as seen at angles this close to one that worked.
    static constexpr float kBankRecall = 2.0f;

    explicit CasualAim(uint64_t seed, AimStyle style = CasualStyle()) : rng_(seed), style_(style) {}

    // Where to aim the cannon bubble of `color` fired from `start` (board
    // coordinates). False when no angle lands on a free cell.
    bool Choose(const eng::Vec2& start, BubbleColor color, CasualChoice& out);
    // The angle the hand actually fires when it means `intended`.
    float Misjudge(float intended);
    // What the player saw a fired shot do: a banked shot at `fired` that burst
    // bubbles is remembered, so banks near it are aimed at from now on.
    void Saw(float fired, bool banked, bool burst);
    bool BankSeen(float angle) const;
    const std::vector<float>& banksSeen() const { return banksSeen_; }

    const AimStyle& style() const { return style_; }

private:
    BotRandom rng_;
    AimStyle style_;
    std::vector<float> banksSeen_;
};

// The swapping player's judgement: the cat's bubble is plainly better when it
// bursts a group it can see and the cannon's does not, or bursts a group at
// least three bubbles bigger.
bool PlainlyBetter(const CasualChoice& cannon, const CasualChoice& waiting);

// The flight's own trace at `angle` from `start`: the landing cell (row -1 when
// it lands nowhere) and whether the path rebounds from a side wall.
void TraceAngle(const eng::Vec2& start, float angle, int& row, int& col, bool& bank);

}  // namespace sim
