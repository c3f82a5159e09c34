#pragma once
// The game's only door to real time. Tests set it to a fixed moment and move it.
#include <cstdint>

class GameClock {
public:
    // Milliseconds of the time-of-day clock.
    static int64_t NowMillis();
    // The local calendar date as a running day number: consecutive dates differ
    // by exactly 1, across month and year ends too. Day 0 is 1970-01-01.
    static int Today();

    // From now on the clock reads millis (until Reset); Advance moves it on.
    static void SetForTest(int64_t millis);
    static void AdvanceForTest(int64_t millis);
    static void Reset();
};
