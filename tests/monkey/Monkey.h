#pragma once
// A seeded random player (the "monkey") for the whole game: it launches the
// game on a prepared save and plays a bounded number of frames through the
// real touch dispatcher and key input, checking after every frame what a
// player or the save would feel (the list is at the top of Monkey.cpp).
//
// The same seed plays the same game: the game's own random draws and the
// monkey's choices both come from it, and the game clock moves 1/60 s a frame.
#include <cstdint>
#include <deque>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/play/PlayFixture.h"

class CCBaseDialog;

namespace monkey {

// The saves a game starts from; a seed picks one (seed % kSaveCount).
enum class SaveKind { NewProfile, DeepInTheGame, NoLivesNoDiamonds, AtAGate, PastLevelHundred };
constexpr int kSaveCount = 5;
const char* SaveName(SaveKind kind);

struct GameReport {
    long seed = 0;
    int game = 0;               // its number in the run
    SaveKind save = SaveKind::NewProfile;
    bool broke = false;
    unsigned long frame = 0;    // the frame it broke on (or the frames played)
    std::string invariant;      // what broke
    std::vector<std::string> lastActions;  // the last ~20, oldest first
    // What a replay must reproduce: every action with its frame, and the state
    // after the last frame.
    uint64_t traceHash = 0;
    int levelsStarted = 0, shots = 0, results = 0;

    // The lines printed for a broken game: seed, game, frame, invariant, actions.
    std::string Describe() const;
};

class MonkeyFixture : public play::PlayFixture {
protected:
    bool WithStartScreen() const override { return true; }
    void TearDown() override;

    // Plays one game from a fresh data directory; `frames` is its budget.
    GameReport PlayGame(long seed, int gameNumber, unsigned long frames);

    // Prints every action as it happens (one game being debugged).
    bool verbose_ = false;
    // Draws every frame (slower; a sanitizer then sees the drawing code too).
    bool draw_ = false;
    // Breaks whose description contains one of these are noted and played through.
    std::vector<std::string> ignored_;

private:
    struct Dialogs {
        std::set<const CCBaseDialog*> shown;  // dialogs in the scene, the game screen left out
        int gameScreens = 0;
    };

    // ---- the game ----
    void PrepareSave(SaveKind kind, bool variant);
    void Step();  // one frame, the clock moved with it
    // The game launched (again) on the save it left, the clock reading `clockMillis`.
    void Relaunch(long long clockMillis);

    // ---- the player ----
    void MaybeAct();
    bool Dangerous() const;
    void Act();
    void Note(const std::string& what);
    void TapAt(float x, float y, const std::string& what);
    void DragFromTo(const eng::Vec2& from, const eng::Vec2& to, unsigned long frames, const std::string& what);
    void PressKey(int which);
    void PressBack();
    void Shot();
    bool TapKnownButton();
    bool LevelOnTop() const;  // the game screen is up and no dialog covers it

    // ---- what must hold ----
    Dialogs SnapshotDialogs() const;
    std::string Check();
    std::string CheckKeyPress(const Dialogs& before, bool screenBefore, const std::string& key);
    std::string CheckSave();
    // The level's state in one line, for a report.
    std::string StateLine() const;

    std::mt19937_64 rng_;
    double Uniform() { return std::uniform_real_distribution<double>(0, 1)(rng_); }
    int Below(int n) { return int(rng_() % uint64_t(n)); }

    std::deque<std::string> recent_;
    std::string broken_;           // the first invariant broken this game
    std::set<std::string> ignoredSeen_;
    uint64_t trace_ = 0;
    unsigned long frame_ = 0;      // frames of this game
    unsigned long fingerFreeAt_ = 0;
    unsigned long nextActAt_ = 0;
    long foregroundAt_ = -1;       // in the background until this frame
    long long clockMillis_ = 0;
    unsigned long lastShotFrame_ = 0, lastButtonFrame_ = 0, screenShownFrame_ = 0;
    int backgroundCount_ = 0;
    int shotsTotal_ = 0, levelsStarted_ = 0, resultsTotal_ = 0;

    // The level session on the game screen: from the screen coming up (or a
    // level starting afresh on it) to its leaving.
    bool screenUp_ = false;
    bool sessionStarted_ = false;  // the level started in this session
    bool noticeSeen_ = false, noticeGone_ = false, noticeWasUp_ = false;
    int noticesShown_ = 0;
    bool resultUp_ = false;
    int resultsShown_ = 0;
    int lastShotsFired_ = 0;
    bool lastCovered_ = false;  // a dialog covered the game screen at the last check
    // Lives, coins and diamonds as last seen, and the frame a reward or a
    // purchase was last on screen.
    bool haveWallet_ = false;
    int lives_ = 0;
    float coins_ = 0, diamonds_ = 0;
    unsigned long rewardShownFrame_ = 0;
    bool rewardEverShown_ = false;
    unsigned long shopShownFrame_ = 0;  // the start or the buy dialog
    bool shopEverShown_ = false;
    int frontier_ = 0;
};

}  // namespace monkey
