#pragma once
// The life cycle of the level on the game screen: the one phase the level is
// in, what each phase lets the player do, and the moves between phases. Every
// input of a level (touches, keys and the pad, the props bar, the cat, the
// back key) asks it first; the turn lock `IsCouldClick` of GameControl reads
// it while a level is on screen.
//
// Phases, in the order a level goes through them:
//   Left       no level on screen.
//   Opening    the screen is built, the board scrolls into view (a board
//              taller than the view shows its top row first) and the cannon
//              loads; the pre-level notice comes once the cannon is loaded,
//              after at least 1 s of this phase without a dialog up (a
//              dialog opened now holds it back).
//   Notice     the notice shows the level's goal (its own taps skip it).
//   ReadyGo    the ready and go signs; at their end play starts.
//   Aiming     a turn is open: aim, fire, swap, every prop.
//   InFlight   a shot flies along its path.
//   Resolving  the shot has landed: bursts, falls, the board scrolls and the
//              next bubble hops into the cannon (then Aiming again).
//   Looking    the telescope's look over the board (then Aiming again).
//   Swapping   the cat swaps the cannon and waiting bubbles (then Aiming).
//   Decided    the end is reached: bonus shots, the cat's verdict.
//   Result     the result dialog is up.
// Two layers lie over these and keep the phase under them: a lesson on screen
// (Lesson: the lesson decides which touch goes on to play) and a dialog over
// the level (Asking: pause, leave?, help, buying, a notice; the dialog takes
// every touch and key).
//
// Moves: Left -> Opening -> Notice -> ReadyGo -> Aiming; Aiming -> InFlight ->
// Resolving -> Aiming; Aiming -> Looking | Swapping -> Aiming; any phase of a
// level -> Decided (a fall, the clock, a blast) -> Result; every phase -> Left.
// Anything else is refused and logged.
//
// What each phase accepts:
//   phase                     aim fire swap cannon-prop telescope other-prop pause back "?"
//   Opening                    -   -    -       -          -          -        x    x    x
//   Notice, ReadyGo            -   -    -       -          -          -        -    -    -
//   Aiming                     x   x    x       x          x          x        x    x    x
//   InFlight, Resolving        -   -    -       -          -          x        x    x    x
//   Looking, Swapping          -   -    -       -          -          -        x    x    x
//   Decided, Result, Left      -   -    -       -          -          -        -    -    -
// Going to the background is accepted in every phase and changes none.
class LevelLifeCycle {
public:
    enum class Phase { Left, Opening, Notice, ReadyGo, Aiming, InFlight, Resolving, Looking, Swapping, Decided, Result, Lesson, Asking };
    enum class Input { Aim, Fire, Swap, CannonProp, Telescope, OtherProp, Pause, Back, Help, Background };

    static LevelLifeCycle* shared();
    // Tests: back to the first-use state.
    static void ResetForTest();

    // ---- read-only: what a test may look at after any frame ----
    // The phase now, the lesson and dialog layers included.
    Phase phase() const;
    // The phase under a lesson or a dialog.
    Phase basePhase() const { return phase_; }
    static const char* PhaseName(Phase p);
    const char* phaseName() const { return PhaseName(phase()); }
    // Whether `input` does anything now.
    bool Accepts(Input input) const;
    // A level is on screen (any phase but Left).
    bool Active() const { return phase_ != Phase::Left; }
    // A turn is open: the cannon may be aimed and fired.
    bool TurnOpen() const { return phase_ == Phase::Aiming; }
    // Play has begun (the notice has gone); false before, and after leaving.
    bool PlayStarted() const { return playStarted_; }
    // The input to accept for a tap on prop `id` of the bar.
    static Input PropInput(int id);

    // ---- the moves, told by the code where they happen ----
    // The game screen opened a level.
    void Open();
    // The game screen's frame: counts the wait before the pre-level notice;
    // true on the frame the notice is due.
    bool Tick(float dt);
    void NoticeShown();
    void ReadyGoShown();
    void PlayBegan();
    void ShotFired();
    void ShotLanded();
    void LookStarted();
    void SwapStarted();
    // GameControl's turn lock was opened or closed.
    void TurnOpened();
    void TurnClosed();
    void LevelDecided();
    void ResultShown();
    // The level was left; nothing of it goes on.
    void Leave();

private:
    LevelLifeCycle() = default;
    bool MoveTo(Phase to);
    bool DialogUp() const;
    Phase phase_ = Phase::Left;
    float openingWait_ = 0;
    bool noticeDue_ = false;
    bool playStarted_ = false;
};
