#pragma once
// The bots' own random draws, apart from the game's: a bot's choices then
// never move the game's generator, so a bot game replayed by hand in the game
// draws the same bubbles. Only integer draws from the standard engine are
// used, and the transforms are our own, so a seed plays the same everywhere.
#include <cmath>
#include <cstdint>
#include <random>

namespace sim {

class BotRandom {
public:
    explicit BotRandom(uint64_t seed) : engine_(seed) {}

    // Uniform in [0, 1).
    double Uniform() { return static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0); }
    // 0 .. n-1 (0 when n < 1).
    int Pick(int n) { return n < 1 ? 0 : static_cast<int>(engine_() % static_cast<uint64_t>(n)); }
    // Standard normal (Box-Muller).
    double Normal() {
        const double u = 1.0 - Uniform();  // (0, 1]: the logarithm stays finite
        const double v = Uniform();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
    }

private:
    std::mt19937_64 engine_;
};

// One game's seed from the session's seed, the level and the run (1-based):
// any single game can be played again alone from these three numbers.
inline uint64_t GameSeed(long seed, int level, int run) {
    uint64_t x = static_cast<uint64_t>(seed) * 0x9E3779B97F4A7C15ull;
    x ^= static_cast<uint64_t>(level) * 0xBF58476D1CE4E5B9ull + static_cast<uint64_t>(run) * 0x94D049BB133111EBull;
    // splitmix64's finaliser spreads neighbouring inputs over the whole range.
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

// How one game's seed sets the game up, in the terms of the game's own
// command line: `bubbles --headless --seed runSeed --clock clockSeconds`
// starts from the same draws (the run seed seeds both lrand48 and the
// clock-seeded draws).
struct GameSetup {
    long runSeed = 0;        // 0 .. 2^31-1
    long clockSeconds = 0;  // the game clock's first moment, within a day of the headless default
};

inline GameSetup SetupFor(uint64_t gameSeed) {
    constexpr long kHeadlessStartSeconds = 1767268800L;  // the headless game's default clock
    GameSetup s;
    s.runSeed = static_cast<long>(gameSeed & 0x7fffffffu);
    s.clockSeconds = kHeadlessStartSeconds + static_cast<long>((gameSeed >> 40) % 86400u);
    return s;
}

}  // namespace sim
