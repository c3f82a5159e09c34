/*
 * Turns the scores of finished games into three star thresholds, puts them into a level file and
 * records them in a markdown table. ProposeStars picks one bot's scores and hands them to
 * StarsFromScores; WriteStarLines carries the result to disk, leaving the text editing to
 * ReplaceStarLines. PlaytestTable then joins the new figures with the rows of an earlier table.
 * Nothing is shared between the calls but the Proposal, whose `current`, `written` and
 * `shotsGiven` the caller fills in before asking for the table.
 */
#include "tools/sim/Calibrate.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace sim {

namespace {

// Floors to a hundred but not below 100: 1,250 gives 1200 and 40 gives 100. The lower bound also
// catches the negative value StarsFromScores passes in when the gap is wider than the second
// star's score.
int RoundDown(float score) { return std::max(100, static_cast<int>(std::floor(score / 100.0f)) * 100); }

}  // namespace

StarPercentiles StarPercentilesFor(int level) {
    // The first gate asks for three stars on every one of levels 1-20: there a
    // three-star game must be the usual one, not one in four.
    if (level <= 20) return {5, 20, 35};
    if (level <= 60) return {10, 50, 80};
    if (level <= 90) return {10, 50, 85};
    return {10, 50, 90};
}

double ThreeStarPercentile(int level) { return StarPercentilesFor(level).star3; }

StarThresholds StarsFromScores(int level, const std::vector<float>& finishedScores) {
    const StarPercentiles p = StarPercentilesFor(level);
    StarThresholds t;
    t.star1 = RoundDown(Percentile(finishedScores, p.star1));
    // Each star is lifted from the rounded star below it, so equal percentiles still give rising
    // thresholds. On level 30, percentiles of 1240, 1260 and 5000 become 1200, 1300 and 5000 here.
    t.star2 = std::max(RoundDown(Percentile(finishedScores, p.star2)), t.star1 + 100);
    t.star3 = std::max(RoundDown(Percentile(finishedScores, p.star3)), t.star2 + 100);
    // The score bar places each star in proportion to its score, the third at
    // the bar's end: thresholds closer than a star's width would draw the stars
    // on top of each other, so the lower ones give way.
    const float gap = kStarGap * static_cast<float>(t.star3);
    // The second star must give way first, because the first is measured from its final value.
    // With 1200, 1300 and 5000 the gap is 700: the second stays at 1300 (the limit is 4300) and
    // the first drops to 600.
    t.star2 = std::min(t.star2, RoundDown(static_cast<float>(t.star3) - gap));
    t.star1 = std::min(t.star1, RoundDown(static_cast<float>(t.star2) - gap));
    return t;
}

// Either pointer may be null, which counts as no finished games. When no proposal is made the
// stars stay at zero, so callers must look at `made` before using them.
Proposal ProposeStars(int level, const LevelStats* casual, const LevelStats* strong) {
    Proposal p;
    p.level = level;
    const LevelStats* from = nullptr;
    if (casual && casual->finishedScores.size() >= kMinFinishedGames) from = casual;
    else if (strong && strong->finishedScores.size() >= kMinFinishedGames) from = strong;
    if (!from) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "too few finished games (casual %zu, strong %zu; %zu needed)",
                      casual ? casual->finishedScores.size() : size_t{0}, strong ? strong->finishedScores.size() : size_t{0},
                      kMinFinishedGames);
        p.note = buf;
        return p;
    }
    p.made = true;
    p.from = BotName(from->bot);
    p.stars = StarsFromScores(level, from->finishedScores);
    return p;
}

// Tests the highest threshold first, so each score earns its best star count; a score under star1
// adds nothing. No scores give 0 instead of a division by zero.
double MeanStars(const std::vector<float>& scores, const StarThresholds& t) {
    if (scores.empty()) return 0;
    double sum = 0;
    for (float s : scores) sum += s >= t.star3 ? 3 : s >= t.star2 ? 2 : s >= t.star1 ? 1 : 0;
    return sum / static_cast<double>(scores.size());
}

// Copies the text line by line into `out` and swaps it in after all the checks, so a failure
// leaves `text` as it was.
bool ReplaceStarLines(std::string& text, int level, const StarThresholds& t, std::string& error) {
    const int values[3] = {t.star1, t.star2, t.star3};
    int seen[3] = {0, 0, 0};
    int levelNamed = 0;
    std::string out;
    out.reserve(text.size() + 16);
    size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // Remembers a missing final newline so that none is added to the last line; `pos` then
        // passes the end of the text and the loop stops.
        const bool lastWithoutNewline = end == std::string::npos;
        if (lastWithoutNewline) end = text.size();
        std::string line = text.substr(pos, end - pos);
        ++lineNo;
        // "Star_N   value": the key, the spaces that align the value, the number.
        size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        int n = 0;
        // A blank must follow the digit, so a key such as Star_10 is not taken for Star_1.
        if (line.compare(i, 5, "Star_") == 0 && i + 5 < line.size() && line[i + 5] >= '1' && line[i + 5] <= '3' &&
            i + 6 < line.size() && (line[i + 6] == ' ' || line[i + 6] == '\t')) {
            n = line[i + 5] - '0';
            size_t v = i + 6;
            while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
            // The value ends at white space or '#', which keeps a trailing comment or carriage
            // return: with 1300 for the second star, "Star_2   800 # x" becomes "Star_2   1300 #
            // x".
            size_t ve = v;
            while (ve < line.size() && !std::isspace(static_cast<unsigned char>(line[ve])) && line[ve] != '#') ++ve;
            if (ve == v) {
                error = "line " + std::to_string(lineNo) + ": Star_" + std::to_string(n) + " has no value";
                return false;
            }
            ++seen[n - 1];
            line = line.substr(0, v) + std::to_string(values[n - 1]) + line.substr(ve);
        } else if (line.compare(i, 6, "level ") == 0) {
            const long named = std::strtol(line.c_str() + i + 6, nullptr, 10);
            // A number that is unreadable or out of range becomes -1 and is reported below like a
            // missing line. If several such lines stand in the text, the last one counts.
            levelNamed = named > 0 && named <= 100000 ? static_cast<int>(named) : -1;
        }
        out += line;
        if (!lastWithoutNewline) out += '\n';
        pos = end + 1;
    }
    if (levelNamed <= 0) {
        error = "no \"level " + std::to_string(level) + "\" line";
        return false;
    }
    if (levelNamed != level) {
        error = "the file is for level " + std::to_string(levelNamed) + ", not " + std::to_string(level);
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        if (seen[k] != 1) {
            error = "Star_" + std::to_string(k + 1) + (seen[k] ? " stands more than once" : " is missing");
            return false;
        }
    }
    text = std::move(out);
    return true;
}

