#pragma once
// Plays a list of games on worker processes. The game is built of singletons
// and runs on one thread, so a worker is a fork() of a process that has loaded
// everything once; each worker plays one game at a time as the parent hands it
// out and sends back a fixed-size outcome through a pipe. Outcomes come back
// in the order of the list whatever the number of workers.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sim {

struct GameTask {
    int level = 0;
    int bot = 0;  // BotKind
    int run = 0;  // 1-based
};

// What crosses the pipe: plain numbers only.
struct GameOutcome {
    int32_t level = 0, bot = 0, run = 0;
    int32_t played = 0, passed = 0, stars = 0;
    int32_t shotsFired = 0, shotsLeft = 0;
    int32_t failure = 0;  // Failure
    float score = 0;
    int32_t replayed = 0;  // its replay was written (--replays)
};

using PlayGame = std::function<GameOutcome(const GameTask&)>;

// Run in each worker before its first game and after its last (with the
// worker's number from 0); not run when the games are played in this process.
struct WorkerHooks {
    std::function<void(int)> start, end;
};

// Plays every task with `play` on `jobs` workers (1: in this process, no
// fork). False with `error` set when a worker could not be started or
// stopped before its game was done (it crashed or was killed).
bool RunGames(const std::vector<GameTask>& tasks, int jobs, const PlayGame& play, std::vector<GameOutcome>& out,
              std::string& error, const WorkerHooks& hooks = {});

}  // namespace sim
