// How fast the bots play.
//   - BM_Game/strong, BM_Game/casual: one whole game per iteration on one
//     core, levels 1-10 in turn; "games/s" is the throughput per core.
//   - BM_Sweep: every level of the configuration x 50 runs x both bots on all
//     cores through the worker processes, once; "seconds" is the sweep's wall
//     time and "seconds_per_120_levels" scales it to the full game while
//     fewer levels are shipped.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/ConfigDao.h"
#include "tools/sim/BotPlayer.h"
#include "tools/sim/BotRandom.h"
#include "tools/sim/SimRunner.h"

namespace {

// Both benchmarks share one bot, built on the first call and kept until the process ends. A null
// return means the temporary directory or Init failed; since nothing is kept then, the next call
// tries again with a new directory.
BotPlayer* Bot() {
    static std::unique_ptr<BotPlayer> bot;
    if (!bot) {
        char dir[] = "/tmp/bench-sim-XXXXXX";
        if (!mkdtemp(dir)) return nullptr;
        bot = std::make_unique<BotPlayer>();
        std::string error;
        if (!bot->Init(std::string(BUBBLES_BENCH_ASSET_DIR) + "/", std::string(dir) + "/", error)) {
            std::fprintf(stderr, "bench_sim: %s\n", error.c_str());
            bot.reset();
        }
    }
    return bot.get();
}

// Counts up from level 1 and stops at the first level with no data or an empty board, so a gap
// hides every level after it.
std::vector<int> Levels() {
    std::vector<int> levels;
    for (int level = 1; level <= 120; ++level) {
        LevelDataPtr data = ConfigDao::sharedConfigDao()->QueryBoardLevelData(level);
        if (!data || data->getBubbleAtArray().empty()) break;
        levels.push_back(level);
    }
    return levels;
}

void BM_Game(benchmark::State& state) {
    BotPlayer* bot = Bot();
    if (!bot) {
        state.SkipWithError("the bot cannot start");
        return;
    }
    const auto kind = static_cast<BotKind>(state.range(0));
    state.SetLabel(BotName(kind));
    int level = 0, run = 0, shots = 0;
    for (auto _ : state) {
        // From 0 this gives 1, and 10 wraps back to 1. The run number rises at each level 1, so
        // the 11th game is level 1 of run 2 and gets a new seed.
        level = level % 10 + 1;
        if (level == 1) ++run;
        const RunResult r = bot->PlayLevel(level, kind, sim::GameSeed(1, level, run));
        shots += r.shotsFired;
        benchmark::DoNotOptimize(r.score);
    }
    // kIsRate divides the count by the measured time, which is CPU time here because UseRealTime
    // is not set.
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["shots/game"] = static_cast<double>(shots) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Game)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_Sweep(benchmark::State& state) {
    BotPlayer* bot = Bot();
    if (!bot) {
        state.SkipWithError("the bot cannot start");
        return;
    }
    const std::vector<int> levels = Levels();
    std::vector<sim::GameTask> tasks;
    // Two bots times 50 runs make 100 games a level, so 120 levels give 12000 tasks.
    for (int level : levels)
        for (int kind : {0, 1})
            for (int run = 1; run <= 50; ++run) tasks.push_back(sim::GameTask{level, kind, run});
    // The seed leaves out the bot kind, so both bots get the same seed for a given level and run.
    const sim::PlayGame play = [bot](const sim::GameTask& t) {
        const RunResult r = bot->PlayLevel(t.level, static_cast<BotKind>(t.bot), sim::GameSeed(1, t.level, t.run));
        sim::GameOutcome g;
        g.played = r.played;
        g.score = r.score;
        return g;
    };
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<sim::GameOutcome> out;
        std::string error;
        // sysconf returns -1 when it cannot tell the core count; one worker is used then.
        if (!sim::RunGames(tasks, static_cast<int>(cores > 0 ? cores : 1), play, out, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["levels"] = static_cast<double>(levels.size());
    state.counters["games"] = static_cast<double>(tasks.size());
    state.counters["workers"] = static_cast<double>(cores);
    state.counters["seconds"] = seconds;
    // Linear scaling: 30 levels in 15 seconds report 60. An empty list reports 0 instead of
    // dividing by zero.
    state.counters["seconds_per_120_levels"] = levels.empty() ? 0 : seconds * 120.0 / static_cast<double>(levels.size());
}
// Real time is needed because the games run in worker processes, whose CPU time this process's own
// clock would miss.
BENCHMARK(BM_Sweep)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
