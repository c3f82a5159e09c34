#pragma once
// Where the bot fires the cannon bubble: every candidate angle is traced with
// the flight's own trace, and what the landing would do on the board as it
// stands is judged -- the group it bursts, the bubbles that burst cuts off,
// and what happens to the blast bubbles (one cut loose is worth a lot; one
// whose countdown the shot would start costs). Nothing here changes the board.
#include "bubbles/BubbleTypes.h"
#include "engine/Types.h"
#include "tools/sim/BotRandom.h"

namespace sim {

struct PlannedShot {
    eng::Vec2 target;  // board coordinates, 400 scaled pixels out along the angle
    float angle = 0;   // degrees from straight up, positive to the right
    int row = -1, col = -1;
    int burst = 0;  // bubbles of the group the landing completes (0: none)
    int falls = 0;  // bubbles that burst would cut off
    float value = 0;
};

// From `start` (the cannon bubble, board coordinates), angles within `cone`
// degrees of straight up. Ties are broken with the bot's own draw, which
// leaves the game's generator alone. False when no angle lands on a free cell.
bool PlanShot(const eng::Vec2& start, BubbleColor color, BotRandom& tieBreak, PlannedShot& out, float cone = 65.0f);

}  // namespace sim
