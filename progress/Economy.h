#pragma once
// Where diamonds come from besides a purchase. Every source is earned by play
// and pays once, written in the same save transaction as what earns it.
namespace economy {

// Diamonds of the login reward on the streak's day `streakIndex` (0 the first day).
int LoginRewardDiamonds(int streakIndex);

}  // namespace economy
