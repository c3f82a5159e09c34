#pragma once
// Recording one level's game, or playing one back. The play controller tells
// the session what happens (a level is set up, play starts, a shot is fired,
// the bubbles are swapped, the level ends or is left) whoever caused it: a
// finger, a key, the bot. Playing back, the session fires the recorded events
// at the start of their frames through the same doors a player's input takes.
//
// While a level is recorded or played back, every random choice of the level
// comes from the generator seeded with the replay's seed, and none from the
// clock: that is what makes a replay end on the same board.
#include <functional>
#include <string>

#include "gameplay/LevelReplay.h"

class ReplaySession {
public:
    static ReplaySession* shared();
    // Back to the first-use state (nothing recorded, nothing playing).
    static void Reset();

    // ---- what to do ----
    // Records the first level that is set up from now on into `path`, written
    // when that level ends (passed, failed or left).
    void RecordTo(const std::string& path);
    // Records the next level into memory only (the bot keeps the best game).
    void RecordInMemory();
    // Checks `r` against this game (version, level, level hash); false with a
    // one-line `error` ("NAME: ...") when it cannot be played here.
    bool Check(const replay::Replay& r, const std::string& name, std::string& error) const;
    // Opens the replay's level at once with its start items and plays it back.
    // Needs the launched game; false with `error` when the level cannot open.
    bool StartReplay(const replay::Replay& r, const std::string& name, std::string& error);

    // ---- told by the play controller ----
    // Before the level's first random draw.
    void OnLevelSetUp();
    // The ready-go sign has gone: frames count from here.
    void OnPlayStarted();
    void OnShot(int aimMillidegrees);
    void OnSwap();
    // The game is held (its level clock stops: the pause dialog or the leave
    // question is up), or goes on again.
    void OnLevelHeld(bool held);
    // The curse-relief offer was taken, or declined.
    void OnCurseRelieved();
    void OnCurseDeclined();
    // Prop `id` of the props bar was used (a unit spent, or a lasting prop
    // set working).
    void OnPropUsed(int id);
    // A tap dismissed the lesson screen on show; `tappedProp` is the prop
    // whose button it was on, 0 when it was not on a prop.
    void OnLessonDismissed(int tappedProp);
    // The result dialog has taken the level's result.
    void OnLevelEnded();
    // The game screen is being closed (left, or closed after its result).
    void OnLevelLeft();
    // The start of every frame, before its input and updates: fires what is due.
    void OnFrameStart();
    // The player asked to leave the replay (the back key): the game screen
    // closes at the start of the next frame, once the key has been handled.
    void LeaveSoon() { leaveRequested_ = IsReplaying(); }
    // A level still being recorded ends here, as left (the bot's game is over);
    // a recording armed for a level that never came is dropped.
    void FinishRecordingNow();
    // The game is closing: a level still being recorded is written as left.
    void OnShutdown();

    // ---- state ----
    bool IsRecording() const { return mode_ == Mode::Recording; }
    // A replay is loaded or running; input is the replay's, not the player's.
    bool IsReplaying() const { return mode_ == Mode::ReplayArmed || mode_ == Mode::Replaying; }
    // Frames since play started (0 before).
    long getFrame() const { return frames_; }
    // The recording of the last level recorded (in memory or to a file).
    const replay::Replay& getRecording() const { return recording_; }
    bool HasRecording() const { return recordingDone_; }
    // The recording's file could not be written (said on stderr).
    bool RecordingFailed() const { return recordFailed_; }
    // After a replay: the outcome and whether it went as recorded.
    const replay::Outcome& getReplayOutcome() const { return replayOutcome_; }
    // 0: replayed as recorded; 1: refused, diverged or never ended.
    int getReplayStatus() const { return replayStatus_; }
    // Called once when a replay is over: its status, the outcome line ("" when
    // the replay never got to an end) and, when it did not go as recorded, why.
    using DoneHandler = std::function<void(int status, const std::string& line, const std::string& error)>;
    void setReplayDoneHandler(DoneHandler h) { onReplayDone_ = std::move(h); }

private:
    enum class Mode { Idle, RecordArmed, Recording, ReplayArmed, Replaying, ReplayDone };
    ReplaySession() = default;
    void BeginLevelRandom(uint32_t seed);
    void EndLevelRandom();
    void StartFrameCount();
    void StopFrameCount();
    void FinishRecording(bool left);
    void FinishReplay(int status, const std::string& line, const std::string& error);
    bool FireEvent(const replay::Event& e, std::string& why);
    // Uses prop `id` through its button on the props bar, as a tap does.
    bool UseProp(int id, long frame, std::string& why);

    Mode mode_ = Mode::Idle;
    std::string recordPath_;  // "" in memory
    replay::Replay recording_;
    bool recordingDone_ = false;
    bool recordFailed_ = false;
    replay::Replay playing_;
    std::string playingName_;
    size_t nextEvent_ = 0;
    bool playStarted_ = false;
    bool leaveRequested_ = false;
    bool held_ = false;  // recording: the last hold told
    long frames_ = 0;
    long framesSinceOpen_ = 0;
    // How long a replay may run on after its last event (or before play
    // starts) before it counts as one that never ends: two minutes of play.
    long allowance_ = 60L * 120;
    replay::Outcome replayOutcome_;
    int replayStatus_ = 0;
    DoneHandler onReplayDone_;
};
