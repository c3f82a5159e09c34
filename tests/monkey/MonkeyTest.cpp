// The monkey's games. Without settings a bounded batch runs (every save a few
// times); the environment chooses others:
//   MONKEY_SEED=S          one game, seed S, every action printed (debugging)
//   MONKEY_GAMES=N         N games, seeds MONKEY_FIRST_SEED (default 1) onwards
//   MONKEY_FRAMES=F        the frames of each game (default 1200: 20 s of play)
//   MONKEY_DRAW=1          draw every frame (slower)
//   MONKEY_IGNORE=a|b      breaks whose description contains a or b are noted
//                          and played through (known faults being fixed)
// A batch ends with one line, "monkey-batch: N games, M broke an invariant",
// which scripts/monkey.sh adds up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/monkey/Monkey.h"

namespace monkey {
namespace {

long EnvNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    return end && *end == '\0' ? n : fallback;
}

class MonkeyTest : public MonkeyFixture {
protected:
    void SetUp() override {
        MonkeyFixture::SetUp();
        draw_ = EnvNumber("MONKEY_DRAW", 0) != 0;
        frames_ = (unsigned long)std::max(1L, EnvNumber("MONKEY_FRAMES", 1200));
        if (const char* list = std::getenv("MONKEY_IGNORE")) {
            std::string all = list;
            for (size_t at = 0; at <= all.size();) {
                const size_t bar = std::min(all.find('|', at), all.size());
                if (bar > at) ignored_.push_back(all.substr(at, bar - at));
                at = bar + 1;
            }
        }
    }
    unsigned long frames_ = 1200;
};

TEST_F(MonkeyTest, RandomGamesBreakNoInvariant) {
    long first = EnvNumber("MONKEY_FIRST_SEED", 1), games = EnvNumber("MONKEY_GAMES", 2 * kSaveCount);
    if (const char* one = std::getenv("MONKEY_SEED"); one && *one) {
        first = EnvNumber("MONKEY_SEED", 1);
        games = 1;
        verbose_ = true;
    }
    int broke = 0;
    for (long i = 0; i < games; ++i) {
        const GameReport r = PlayGame(first + i, int(i + 1), frames_);
        if (verbose_)
            std::printf("monkey: seed %ld (%s): %lu frames, %d levels started, %d shots, %d results, trace %016llx\n",
                        r.seed, SaveName(r.save), r.frame, r.levelsStarted, r.shots, r.results,
                        (unsigned long long)r.traceHash);
        if (r.broke) {
            ++broke;
            ADD_FAILURE() << r.Describe();
            std::fprintf(stderr, "%s", r.Describe().c_str());
        }
    }
    std::printf("monkey-batch: %ld games, %d broke an invariant\n", games, broke);
    std::fflush(stdout);
}

// A failure is only worth its seed if the seed plays the same game again.
TEST_F(MonkeyTest, OneSeedPlaysTheSameGameTwice) {
    for (long seed : {3L, 6L}) {
        const GameReport a = PlayGame(seed, 1, 900);
        const GameReport b = PlayGame(seed, 2, 900);
        EXPECT_EQ(a.traceHash, b.traceHash) << "seed " << seed << ": the replay took other actions or ended elsewhere";
        EXPECT_EQ(a.frame, b.frame) << "seed " << seed;
        EXPECT_EQ(a.invariant, b.invariant) << "seed " << seed;
        EXPECT_GT(a.lastActions.size(), 5u) << "the monkey did next to nothing";
    }
}

}  // namespace
}  // namespace monkey