bool WriteStarLines(const std::string& path, int level, const StarThresholds& t, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    // A level file is a few kilobytes; anything much bigger is not one.
    std::error_code ec;
    // When the size cannot be read, file_size returns the largest value and sets `ec`; the second
    // test keeps that from being reported as a huge file.
    if (std::filesystem::file_size(path, ec) > (1u << 20) && !ec) {
        error = path + " is over a megabyte: not a level file";
        return false;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    std::string text = buf.str();
    std::string why;
    if (!ReplaceStarLines(text, level, t, why)) {
        error = path + ": " + why;
        return false;
    }
    const std::string tmp = path + ".new";
    {
        // The block closes the stream before the rename. The flush comes ahead of the test so that
        // a failed write of buffered data is noticed while the level file is still untouched.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            error = "cannot write " + tmp;
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path;
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

std::string PlaytestTable(const std::string& existing, const std::vector<Proposal>& proposals,
                          const std::vector<LevelStats>& stats, BotKind person) {
    auto find = [&stats](int level, BotKind bot) -> const LevelStats* {
        for (const LevelStats& s : stats)
            if (s.level == level && s.bot == bot) return &s;
        return nullptr;
    };
    const std::string who = BotName(person);
    const std::string kHeader = "| level | strong passes | " + who + " passes | " + who +
                                " mean stars | Star_1 | Star_2 | Star_3 | proposed | shots | " + who +
                                " shots fired (mean) |\n"
                                "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    // The old file: its preface up to the table, and its rows by level.
    std::string preface;
    std::map<int, std::string> rows;
    bool inTable = false;
    std::istringstream lines(existing);
    std::string line;
    while (std::getline(lines, line)) {
        // This prefix must match the start of kHeader, or the next run would take the old table
        // for preface and add a second one.
        if (!inTable && line.compare(0, 9, "| level |") == 0) {
            inTable = true;
            continue;
        }
        if (!inTable) {
            preface += line + "\n";
            continue;
        }
        int level = 0;
        // The alignment line has no number after its bar, so it is dropped here and written anew
        // with kHeader.
        if (std::sscanf(line.c_str(), "| %d |", &level) == 1 && level > 0) rows[level] = line + "\n";
    }
    char row[256];
    for (const Proposal& p : proposals) {
        const LevelStats* strong = find(p.level, BotKind::Strong);
        const LevelStats* casual = find(p.level, person);
        auto rate = [](const LevelStats* s) {
            if (!s) return std::string("-");
            char b[32];
            std::snprintf(b, sizeof b, "%.0f%% of %d", 100.0 * s->passRate(), s->runs);
            return std::string(b);
        };
        // The level's own thresholds stay in force until the proposal has been written to its
        // file.
        const StarThresholds& inForce = p.made && p.written ? p.stars : p.current;
        char stars[32] = "-", proposed[48] = "-", fired[16] = "-", given[16] = "unlimited";
        if (p.made) std::snprintf(proposed, sizeof proposed, "%d / %d / %d", p.stars.star1, p.stars.star2, p.stars.star3);
        // Spreads the stars over all runs, so unfinished games count as zero: 8 finished games of
        // 10 with a mean of 2.5 show as 2.00.
        if (casual && casual->runs > 0)
            std::snprintf(stars, sizeof stars, "%.2f",
                          MeanStars(casual->finishedScores, inForce) * static_cast<double>(casual->finishedScores.size()) /
                              casual->runs);
        if (casual) std::snprintf(fired, sizeof fired, "%.1f", casual->meanShots);
        if (p.shotsGiven >= 0) std::snprintf(given, sizeof given, "%d", p.shotsGiven);
        std::snprintf(row, sizeof row, "| %d | %s | %s | %s | %d | %d | %d | %s | %s | %s |\n", p.level,
                      rate(strong).c_str(), rate(casual).c_str(), stars, inForce.star1, inForce.star2, inForce.star3,
                      proposed, given, fired);
        // Replaces an old row of the same level; the map's order sorts old and new rows together.
        rows[p.level] = row;
    }
    std::string out = preface + kHeader;
    for (const auto& [level, text] : rows) out += text;
    return out;
}

}  // namespace sim
