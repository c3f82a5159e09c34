/*
 * Turns a played level into a line-based text and back, and fingerprints the level's data and the
 * bubbles on the board. Format writes the text that Parse reads; Save wraps Format with a careful
 * file replacement, and Load reads a bounded amount of a regular file before handing it to Parse.
 * The rules on limits, order and spelling live in Parse, so a change to Format needs a matching
 * change there. LevelHash reads database rows and BoardHash the shared board, and both end in the
 * same SHA-256 helper. Failures come back as false with a message in `error`; nothing is kept
 * between calls.
 */
#include "gameplay/LevelReplay.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "board/BaseDataBoard.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/NormalBubble.h"
#include "data/ConfigDao.h"
#include "data/RowReader.h"

namespace replay {

namespace {

// Parse compares the first word of the file with this, and Format writes it, so changing it makes
// existing files unreadable.
constexpr const char* kMagic = "bubbles-replay";
// Start items are four flags, where index i stands for item 101 + i: item 103 is startItems[2].
constexpr int kFirstStartItem = 101;

// High half of the byte first, so 0xa3 gives "a3". The digits are lower case because IsHex accepts
// no others.
std::string Hex(const unsigned char* bytes, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Gives 64 digits, or an empty string when the digest fails.
std::string Sha256Hex(const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr) != 1) return "";
    return Hex(digest, length);
}

// Exact length and lower case only: Parse asks for 64 digits for the level hash and 16 for the
// board hash.
bool IsHex(const std::string& s, size_t length) {
    return s.size() == length && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// A whole number in [lo, hi], digits only (a leading '-' when lo < 0): no
// '+', no spaces, no exponent, no hexadecimal, no overflow.
bool ParseWhole(const std::string& text, long lo, long hi, long& out) {
    size_t i = 0;
    bool negative = false;
    // The sign is taken only if the range goes below zero. Otherwise '-' stays in place and the
    // digit loop refuses it, so even "-0" fails for a range starting at 0.
    if (!text.empty() && text[0] == '-' && lo < 0) {
        negative = true;
        i = 1;
    }
    // Refuses an empty text and a lone "-". At most 12 digits, leading zeros included, keep v
    // below 10^12, so the multiplication below cannot overflow.
    if (i >= text.size() || text.size() - i > 12) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    if (negative) v = -v;
    // The range is checked before narrowing to long, and `out` is left alone on every failure.
    if (v < lo || v > hi) return false;
    out = static_cast<long>(v);
    return true;
}

// "-12.345", "7", "0.5": at most three decimals, read exactly as thousandths.
bool ParseAim(const std::string& text, int& millidegrees) {
    size_t dot = text.find('.');
    std::string whole = text.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : text.substr(dot + 1);
    // A dot must have one to three digits after it, so "5." is refused here; ".5" fails below
    // because its whole part is empty.
    if (dot != std::string::npos && (frac.empty() || frac.size() > 3)) return false;
    // The sign is kept apart because the whole part of "-0.5" is zero and would lose it. Here w =
    // 0 and f = 500, and the sign put back at the end gives -500.
    bool negative = !whole.empty() && whole[0] == '-';
    std::string digits = negative ? whole.substr(1) : whole;
    long w = 0;
    if (!ParseWhole(digits, 0, kMaxAimMillidegrees / 1000, w)) return false;
    long f = 0;
    if (!frac.empty()) {
        if (!ParseWhole(frac, 0, 999, f)) return false;
        // Scales the decimals to thousandths: "12.5" gives f = 500, while "12.05" reads 5 and
        // scales it once to 50, for 12050 in all.
        for (size_t k = frac.size(); k < 3; ++k) f *= 10;
    }
    long v = w * 1000 + f;
    // The check on the whole part lets the fraction run past the limit: with a limit of 70
    // degrees, "70.5" gets this far as 70500.
    if (v > kMaxAimMillidegrees) return false;
    millidegrees = static_cast<int>(negative ? -v : v);
    return true;
}

std::string MagicLine() { return std::string(kMagic) + " " + std::to_string(kFormatRevision); }
std::string NotAReplay() { return "not a replay file (it should begin with \"" + MagicLine() + "\")"; }

// Parse uses this once all announced events are read, to tell a surplus event from an unknown
// word. Keep the list in step with the chain of event names in Parse; it only decides which
// message is given.
bool IsEventKey(const std::string& key) {
    for (const char* k : {"shot", "swap", "leave", "relieve", "pause", "resume", "decline", "prop", "lesson"})
        if (key == k) return true;
    return false;
}

// Splits on any run of white space, so indentation and double spaces do not matter. A blank line
// gives no words, which Parse relies on to skip it.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

}  // namespace

std::string AimText(int millidegrees) {
    char text[24];
    const int a = std::abs(millidegrees);
    // The sign is written by hand because -500 / 1000 is 0 and would drop it: -500 becomes
    // "-0.500". The three padded decimals let ParseAim read the same number back.
    std::snprintf(text, sizeof text, "%s%d.%03d", millidegrees < 0 ? "-" : "", a / 1000, a % 1000);
    return text;
}

// Writes the lines in the order of Parse's stages: magic, headers, event count, events, result.
// Values are not checked here, so the caller must keep them in Parse's ranges; the version, for
// one, must be a single word of at most 32 characters.
std::string Format(const Replay& r) {
    std::string out;
    out += std::string(kMagic) + " " + std::to_string(kFormatRevision) + "\n";
    out += "version " + r.version + "\n";
    out += "level " + std::to_string(r.level) + "\n";
    out += "level-hash " + r.levelHash + "\n";
    out += "seed " + std::to_string(r.seed) + "\n";
    out += "start-items";
    bool any = false;
    for (int i = 0; i < 4; ++i)
        if (r.startItems[i]) {
            out += " " + std::to_string(kFirstStartItem + i);
            any = true;
        }
    // Parse refuses a bare "start-items", so having no items is spelled out.
    out += any ? "\n" : " none\n";
    // The count goes ahead of the events so that Parse can tell a file cut short from a complete
    // one.
    out += "events " + std::to_string(r.events.size()) + "\n";
    for (const Event& e : r.events) {
        switch (e.kind) {
            case Event::Kind::Shot: out += "shot " + std::to_string(e.frame) + " " + AimText(e.aimMillidegrees) + "\n"; break;
            case Event::Kind::Swap: out += "swap " + std::to_string(e.frame) + "\n"; break;
            case Event::Kind::Pause: out += "pause " + std::to_string(e.frame) + "\n"; break;
            case Event::Kind::Resume: out += "resume " + std::to_string(e.frame) + "\n"; break;
            case Event::Kind::Relieve: out += "relieve " + std::to_string(e.frame) + "\n"; break;
            case Event::Kind::Decline: out += "decline " + std::to_string(e.frame) + "\n"; break;
            case Event::Kind::Leave: out += "leave " + std::to_string(e.frame) + "\n"; break;
            case Event::Kind::Prop:
            case Event::Kind::Lesson:
                // Both kinds carry their number in `prop`; for a lesson 0 means that no prop was
                // tapped.
                out += std::string(e.kind == Event::Kind::Prop ? "prop " : "lesson ") + std::to_string(e.frame) + " " +
                       std::to_string(e.prop) + "\n";
                break;
        }
    }
    // The result line is optional: Parse also accepts a file that stops after its events and
    // leaves hasOutcome false.
    if (r.hasOutcome) {
        const Outcome& o = r.outcome;
        out += "result " + std::to_string(o.score) + " " + std::to_string(o.stars) + " " +
               (o.passed ? "passed" : "failed") + " " + o.boardHash + "\n";
    }
    return out;
}

// Reads the text once, line by line, with the current stage deciding what a line may hold. `out`
// is cleared first and filled along the way, so after a failure it may hold part of a replay and
// must not be used.
bool Parse(const std::string& text, const std::string& name, Replay& out, std::string& error) {
    out = Replay();
    int lineNo = 0;
    // Returns false so that a check can report and leave in one statement. lineNo is captured by
    // reference, so the message names the line being read at that moment.
    auto fail = [&](const std::string& what) {
        error = name + ":" + std::to_string(lineNo) + ": " + what;
        return false;
    };
    // Load makes its own size check; this one covers text handed straight to Parse.
    if (text.size() > kMaxFileBytes) return fail("the file is larger than a replay can be");

    // Stages only move forward. Events is skipped when the file announces none.
    enum class Stage { Magic, Header, Events, Result, Done } stage = Stage::Magic;
    bool seen[5] = {false, false, false, false, false};  // version, level, level-hash, seed, start-items
    // A key's place here is its index in `seen`. A new header needs an entry in both arrays and a
    // new count in the loops and tests that use 5.
    const char* headerKeys[5] = {"version", "level", "level-hash", "seed", "start-items"};
    size_t announced = 0;
    // Starting at -1 lets the first event fall on frame 0.
    long lastFrame = -1;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // The last line may lack its newline.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Accepts files saved with CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Before the magic line is found, a zero byte most likely means some other kind of file,
        // so it gets the general message.
        if (line.find('\0') != std::string::npos) {
            if (stage == Stage::Magic) return fail(NotAReplay());
            return fail("a replay is text, this line holds a zero byte");
        }
        std::vector<std::string> w = Words(line);
        // The empty test must come first, since w[0] is read right after it. Blank lines and '#'
        // comments are allowed at every stage, even before the magic line, and still count in
        // lineNo.
        if (w.empty() || w[0][0] == '#') continue;
        const std::string& key = w[0];

        if (stage == Stage::Magic) {
            if (key != kMagic) return fail(NotAReplay());
            long revision = 0;
            if (w.size() != 2 || !ParseWhole(w[1], 0, 1000000, revision))
                return fail("the first line should be \"" + MagicLine() + "\"");
            // ParseWhole takes a wide range above so that a file of another revision gets this
            // message and not the one for a malformed line.
            if (revision != kFormatRevision)
                return fail("replay format " + std::to_string(revision) + " is not one this game reads (it reads " +
                            std::to_string(kFormatRevision) + ")");
            stage = Stage::Header;
            continue;
        }
        if (stage == Stage::Header) {
            if (key == "events") {
                // This is the last point where a header can be given, so all five must be there by
                // now. Their order among themselves is free.
                for (int k = 0; k < 5; ++k)
                    if (!seen[k]) return fail(std::string("the \"") + headerKeys[k] + "\" line is missing before the events");
                long n = 0;
                // The count comes from the file, so it is bounded before it sizes the reserve
                // below.
                if (w.size() != 2 || !ParseWhole(w[1], 0, long(kMaxEvents), n))
                    return fail("\"events\" expects a count from 0 to " + std::to_string(kMaxEvents));
                announced = size_t(n);
                out.events.reserve(announced);
                // The Events stage is left only when an event is stored, so with a count of 0 it
                // must not be entered at all.
                stage = announced ? Stage::Events : Stage::Result;
                continue;
            }
            // Ends as 5 when no header matches, which the next test catches before `seen` is
            // indexed.
            int k = int(std::find_if(std::begin(headerKeys), std::end(headerKeys),
                                     [&](const char* h) { return key == h; }) -
                        std::begin(headerKeys));
            if (k >= 5) return fail("unexpected \"" + key + "\" before the events");
            if (seen[k]) return fail("\"" + key + "\" is given twice");
            seen[k] = true;
            if (key == "start-items") {
                if (w.size() == 2 && w[1] == "none") continue;
                // Five words are the key and at most four items. "none" mixed with numbers fails
                // below, as it is not a number.
                if (w.size() < 2 || w.size() > 5) return fail("\"start-items\" expects \"none\" or item numbers 101 to 104");
                for (size_t i = 1; i < w.size(); ++i) {
                    long id = 0;
                    if (!ParseWhole(w[i], kFirstStartItem, kFirstStartItem + 3, id))
                        return fail("\"" + w[i] + "\" is not a start item (101 to 104)");
                    if (out.startItems[id - kFirstStartItem]) return fail("start item " + w[i] + " is given twice");
                    out.startItems[id - kFirstStartItem] = true;
                }
                continue;
            }
            if (w.size() != 2) return fail("\"" + key + "\" expects one value");
            const std::string& v = w[1];
            long n = 0;
            if (key == "version") {
                if (v.size() > 32) return fail("the version is too long");
                out.version = v;
            } else if (key == "level") {
                if (!ParseWhole(v, 1, 9999, n)) return fail("\"level\" expects a level number from 1 to 9999, got \"" + v + "\"");
                out.level = int(n);
            } else if (key == "level-hash") {
                if (!IsHex(v, 64)) return fail("\"level-hash\" expects 64 hexadecimal digits");
                out.levelHash = v;
            } else if (key == "seed") {
                // The upper bound is the largest uint32_t, so the cast below loses nothing.
                if (!ParseWhole(v, 0, 4294967295L, n)) return fail("\"seed\" expects a whole number from 0 to 4294967295, got \"" + v + "\"");
                out.seed = uint32_t(n);
            }
            continue;
        }
        if (stage == Stage::Events) {
            Event e;
            if (key == "shot") e.kind = Event::Kind::Shot;
            else if (key == "swap") e.kind = Event::Kind::Swap;
            else if (key == "leave") e.kind = Event::Kind::Leave;
            else if (key == "relieve") e.kind = Event::Kind::Relieve;
            else if (key == "pause") e.kind = Event::Kind::Pause;
            else if (key == "resume") e.kind = Event::Kind::Resume;
            else if (key == "decline") e.kind = Event::Kind::Decline;
            else if (key == "prop") e.kind = Event::Kind::Prop;
            else if (key == "lesson") e.kind = Event::Kind::Lesson;
            else if (key == "result")
                return fail("the file announces " + std::to_string(announced) + " events but holds " +
                            std::to_string(out.events.size()));
            else return fail("unexpected \"" + key + "\" among the events (shot, swap, pause, resume, relieve, decline, prop, lesson or leave)");
            // Shots, props and lessons have three words: key, frame and a value. The other kinds
            // have two.
            const bool withProp = e.kind == Event::Kind::Prop || e.kind == Event::Kind::Lesson;
            const size_t expected = e.kind == Event::Kind::Shot || withProp ? 3 : 2;
            if (w.size() != expected) {
                if (e.kind == Event::Kind::Shot) return fail("\"shot\" expects a frame and an aim");
                if (e.kind == Event::Kind::Prop) return fail("\"prop\" expects a frame and a prop number");
                if (e.kind == Event::Kind::Lesson) return fail("\"lesson\" expects a frame and the prop tapped (0 for none)");
                return fail("\"" + key + "\" expects a frame");
            }
            long frame = 0;
            if (!ParseWhole(w[1], 0, kMaxFrame, frame))
                return fail("the frame \"" + w[1] + "\" is not a whole number from 0 to " + std::to_string(kMaxFrame));
            // Two events never share a frame: each one closes the turn until the
            // next. Leaving may come at once, and so may a shot once a curse is lifted.
            // The game itself lets go of a hold when the level ends, in the
            // frame of whatever ended it. Props and lessons close no turn: the
            // tap that dismisses a lesson may use a prop or fire the next shot.
            auto turnless = [](Event::Kind k) { return k == Event::Kind::Prop || k == Event::Kind::Lesson; };
            // back() is only reached with an event stored: frame is at least 0, so it cannot equal
            // the initial lastFrame of -1. A relieve and a shot may both be on frame 300, but a
            // shot followed by a swap on frame 300 is refused.
            const bool together = frame == lastFrame && (e.kind == Event::Kind::Leave || e.kind == Event::Kind::Resume ||
                                                         turnless(e.kind) ||
                                                         out.events.back().kind == Event::Kind::Relieve ||
                                                         turnless(out.events.back().kind));
            if (frame <= lastFrame && !together)
                return fail("frame " + w[1] + " comes after frame " + std::to_string(lastFrame) + ": events must be in order");
            // The first event is measured from frame 0, not from the starting -1, so it may come
            // at exactly kMaxIdleFrames.
            if (frame - std::max(lastFrame, 0L) > kMaxIdleFrames)
                return fail("frame " + w[1] + " comes " + std::to_string(frame - std::max(lastFrame, 0L)) +
                            " frames after the last move; a replay idles at most " + std::to_string(kMaxIdleFrames) +
                            " frames (15 minutes)");
            if (e.kind == Event::Kind::Shot && !ParseAim(w[2], e.aimMillidegrees))
                return fail("the aim \"" + w[2] + "\" is not a number of degrees from -70 to 70 with at most three decimals");
            if (withProp) {
                long id = 0;
                const long lowest = e.kind == Event::Kind::Lesson ? 0 : kFirstProp;
                // A lesson's range starts at 0, so numbers between 0 and the first prop pass
                // ParseWhole and need the second test.
                if (!ParseWhole(w[2], lowest, kLastProp, id) || (id != 0 && id < kFirstProp))
                    return fail("\"" + w[2] + "\" is not a prop of the props bar (" + std::to_string(kFirstProp) + " to " +
                                std::to_string(kLastProp) + (e.kind == Event::Kind::Lesson ? ", or 0 for none)" : ")"));
                e.prop = int(id);
            }
            if (!out.events.empty() && out.events.back().kind == Event::Kind::Leave)
                return fail("nothing can follow leaving the level");
            if (!out.events.empty() && out.events.back().kind == Event::Kind::Decline)
                return fail("nothing can follow declining the curse relief: the level is lost");
            e.frame = frame;
            lastFrame = frame;
            // Stored only after every check has passed. The last announced event switches the
            // stage, so one event too many is caught in the Result branch.
            out.events.push_back(e);
            if (out.events.size() == announced) stage = Stage::Result;
            continue;
        }
        if (stage == Stage::Result) {
            if (key != "result") {
                if (IsEventKey(key))
                    return fail("more events than the " + std::to_string(announced) + " announced");
                return fail("unexpected \"" + key + "\" after the events");
            }
            if (w.size() != 5) return fail("\"result\" expects score, stars, passed or failed, and the board hash");
            long score = 0, stars = 0;
            if (!ParseWhole(w[1], -1000000000L, 1000000000L, score)) return fail("the score \"" + w[1] + "\" is not a whole number");
            if (!ParseWhole(w[2], 0, 3, stars)) return fail("stars \"" + w[2] + "\" should be 0 to 3");
            if (w[3] != "passed" && w[3] != "failed") return fail("expected \"passed\" or \"failed\", got \"" + w[3] + "\"");
            // The length BoardHash cuts its digest to; the two must change together.
            if (!IsHex(w[4], 16)) return fail("the board hash expects 16 hexadecimal digits");
            out.hasOutcome = true;
            out.outcome = Outcome{score, int(stars), w[3] == "passed", w[4]};
            stage = Stage::Done;
            continue;
        }
        return fail("unexpected \"" + key + "\" after the result");
    }
    if (lineNo == 0) lineNo = 1;
    switch (stage) {
        // A file of nothing but blank lines and comments ends here too.
        case Stage::Magic: return fail("the file is empty: not a replay");
        case Stage::Header: return fail("the file ends before its events");
        case Stage::Events:
            return fail("the file ends after " + std::to_string(out.events.size()) + " of the " +
                        std::to_string(announced) + " events it announces");
        // Result and Done both succeed, since the result line may be left out.
        default: return true;
    }
}

