#pragma once
// A headless player of the rules: it sets a level up through the play
// controller, aims each shot (the strong bot with the planner, the casual bot
// the way a person would), fires through the controller, steps frames and the
// physics of the fall, and reads the outcome. Every game is seeded from its
// own number alone, so a game plays the same whatever was played before it.
// A game runs to the level's own end: its result dialog records a pass in the
// save the bot was given, as the game does.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/sim/SimRunner.h"

namespace eng {
class Layer;
class HeadlessBackend;
}
class BaseLayer;

// The strong bot plans; the other three are people: the casual player, the
// casual player who swaps with the cat, and the beginner (CasualAim.h).
enum class BotKind : int { Strong = 0, Casual = 1, Swapper = 2, Beginner = 3 };
constexpr int kBotKinds = 4;
const char* BotName(BotKind kind);
// The kind named `name` ("strong", "casual", "swapper", "beginner"); false when none is.
bool BotByName(const std::string& name, BotKind& out);

// Why a game was not won.
enum class Failure : int {
    None = 0,
    TopRow,        // the shots ran out before enough of the top row was cleared
    Score,         // the top row was cleared, the score stayed under one star
    BlastWentOff,  // a blast bubble's countdown ran out
    Curse,         // a curse fell and its relief (a prop) was not taken
    Unpassable,    // the level's pass type can never be met
    ShotCap,       // a level without a shot limit ran past the bot's patience
    NowhereToAim,  // no angle lands on a free cell
    NoCannonBubble,
    Count
};
const char* FailureName(Failure failure);

struct ShotRecord {
    float intended = 0;  // the angle the bot meant, degrees from straight up
    float fired = 0;     // the angle it fired (the casual bot's hand misses)
    bool intendedBank = false;  // the meant path meets a side wall first
    bool firedBank = false;
    int removed = 0;  // bubbles the shot took off the board (bursts and falls)
    bool swappedFirst = false;  // the player swapped with the cat before this shot
};

struct RunResult {
    bool played = false;  // false: the level has no configuration or map
    bool passed = false;
    float score = 0;
    int stars = 0;
    int shotsFired = 0;
    int shotsLeft = 0;
    int swaps = 0;
    Failure failure = Failure::None;
    const char* ended = "";  // why the bot stopped firing
    std::vector<ShotRecord> shots;
};

// The figures of one game as they cross a worker's pipe.
sim::GameOutcome OutcomeOf(const sim::GameTask& task, const RunResult& r);

class BotPlayer {
public:
    BotPlayer() = default;
    // Takes the engine down with the bot (the director, its backend, audio),
    // as the game does on its way out.
    ~BotPlayer();
    BotPlayer(const BotPlayer&) = delete;
    BotPlayer& operator=(const BotPlayer&) = delete;
    // Headless engine, the game's art and configuration from `assetDir`, a
    // scratch save in `saveDir`. False with `error` set when that fails.
    bool Init(const std::string& assetDir, const std::string& saveDir, std::string& error);
    // One game of `level` by `kind`, its random draws all from `gameSeed`.
    RunResult PlayLevel(int level, BotKind kind, uint64_t gameSeed);
    // From now on plays into a copy of the save in `dir` (a worker process's
    // own, so that workers never wait on each other's writes). False with
    // `error` set when the copy cannot be made.
    bool UseSaveCopy(const std::string& dir, std::string& error);
    // From now on plays into a new profile in `dir` (made when missing).
    bool UseNewSave(const std::string& dir, std::string& error);
    // Games start at this moment of the game clock (milliseconds) instead of
    // one drawn from their seed, as a campaign's games follow its clock; -1 undoes it.
    void SetClockBase(int64_t millis) { clockBase_ = millis; }

private:
    void BeginGame(uint64_t gameSeed);
    // Frames until the turn is back with the player (or the level is decided).
    void WaitForTurn(int maxFrames);
    void Settle(int maxFrames);
    void StepFrame();
    // The game screen's step of the fall, run among the frame's timers.
    void StepFall(float dt);

    BaseLayer* gameLayer_ = nullptr;
    eng::Layer* page_ = nullptr;
    eng::Layer* top_ = nullptr;
    eng::Layer* effect_ = nullptr;
    bool falling_ = false;
    int64_t clockStart_ = 0;
    int64_t clockBase_ = -1;
    long frames_ = 0;
    bool engineUp_ = false;
};
