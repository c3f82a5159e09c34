#pragma once
// Timed input for headless runs, one event per line:
//
//   # a comment; blank lines are ignored
//   <frame> down <x> <y>      finger (or mouse button) goes down
//   <frame> move <x> <y>      the finger moves while down
//   <frame> up <x> <y>        the finger lifts
//   <frame> back              the back key (Escape on the desktop)
//   <frame> background        the application goes to the background
//   <frame> foreground        ... and comes back
//   <frame> quit              ends the run after the previous frame
//   tap <frame> <x> <y>       down at <frame>, up at <frame>+1, same point
//   drag <frame> <x0> <y0> <x1> <y1> <frames>
//                             down at (x0,y0) on <frame>, one move per frame
//                             in a straight line, up at (x1,y1) on
//                             <frame>+<frames>
//
// <frame> counts from 0, the first frame of the run; an event is delivered
// at the start of its frame, before timers and actions run, in file order
// within a frame. Points are in design coordinates of a 640 x 960 screen with
// y measured from the BOTTOM edge (the engine's convention: (320, 100) is
// near the bottom middle); on a surface of another size they are scaled by
// width/640 and height/960. There is one finger: a down while it is down, or
// a move or up while it is not, is an error. An error reports
// "file:line: what is wrong" and the run does not start.
#include <string>
#include <vector>

#include "engine/Types.h"

namespace eng {

struct InputEvent {
    enum class Kind { Down, Move, Up, Back, Background, Foreground, Quit };
    unsigned long frame = 0;
    Kind kind = Kind::Down;
    Vec2 point;    // design coordinates (touch events only)
    int line = 0;  // where it came from, for messages
};

class InputScript {
public:
    // Parses script text; on error returns false and sets `error` to
    // "<name>:<line>: <reason>". Events end up ordered by frame (stable).
    bool parse(const std::string& text, const std::string& name, std::string& error);
    // Reads and parses a file.
    bool load(const std::string& path, std::string& error);
    const std::vector<InputEvent>& events() const { return events_; }

private:
    std::vector<InputEvent> events_;
};

}  // namespace eng