bool Load(const std::string& path, Replay& out, std::string& error) {
    std::error_code ec;
    // The error_code forms do not throw. A missing path passes both checks and fails at the open,
    // where errno gives the reason.
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": is a directory, not a replay";
        return false;
    }
    // A FIFO or a device would hold the game waiting with nothing said.
    const auto status = std::filesystem::status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        error = path + ": is not a regular file, not a replay";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the replay (" + std::strerror(errno) + ")";
        return false;
    }
    // One byte past the limit is enough to know the file is too large.
    std::string text(kMaxFileBytes + 1, '\0');
    in.read(&text[0], std::streamsize(text.size()));
    // A file shorter than the buffer sets the stream's eof and fail bits but not bad, so gcount
    // gives the true size and only bad() means a read error.
    text.resize(size_t(in.gcount()));
    if (in.bad()) {
        error = path + ": cannot read the replay";
        return false;
    }
    if (text.size() > kMaxFileBytes) {
        error = path + ":1: the file is larger than a replay can be (" + std::to_string(kMaxFileBytes) + " bytes)";
        return false;
    }
    return Parse(text, path, out, error);
}

// A path where nothing exists yet passes. Save runs this before it creates its temporary file.
bool CheckRecordPath(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (fs::is_directory(status)) {
        error = path + ": is a directory; the replay was not written";
        return false;
    }
    // Renaming over a device would turn it into a file.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        error = path + ": is not a regular file; a replay only replaces a file";
        return false;
    }
    return true;
}

