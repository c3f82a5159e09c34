/*
 * Turns the outcomes of a sweep into one LevelStats per level and bot, then prints those as an
 * aligned table or as a JSON array. Summarise works in two passes: the first adds up totals and
 * collects scores, the second divides the totals and takes percentiles, so the mean fields hold
 * plain sums until that second pass. The printers only read the finished entries and keep their
 * order.
 */
#include "tools/sim/Report.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace sim {

// `values` is a copy, so sorting it leaves the caller's list in run order.
float Percentile(std::vector<float> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Ranks count from 1: with 5 values, p = 50 gives ceil(2.5) = 3, so index 2, and p = 10 gives
    // ceil(0.5) = 1, the lowest value. For p = 0 the rank is 0, which also reads index 0.
    const double rank = std::ceil(p / 100.0 * static_cast<double>(values.size()));
    const size_t i = rank < 1 ? 0 : std::min(values.size() - 1, static_cast<size_t>(rank) - 1);
    return values[i];
}

std::vector<LevelStats> Summarise(const std::vector<GameOutcome>& games) {
    std::vector<LevelStats> stats;
    // Holds an index into `stats` rather than a pointer, because emplace_back may move the
    // entries.
    std::map<std::pair<int, int>, size_t> where;
    for (const GameOutcome& g : games) {
        if (!g.played) continue;
        const auto key = std::make_pair(g.level, g.bot);
        auto it = where.find(key);
        if (it == where.end()) {
            it = where.emplace(key, stats.size()).first;
            stats.emplace_back();
            stats.back().level = g.level;
            stats.back().bot = static_cast<BotKind>(g.bot);
        }
        LevelStats& s = stats[it->second];
        ++s.runs;
        s.passed += g.passed ? 1 : 0;
        // Clamped because it serves as an array index; meanStars adds the number as it came.
        ++s.stars[static_cast<size_t>(std::clamp(g.stars, 0, 3))];
        s.meanScore += g.score;
        s.meanStars += g.stars;
        s.meanShots += g.shotsFired;
        s.maxShots = std::max(s.maxShots, static_cast<int>(g.shotsFired));
        // A number outside the enum is pulled to the nearer end, which keeps the index inside
        // `failures`.
        const Failure f = static_cast<Failure>(std::clamp(g.failure, 0, static_cast<int>(Failure::Count) - 1));
        if (!g.passed) ++s.failures[static_cast<size_t>(f)];
        if (g.passed || f == Failure::Score) s.finishedScores.push_back(g.score);
        s.scores.push_back(g.score);
    }
    for (LevelStats& s : stats) {
        // An entry is made only for a played game, so runs is at least 1 here.
        s.meanScore /= s.runs;
        s.meanStars /= s.runs;
        s.meanShots /= s.runs;
        s.p10 = Percentile(s.scores, 10);
        s.p50 = Percentile(s.scores, 50);
        s.p90 = Percentile(s.scores, 90);
    }
    return stats;
}

namespace {

std::string Reasons(const LevelStats& s) {
    std::string out;
    // Starts at 1, so failure value 0 is not listed as a reason.
    for (size_t f = 1; f < s.failures.size(); ++f) {
        if (!s.failures[f]) continue;
        if (!out.empty()) out += ", ";
        out += FailureName(static_cast<Failure>(f));
        out += ' ';
        out += std::to_string(s.failures[f]);
    }
    return out.empty() ? "-" : out;
}

}  // namespace

void PrintTable(FILE* to, const std::vector<LevelStats>& stats) {
    std::fprintf(to, "level  bot     runs  passed  stars 0/1/2/3   score p10     p50     p90  shots mean max  failed by\n");
    for (const LevelStats& s : stats) {
        char stars[32];
        std::snprintf(stars, sizeof stars, "%d/%d/%d/%d", s.stars[0], s.stars[1], s.stars[2], s.stars[3]);
        std::fprintf(to, "%5d  %-6s  %4d  %5.0f%%  %-13s  %9.0f %7.0f %7.0f  %10.1f %3d  %s\n", s.level, BotName(s.bot),
                     s.runs, 100.0 * s.passRate(), stars, s.p10, s.p50, s.p90, s.meanShots, s.maxShots, Reasons(s).c_str());
    }
}

void PrintJson(FILE* to, const std::vector<LevelStats>& stats) {
    std::fprintf(to, "[");
    bool first = true;
    for (const LevelStats& s : stats) {
        std::fprintf(to,
                     "%s\n  {\"level\": %d, \"bot\": \"%s\", \"runs\": %d, \"passed\": %d, \"passRate\": %.3f, "
                     "\"stars\": [%d, %d, %d, %d], \"meanStars\": %.2f, \"meanScore\": %.1f, "
                     "\"score\": {\"p10\": %.0f, \"p50\": %.0f, \"p90\": %.0f}, \"meanShots\": %.1f, \"maxShots\": %d, "
                     "\"failed\": {",
                     first ? "" : ",", s.level, BotName(s.bot), s.runs, s.passed, s.passRate(), s.stars[0], s.stars[1],
                     s.stars[2], s.stars[3], s.meanStars, s.meanScore, s.p10, s.p50, s.p90, s.meanShots, s.maxShots);
        bool firstReason = true;
        for (size_t f = 1; f < s.failures.size(); ++f) {
            if (!s.failures[f]) continue;
            std::fprintf(to, "%s\"%s\": %d", firstReason ? "" : ", ", FailureName(static_cast<Failure>(f)), s.failures[f]);
            firstReason = false;
        }
        std::fprintf(to, "}}");
        // The comma goes before each object except the first, so no trailing comma is left.
        first = false;
    }
    std::fprintf(to, "\n]\n");
}

}  // namespace sim
