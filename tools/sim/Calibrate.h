#pragma once
// Star thresholds from play. The casual player's games that met the level's
// goal (passed, or short of one star only) set the three scores: one star at
// what nine in ten such games reach, two stars at the median, three stars at a
// good game -- the 80th percentile for levels 21-60, rising to the 90th by the
// last levels. Levels 1-20 lie before a gate that asks for three stars on each:
// there one star is at the 5th percentile, two at the 20th, three at the 35th. Each is rounded down to a hundred and kept a hundred above the
// star below it, and the two lower ones at least kStarGap of the third below
// the star above, so the bar's stars stand apart.
#include <string>
#include <vector>

#include "tools/sim/Report.h"

namespace sim {

struct StarThresholds {
    int star1 = 0, star2 = 0, star3 = 0;
};

// The percentiles of finished games' scores that earn one, two and three stars on `level`.
struct StarPercentiles {
    double star1 = 10, star2 = 50, star3 = 75;
};
StarPercentiles StarPercentilesFor(int level);
double ThreeStarPercentile(int level);

// The least distance between two stars' thresholds, as a share of the third's:
// on the 220-pixel bar, 31 pixels, a star's width.
constexpr float kStarGap = 0.14f;

// At least this many finished games are needed before a proposal is made.
constexpr size_t kMinFinishedGames = 5;

struct Proposal {
    int level = 0;
    bool made = false;  // false: too few finished games (the reason in `note`)
    StarThresholds stars;
    const char* from = "";  // which bot's games it was made from
    std::string note;
    int shotsGiven = 0;  // the level's shots (-2: unlimited), for the table
    StarThresholds current;  // what the level holds now
    bool written = false;    // the proposal was written into the level file
};

// From the casual bot's finished games; when it finished too few, the strong
// bot's (a level the casual player rarely finishes still needs thresholds).
Proposal ProposeStars(int level, const LevelStats* casual, const LevelStats* strong);
// Thresholds from one set of scores (at least one).
StarThresholds StarsFromScores(int level, const std::vector<float>& finishedScores);

// Mean stars `scores` would earn against `t`.
double MeanStars(const std::vector<float>& scores, const StarThresholds& t);

// Rewrites the values of the Star_1, Star_2 and Star_3 lines of the level file
// `text` (every other byte kept). False with `error` when a line is missing or
// stands twice, or the file names another level.
bool ReplaceStarLines(std::string& text, int level, const StarThresholds& t, std::string& error);
// ReplaceStarLines on the file at `path`, written through a temporary file.
bool WriteStarLines(const std::string& path, int level, const StarThresholds& t, std::string& error);

// The play-test table (markdown): per level, each bot's pass rate, the
// thresholds in force (the proposal once written, else the level's own) and
// the casual bot's mean stars against them, the proposal, and the shots.
// `existing` is the table's file as it stands (empty for none): its text
// before the table is kept, and so are the rows of levels not played now, so
// designers of different levels fill one table. Rows run by level.
// `person` is the player whose games set the thresholds (its name heads its columns).
std::string PlaytestTable(const std::string& existing, const std::vector<Proposal>& proposals,
                          const std::vector<LevelStats>& stats, BotKind person = BotKind::Casual);

}  // namespace sim
