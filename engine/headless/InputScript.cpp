/*
 * Turns script text into a list of input events ordered by frame, or into one message naming the
 * line at fault. load reads a file and hands its text to parse, which works in three stages: words
 * of each line become events, the events are sorted by frame, and the sorted list is walked to
 * check the finger's state. Events gather in a local vector that replaces the member only after
 * the last check, so a failed parse leaves the object with none.
 */
#include "engine/headless/InputScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace eng {
namespace {

// A script is written by hand or recorded: no run is longer than this many
// frames (about 19 days at 60 a second), no drag longer than ten minutes, and
// no point further from the screen than this. Beyond them it is a typo or an
// attack, and it must not turn into gigabytes of events or an infinite aim.
constexpr unsigned long kMaxFrame = 100000000ul;
constexpr unsigned long kMaxDragFrames = 36000ul;
constexpr double kMaxCoordinate = 100000.0;
constexpr size_t kMaxEvents = 1000000;
// Spells out kMaxCoordinate for the messages, so the two must change together.
const char* const kCoordinateRange = " from -100000 to 100000";

// Only digits get through to strtoul, which would itself accept "-1" and wrap it round to a huge
// value. errno catches numbers too long for the type, and the limit is inclusive. A false result
// may still have overwritten out.
bool ParseFrame(const std::string& s, unsigned long& out, unsigned long limit = kMaxFrame) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    out = std::strtoul(s.c_str(), nullptr, 10);
    return errno == 0 && out <= limit;
}

// The end pointer must reach the terminator, so "12px" fails instead of reading as 12. Empty text
// needs its own test, because strtod would stop at once on that same terminator. isfinite refuses
// "nan" and "inf", which strtod accepts, and the range is tested before narrowing to float.
bool ParseNumber(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || std::fabs(v) > kMaxCoordinate) return false;
    out = static_cast<float>(v);
    return true;
}

// Splits on any run of whitespace, which also drops the carriage return that a CRLF file leaves at
// the end of each line.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

const char* KindName(InputEvent::Kind k) {
    switch (k) {
        case InputEvent::Kind::Down: return "down";
        case InputEvent::Kind::Move: return "move";
        case InputEvent::Kind::Up: return "up";
        case InputEvent::Kind::Back: return "back";
        case InputEvent::Kind::Background: return "background";
        case InputEvent::Kind::Foreground: return "foreground";
        case InputEvent::Kind::Quit: return "quit";
    }
    return "?";
}

}  // namespace