bool Save(const std::string& path, const Replay& r, std::string& error) {
    const std::string text = Format(r);
    if (!CheckRecordPath(path, error)) return false;
    // Written beside the target and renamed over it, so a reader never sees
    // half a replay and a failed write leaves the old file as it was.
    std::string temp = path + ".partial-" + std::to_string(::getpid());
    // The process id in the name keeps two processes saving to the same path out of each other's
    // temporary file. Being in the target's own directory keeps the rename within one file system.
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = path + ": cannot write the replay (" + std::strerror(errno) + "); nothing was written";
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // `ok` stands last in these lines so that each call runs even after an earlier failure; above
    // all, the file must still be closed.
    ok = std::fflush(f) == 0 && ok;
    int saved = errno;
    // The data is pushed to disk before the rename, so a crash should not leave the final name on
    // a file whose contents never arrived.
    ok = ::fsync(::fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    // Reached only with a fully written and closed file; the rename then swaps it in as one step.
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        saved = errno;
        ok = false;
    }
    if (!ok) {
        // The target has not been touched at this point, so removing the temporary file restores
        // things as they were.
        std::remove(temp.c_str());
        error = path + ": cannot write the replay (" + std::strerror(saved ? saved : EIO) + "); nothing was written";
        return false;
    }
    return true;
}

