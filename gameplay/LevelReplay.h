#pragma once
// A replay: one level's game as the few facts that decide it, in a small text
// file a person can read. Replaying the facts through the play controller
// gives the same board, score and stars, because every random choice of a
// level comes from one generator seeded at the level's set-up.
//
//     bubbles-replay 2                  the format, and its revision
//     version 1.0.0                     the game that recorded it
//     level 12
//     level-hash 5d41...(64 hex)        the level as the game read it
//     seed 184467                       the level's random generator
//     start-items 101 103               the start items in play, or "none"
//     events 3                          how many event lines follow
//     shot 245 -12.345                  fired at frame 245, aimed 12.345 degrees left
//     swap 301                          swapped with the cat's bubble
//     pause 480                         the game held (the pause dialog or the leave question up)
//     resume 500                        ... and going on again
//     relieve 520                       the curse-relief offer taken
//     decline 610                       the offer declined (the level is lost; only ever last)
//     prop 640 6                        prop 6 of the props bar used (4 to 13)
//     lesson 650 0                      a lesson's screen dismissed by a tap off the props
//     lesson 660 9                      ... by a tap on prop 9's button
//     leave 700                         left the level (only ever last)
//     result 1820 2 passed 0f3a...(16)  score, stars, passed|failed, board hash
//
// Frames count the game's fixed 1/60 s steps from the moment play starts (the
// ready-go sign has gone and the cannon may fire); an event happens at the
// start of its frame, before the frame's updates, as a touch would. The aim
// is in thousandths of a degree from straight up, right positive, within the
// cannon's 70 degree cone. A prop is recorded when it is really used (not
// when refused, nor when its tap opens the diamond offer), and a lesson
// screen when a tap dismisses it; neither closes a turn, so they may share a
// frame with the events around them. A prop a lesson uses by itself as it
// goes away is not recorded: replaying the dismissal uses it again.
// `#` starts a comment line; blank lines are skipped.
// The result line is what the recording game saw when the level ended; a
// replay that ends differently says so.
#include <cstdint>
#include <string>
#include <vector>

namespace replay {

// 2: props and lessons.
constexpr int kFormatRevision = 2;
// No level takes this many: an unlimited level is a few hundred shots.
constexpr size_t kMaxEvents = 20000;
// A day of play at 60 frames a second.
constexpr long kMaxFrame = 60L * 60 * 60 * 24;
// The longest a player sits between two moves (or before the first): a
// quarter of an hour. A replay idling longer would keep a headless run busy
// for no game anyone played.
constexpr long kMaxIdleFrames = 60L * 60 * 15;
constexpr int kMaxAimMillidegrees = 70000;
// The largest file the reader opens; a full one is far below this.
constexpr size_t kMaxFileBytes = 1 << 20;
// The props bar's props.
constexpr int kFirstProp = 4, kLastProp = 13;

struct Event {
    enum class Kind { Shot, Swap, Pause, Resume, Relieve, Decline, Leave, Prop, Lesson };
    Kind kind = Kind::Shot;
    long frame = 0;
    int aimMillidegrees = 0;  // shots only
    // Props: the prop used. Lessons: the prop whose button the dismissing
    // tap was on, 0 when it was not on a prop.
    int prop = 0;
};

struct Outcome {
    long score = 0;
    int stars = 0;
    bool passed = false;
    std::string boardHash;  // 16 hex digits
    bool operator==(const Outcome& o) const {
        return score == o.score && stars == o.stars && passed == o.passed && boardHash == o.boardHash;
    }
    bool operator!=(const Outcome& o) const { return !(*this == o); }
};

struct Replay {
    std::string version;
    int level = 0;
    std::string levelHash;  // 64 hex digits
    uint32_t seed = 0;
    bool startItems[4] = {false, false, false, false};  // items 101 to 104
    std::vector<Event> events;
    bool hasOutcome = false;
    Outcome outcome;
};

// The file's text.
std::string Format(const Replay& r);
// Reads a replay from `text`; false with `error` as "NAME:LINE: what is wrong"
// (NAME being `name`) when anything is missing, damaged or out of range.
bool Parse(const std::string& text, const std::string& name, Replay& out, std::string& error);

// A path --record may write: one that does not exist yet or a regular file.
bool CheckRecordPath(const std::string& path, std::string& error);
// Reads the file at `path` (at most kMaxFileBytes); false with a one-line error.
bool Load(const std::string& path, Replay& out, std::string& error);
// Writes the file whole or not at all: a failed write leaves what was at
// `path` before untouched and no stray file beside it.
bool Save(const std::string& path, const Replay& r, std::string& error);

// "70.000", "-12.345": the aim as the file writes it.
std::string AimText(int millidegrees);

// SHA-256 (hex) of the level's configuration row and map rows in the
// configuration database; "" when the level has neither.
std::string LevelHash(int level);
// 16 hex digits over what is on the board: every cell's key, kind, colour and state.
std::string BoardHash();
// The level as it stands now: score (rounded), stars, passed and board hash.
Outcome CurrentOutcome();
// "score 1820 stars 2 passed yes board 0f3a..."
std::string OutcomeText(const Outcome& o);

}  // namespace replay
