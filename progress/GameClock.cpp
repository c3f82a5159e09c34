/*
 * Supplies the time in milliseconds and the local date as a day number, both from one source that
 * tests can freeze and move by hand.
 */
#include "progress/GameClock.h"

#include <sys/time.h>
#include <ctime>

namespace {

bool g_fixed = false;
int64_t g_fixedMillis = 0;

// Days since 1970-01-01 of a proleptic Gregorian date.
int DaysFromCivil(int y, unsigned m, unsigned d) {
    // Years start in March here, so a leap day comes last and doy needs no leap-year case.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 becomes year 1969: era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 -
    // 719468 = 0.
    return era * 146097 + int(doe) - 719468;
}

}  // namespace

int64_t GameClock::NowMillis() {
    if (g_fixed) return g_fixedMillis;
    timeval tv;
    gettimeofday(&tv, nullptr);
    return int64_t(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

int GameClock::Today() {
    time_t seconds = time_t(NowMillis() / 1000);
    tm local;
    localtime_r(&seconds, &local);
    return DaysFromCivil(local.tm_year + 1900, unsigned(local.tm_mon + 1), unsigned(local.tm_mday));
}

void GameClock::SetForTest(int64_t millis) {
    g_fixed = true;
    g_fixedMillis = millis;
}

void GameClock::AdvanceForTest(int64_t millis) {
    // A running clock is first frozen at the present moment, then moved.
    if (!g_fixed) SetForTest(NowMillis());
    g_fixedMillis += millis;
}

void GameClock::Reset() { g_fixed = false; }