// Covers the column names, values and row order of both tables, so a change to any of them gives
// another hash. The result is empty when neither table has a row for the level.
std::string LevelHash(int level) {
    DatabaseDao& dao = ConfigDao::sharedConfigDao()->Dao();
    std::string data;
    bool any = false;
    // Rows in their stored order, columns by name, NULLs told apart from "".
    auto add = [&](const char* table, const std::string& sql) {
        // The table name opens its section even if no row follows, which keeps the two tables'
        // rows apart.
        data += table;
        data += '\n';
        data::ForEachRow(
            dao, sql,
            [&] {
                any = true;
                // One mark opens each row and another ends each name and value, so "ab" next to
                // "c" does not read the same as "a" next to "bc".
                data += "\x1e";
            },
            [&](const std::string& column, const char* value) {
                data += column;
                data += '\x1f';
                data += value;
                data += '\x1f';
            });
        data += '\n';
    };
    char sql[128];
    // The level goes in as an int, at most 11 characters, so both queries stay well within the 128
    // bytes.
    std::snprintf(sql, sizeof sql, "SELECT * FROM LevelConfig WHERE level=%d ORDER BY rowid", level);
    add("LevelConfig", sql);
    std::snprintf(sql, sizeof sql, "SELECT * FROM LevelMap WHERE level=%d ORDER BY row_id, rowid", level);
    add("LevelMap", sql);
    // `data` is never empty because of the table names, so `any` is what tells an unknown level.
    return any ? Sha256Hex(data) : "";
}

