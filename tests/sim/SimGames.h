#pragma once
// One bot per test process, set up on first use on the generated assets with
// a scratch save, and the levels the game ships.
#include <vector>

#include "tools/sim/BotPlayer.h"

namespace simtest {

BotPlayer& Bot();
// The levels of assets/levels (levelNNN.txt), in order.
std::vector<int> ShippedLevels();

}  // namespace simtest
