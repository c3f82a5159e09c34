#pragma once
// The figures of a sweep, per level and bot: pass rate, stars, score
// percentiles, shots and why games were lost; as a table for people and as
// JSON for tools.
#include <array>
#include <cstdio>
#include <vector>

#include "tools/sim/BotPlayer.h"
#include "tools/sim/SimRunner.h"

namespace sim {

struct LevelStats {
    int level = 0;
    BotKind bot = BotKind::Strong;
    int runs = 0;
    int passed = 0;
    std::array<int, 4> stars{};  // games that earned 0, 1, 2, 3 stars
    float p10 = 0, p50 = 0, p90 = 0;  // of every game's score
    double meanScore = 0, meanStars = 0, meanShots = 0;
    int maxShots = 0;
    std::array<int, static_cast<size_t>(Failure::Count)> failures{};
    // Scores of the games that met the level's goal apart from the score
    // (passed, or short of one star only): what the thresholds are set from.
    std::vector<float> finishedScores;
    std::vector<float> scores;  // every game's, in run order

    double passRate() const { return runs ? static_cast<double>(passed) / runs : 0.0; }
};

// Nearest-rank percentile (p in 0..100) of `values`; 0 for none.
float Percentile(std::vector<float> values, double p);

// One entry per level and bot, in the order they first appear in `games`
// (games that were not played -- no such level -- are left out).
std::vector<LevelStats> Summarise(const std::vector<GameOutcome>& games);

void PrintTable(FILE* to, const std::vector<LevelStats>& stats);
void PrintJson(FILE* to, const std::vector<LevelStats>& stats);

}  // namespace sim