bool InputScript::parse(const std::string& text, const std::string& name, std::string& error) {
    events_.clear();
    std::vector<InputEvent> events;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Returns false so that callers can write "return fail(...)". It reads lineNo by reference at
    // the time of the call, which lets the finger check further down point it back at an event's
    // source line.
    auto fail = [&](const std::string& why) {
        error = name + ":" + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        const size_t hash = raw.find('#');
        const std::vector<std::string> w = Words(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (w.empty()) continue;

        if (w[0] == "tap" || w[0] == "drag") {
            const bool drag = w[0] == "drag";
            // The counts include the keyword itself.
            const size_t want = drag ? 7 : 4;
            if (w.size() != want)
                return fail(drag ? "drag needs <frame> <x0> <y0> <x1> <y1> <frames>" : "tap needs <frame> <x> <y>");
            unsigned long frame = 0;
            if (!ParseFrame(w[1], frame))
                return fail("'" + w[1] + "' is not a frame number from 0 to " + std::to_string(kMaxFrame));
            float v[4] = {0, 0, 0, 0};
            for (size_t i = 0; i < (drag ? 4u : 2u); ++i)
                if (!ParseNumber(w[2 + i], v[i]))
                    return fail("'" + w[2 + i] + "' is not a number" + kCoordinateRange);
            if (!drag) {
                events.push_back({frame, InputEvent::Kind::Down, Vec2(v[0], v[1]), lineNo});
                events.push_back({frame + 1, InputEvent::Kind::Up, Vec2(v[0], v[1]), lineNo});
                continue;
            }
            unsigned long steps = 0;
            if (!ParseFrame(w[6], steps, kMaxDragFrames) || steps == 0)
                return fail("drag needs a frame count from 1 to " + std::to_string(kMaxDragFrames) + ", not '" +
                            w[6] + "'");
            // A drag makes one down, as many moves as it has frames, and one up, hence steps + 2.
            // Testing before the first push keeps a refused drag from growing the vector.
            if (events.size() + steps + 2 > kMaxEvents)
                return fail("more than " + std::to_string(kMaxEvents) + " events in one script");
            const Vec2 from(v[0], v[1]), to(v[2], v[3]);
            events.push_back({frame, InputEvent::Kind::Down, from, lineNo});
            // With x going from 100 to 200 in 4 frames from frame 10, this gives 125, 150 and 175
            // at frames 11, 12 and 13; the move after the loop reaches 200 at frame 14.
            for (unsigned long i = 1; i < steps; ++i)
                events.push_back({frame + i, InputEvent::Kind::Move, from + (to - from) * (float(i) / float(steps)), lineNo});
            // The end point is used as given, free of rounding, and the move is pushed before the
            // up because a move after it would be refused.
            events.push_back({frame + steps, InputEvent::Kind::Move, to, lineNo});
            events.push_back({frame + steps, InputEvent::Kind::Up, to, lineNo});
            continue;
        }

        unsigned long frame = 0;
        if (!ParseFrame(w[0], frame))
            return fail("expected a frame number from 0 to " + std::to_string(kMaxFrame) + ", 'tap' or 'drag', not '" +
                        w[0] + "'");
        if (events.size() >= kMaxEvents) return fail("more than " + std::to_string(kMaxEvents) + " events in one script");
        if (w.size() < 2) return fail("missing event after the frame number");
        const std::string& what = w[1];
        InputEvent e;
        e.frame = frame;
        e.line = lineNo;
        if (what == "down" || what == "move" || what == "up") {
            e.kind = what == "down" ? InputEvent::Kind::Down : what == "move" ? InputEvent::Kind::Move : InputEvent::Kind::Up;
            if (w.size() != 4) return fail(what + " needs <x> <y>");
            if (!ParseNumber(w[2], e.point.x)) return fail("'" + w[2] + "' is not a number" + kCoordinateRange);
            if (!ParseNumber(w[3], e.point.y)) return fail("'" + w[3] + "' is not a number" + kCoordinateRange);
        } else if (what == "back" || what == "background" || what == "foreground" || what == "quit") {
            e.kind = what == "back" ? InputEvent::Kind::Back
                     : what == "background" ? InputEvent::Kind::Background
                     : what == "foreground" ? InputEvent::Kind::Foreground
                                            : InputEvent::Kind::Quit;
            if (w.size() != 2) return fail(what + " takes no arguments");
        } else {
            return fail("unknown event '" + what + "'");
        }
        events.push_back(e);
    }

    // Lines may stand in any frame order. Stability matters when events share a frame: a tap at 5
    // followed by a tap at 6 puts an up and then a down on frame 6, and swapping those two would
    // make the script fail.
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    // One finger: its events must alternate down, moves, up.
    bool down = false;
    // This has to follow the sort, since two drags that are each correct can still overlap in
    // time. Back, background, foreground and quit do not affect the finger, and a script may end
    // with it still down.
    for (const InputEvent& e : events) {
        lineNo = e.line;
        if (e.kind == InputEvent::Kind::Down) {
            if (down) return fail("down at frame " + std::to_string(e.frame) + " while the finger is already down");
            down = true;
        } else if (e.kind == InputEvent::Kind::Move || e.kind == InputEvent::Kind::Up) {
            if (!down)
                return fail(std::string(KindName(e.kind)) + " at frame " + std::to_string(e.frame) + " without a down before it");
            if (e.kind == InputEvent::Kind::Up) down = false;
        }
    }
    events_ = std::move(events);
    return true;
}

bool InputScript::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the input script";
        return false;
    }
    // A script is a few lines per tap: anything this large is not one.
    in.seekg(0, std::ios::end);
    // A stream that cannot seek gives -1 here, which passes the size test; it is then read from
    // where it stands, without rewinding.
    const std::streamoff size = in.tellg();
    if (size > std::streamoff(64) << 20) {
        error = path + ": an input script of " + std::to_string(size) + " bytes is too large (64 MB at most)";
        return false;
    }
    in.clear();
    if (size >= 0) in.seekg(0, std::ios::beg);
    std::ostringstream ss;
    // An empty file inserts nothing, so parse gets "" and succeeds with no events.
    ss << in.rdbuf();
    return parse(ss.str(), path, error);
}

}  // namespace eng
