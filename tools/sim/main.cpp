// bubbles-sim --levels 1-120 --runs K --seed S [--json] [--trace] [--assets DIR] [--data-dir DIR]
// Plays each level K times with the bot and prints, per level, the pass rate,
// the mean score and stars, and the shots fired; --trace adds one line per run
// on stderr with why the bot stopped.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "progress/GameClock.h"
#include "tools/sim/BotPlayer.h"

namespace {

void Usage(FILE* to) {
    std::fprintf(to, "usage: bubbles-sim [--levels A-B] [--runs K] [--seed S] [--json] [--trace] [--assets DIR] "
                     "[--data-dir DIR]\n"
                     "  without --levels, every level of the configuration is played\n");
}

bool ParseRange(const char* text, int& from, int& to) {
    if (std::sscanf(text, "%d-%d", &from, &to) == 2) return from >= 1 && to >= from;
    if (std::sscanf(text, "%d", &from) == 1) {
        to = from;
        return from >= 1;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    int from = 1, to = 120, runs = 3;
    long seed = 1;
    bool json = false;
    bool trace = false;
    bool rangeGiven = false;
    std::string dataDir;
    bool savePasses = false;
#ifdef BUBBLES_ASSET_DIR
    std::string assets = BUBBLES_ASSET_DIR;
#else
    std::string assets = "assets";
#endif
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            Usage(stdout);
            return 0;
        } else if (!std::strcmp(argv[i], "--levels") && hasValue) {
            rangeGiven = true;
            if (!ParseRange(argv[++i], from, to)) {
                std::fprintf(stderr, "bubbles-sim: bad level range \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--runs") && hasValue) {
            runs = std::atoi(argv[++i]);
            if (runs < 1) {
                std::fprintf(stderr, "bubbles-sim: --runs needs a positive number\n");
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--seed") && hasValue) {
            char* end = nullptr;
            errno = 0;
            seed = std::strtol(argv[++i], &end, 10);
            if (errno != 0 || end == argv[i] || *end != '\0') {
                std::fprintf(stderr, "bubbles-sim: --seed needs a whole number, not \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--assets") && hasValue) {
            assets = argv[++i];
        } else if (!std::strcmp(argv[i], "--data-dir") && hasValue) {
            // The save the bot plays into is kept here, and passed levels are
            // written to it (the soak test kills the bot and reads it back);
            // a scratch directory otherwise.
            dataDir = argv[++i];
            savePasses = true;
        } else if (!std::strcmp(argv[i], "--json")) {
            json = true;
        } else if (!std::strcmp(argv[i], "--trace")) {
            trace = true;
        } else {
            Usage(stderr);
            return 2;
        }
    }
    if (!assets.empty() && assets.back() != '/') assets += '/';
    // Without its configuration every level would read as absent: say so, not
    // an empty table.
    const std::string config = assets + "kqgame3config.db";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(config, ec) || std::filesystem::file_size(config, ec) == 0) {
        std::fprintf(stderr, "bubbles-sim: no configuration database at %s (use --assets DIR)\n", config.c_str());
        return 1;
    }
    char dir[] = "/tmp/bubbles-sim-XXXXXX";
    if (dataDir.empty()) {
        if (!mkdtemp(dir)) {
            std::fprintf(stderr, "bubbles-sim: cannot make a scratch directory\n");
            return 1;
        }
        dataDir = dir;
    }
    if (dataDir.back() != '/') dataDir += '/';
    BotPlayer bot;
    std::string error;
    if (!bot.Init(assets, dataDir, error)) {
        std::fprintf(stderr, "bubbles-sim: %s\n", error.c_str());
        return 1;
    }
    bot.setSavePasses(savePasses);
    // The level start draws from a generator seeded by the game clock: a clock
    // set from the seed, moved on one second per run, fixes the whole session.
    GameClock::SetForTest(static_cast<int64_t>(seed) * 1000003);
    srand48(seed);
    if (json) std::printf("[");
    else std::printf("level  runs  passed  mean score  mean stars  shots fired\n");
    bool firstRow = true;
    std::vector<int> absent;
    for (int level = from; level <= to; ++level) {
        int played = 0, passed = 0, shots = 0, stars = 0;
        double score = 0;
        for (int r = 0; r < runs; ++r) {
            GameClock::AdvanceForTest(1000);
            RunResult res = bot.PlayLevel(level);
            if (!res.played) break;
            if (trace)
                std::fprintf(stderr, "level %d run %d: %s score %.0f stars %d fired %d left %d (%s)\n", level, r + 1,
                             res.passed ? "passed" : "failed", res.score, res.stars, res.shotsFired, res.shotsLeft,
                             res.ended);
            ++played;
            passed += res.passed;
            score += res.score;
            stars += res.stars;
            shots += res.shotsFired;
        }
        if (!played) {
            // The default range ends with the configuration's last level.
            if (!rangeGiven) break;
            absent.push_back(level);
            continue;
        }
        const double n = played;
        if (json) {
            std::printf("%s\n  {\"level\": %d, \"runs\": %d, \"passRate\": %.3f, \"meanScore\": %.1f, \"meanStars\": %.2f, "
                        "\"meanShots\": %.1f}",
                        firstRow ? "" : ",", level, played, passed / n, score / n, stars / n, shots / n);
        } else {
            std::printf("%5d  %4d  %5.0f%%  %10.0f  %10.2f  %11.1f\n", level, played, 100.0 * passed / n, score / n,
                        stars / n, shots / n);
        }
        firstRow = false;
        std::fflush(stdout);
    }
    if (json) std::printf("\n]\n");
    if (firstRow) {
        if (from == to) std::fprintf(stderr, "bubbles-sim: level %d does not exist in %s\n", from, config.c_str());
        else std::fprintf(stderr, "bubbles-sim: levels %d-%d do not exist in %s\n", from, to, config.c_str());
        return 1;
    }
    if (!absent.empty()) {
        std::fprintf(stderr, "bubbles-sim: %zu asked-for levels do not exist in %s (the first is level %d)\n",
                     absent.size(), config.c_str(), absent.front());
        return 1;
    }
    return 0;
}