// A missing dictionary hashes like an empty board. Each bubble adds its key, type, colour, state,
// row and column.
std::string BoardHash() {
    struct Cell {
        int key, type, colour, state, row, col;
    };
    std::vector<Cell> cells;
    eng::IntDictionary* board = BaseDataBoard::sharedBaseDataBoard()->getBubbleDictionary();
    if (board) {
        for (const auto& e : board->entries()) {
            auto* b = static_cast<BaseBubble*>(e.value);
            auto* plain = dynamic_cast<NormalBubble*>(b);
            // Only a NormalBubble has a state to record; other bubbles put 0 in its place, so the
            // line keeps six numbers.
            cells.push_back({e.key, int(b->getbubbleType()), int(b->getbubbleColor()),
                             plain ? int(plain->getStatues()) : 0, b->getRow(), b->getCol()});
        }
    }
    // Sorting by key makes the hash depend on what is on the board and not on the order in which
    // the dictionary lists it.
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.key < b.key; });
    std::string data;
    for (const Cell& c : cells) {
        char line[96];
        // Six ints of at most 11 characters with a separator each take 72 bytes and a final zero,
        // so a line is never cut at 96.
        std::snprintf(line, sizeof line, "%d %d %d %d %d %d\n", c.key, c.type, c.colour, c.state, c.row, c.col);
        data += line;
    }
    return Sha256Hex(data).substr(0, 16);
}

// Reads the shared board as it stands, so it has to be called before that board is cleared or set
// up for another level.
Outcome CurrentOutcome() {
    BaseDataBoard* board = BaseDataBoard::sharedBaseDataBoard();
    Outcome o;
    // Rounds to the nearest whole number, as a replay stores whole scores.
    o.score = std::lround(board->getAllScore());
    o.stars = board->GetStar();
    o.passed = board->IsPassLevel();
    o.boardHash = BoardHash();
    return o;
}

// A line for people to read, such as "score 1200 stars 2 passed yes board" and the hash. It is not
// the "result" line of the file, and Parse does not accept it.
std::string OutcomeText(const Outcome& o) {
    return "score " + std::to_string(o.score) + " stars " + std::to_string(o.stars) + " passed " +
           (o.passed ? "yes" : "no") + " board " + o.boardHash;
}

}  // namespace replay
