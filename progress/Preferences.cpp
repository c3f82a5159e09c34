/*
 * Keeps a few display settings in memory and mirrors them in a text file. Getters and setters go
 * through EnsureLoaded, which calls Load when the file's path differs from the one last read. Load
 * parses into locals and copies them to the fields at the end, so an early return leaves the
 * defaults. A setter changes its field first, then Save rewrites the whole file from the fields.
 * Save writes to the path Load recorded, so a load must come before it.
 */
#include "progress/Preferences.h"

#include <cstdio>
#include <memory>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace {

constexpr const char* kFileName = "preferences.txt";
constexpr const char* kColourBlindKey = "colour_blind";
constexpr const char* kWindowWidthKey = "window_width";
constexpr const char* kWindowHeightKey = "window_height";
constexpr const char* kFullscreenKey = "fullscreen";

// A side of the window in pixels, or -1 when the text is not one.
int ParseSide(const std::string& v) {
    // Five characters keep n at 99999 or less, so the sum cannot overflow an int; leading zeros
    // count towards the five. "800" grows as 8, 80, 800 and is in range, while "-200" fails at its
    // sign.
    if (v.empty() || v.size() > 5) return -1;
    int n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n >= Preferences::kMinWindowSide && n <= Preferences::kMaxWindowSide ? n : -1;
}

// The static is built on first call, so use during another file's static initialisation works too.
// The reference lets one function fill the pointer and another empty it.
std::unique_ptr<Preferences>& Instance() {
    static std::unique_ptr<Preferences> instance;
    return instance;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    // Without this check, substr would be given npos as its start and throw on a blank string.
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

}  // namespace

Preferences* Preferences::sharedPreferences() {
    std::unique_ptr<Preferences>& p = Instance();
    if (!p) p.reset(new Preferences());
    return p.get();
}

// Destroys the object, so a pointer taken from sharedPreferences earlier must not be used
// afterwards.
void Preferences::ResetForTest() { Instance().reset(); }

std::string Preferences::FilePath() { return eng::FileUtils::getInstance()->getWritablePath() + kFileName; }

bool Preferences::getColourBlind() {
    EnsureLoaded();
    return colourBlind_;
}

bool Preferences::setColourBlind(bool on) {
    EnsureLoaded();
    colourBlind_ = on;
    return Save();
}

bool Preferences::ToggleColourBlind() {
    // The result of the save is dropped: the switch flips for this run even if the file could not
    // be written.
    setColourBlind(!getColourBlind());
    return colourBlind_;
}

Preferences::WindowPlacement Preferences::getWindow() {
    EnsureLoaded();
    return window_;
}

bool Preferences::setWindow(const WindowPlacement& placement) {
    EnsureLoaded();
    WindowPlacement p = placement;
    // The size is judged as a pair: 100 x 900 becomes 0 x 0, while the full-screen choice is kept.
    // Doing this before the comparison means a bad size equals an already empty one and causes no
    // write.
    if (p.width < kMinWindowSide || p.height < kMinWindowSide || p.width > kMaxWindowSide ||
        p.height > kMaxWindowSide)
        p.width = p.height = 0;
    if (p == window_) return true;
    window_ = p;
    return Save();
}

void Preferences::EnsureLoaded() {
    // The writable directory is set once at start-up; a test or a tool that
    // points it elsewhere gets that directory's preferences, not stale ones.
    const std::string path = FilePath();
    if (path != loadedFrom_) Load(path);
}

void Preferences::Load(const std::string& path) {
    // Recorded before the early returns, so a missing or rejected file is not read and logged
    // again by each getter.
    loadedFrom_ = path;
    // Every field goes back to its default here because the returns below assign nothing;
    // otherwise values from the previous directory would remain.
    colourBlind_ = false;
    window_ = WindowPlacement();
    otherLines_.clear();
    refused_ = false;
    std::string text, why;
    if (!eng::FileUtils::getInstance()->isFileExist(path)) return;  // never written: everything off
    if (!eng::FileUtils::ReadSmallFile(path, kMaxFileBytes, text, why)) {
        // Left as it is: a change made this session is not written over it.
        refused_ = true;
        eng::Log("preferences: %s %s; the defaults are used and the file is left as it is", path.c_str(),
                 why.c_str());
        return;
    }
    // The whole file is judged before anything is taken from it, so one broken
    // line cannot switch a preference on half-way.
    bool colourBlind = false;
    WindowPlacement window;
    std::vector<std::pair<std::string, std::string>> others;
    int lineNo = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // The last line may lack a newline; pos then lands past the end of the text and the loop
        // stops.
        if (end == std::string::npos) end = text.size();
        std::string line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        // Emptiness is tested first so that line[0] is a real character. Blank and # lines are not
        // collected, so Save does not write them back.
        if (line.empty() || line[0] == '#') continue;
        // Splits at the first '=': "a = b=c" gives key "a" and value "b=c". A line without '='
        // gets an empty key and is rejected with "=value" lines below.
        size_t eq = line.find('=');
        std::string key = eq == std::string::npos ? "" : Trim(line.substr(0, eq));
        std::string value = eq == std::string::npos ? "" : Trim(line.substr(eq + 1));
        if (key.empty()) {
            eng::Log("preferences: %s line %d is not key=value; colour-blind symbols off", path.c_str(), lineNo);
            return;
        }
        if (key == kColourBlindKey) {
            if (value != "0" && value != "1") {
                eng::Log("preferences: %s line %d: colour_blind must be 0 or 1, not '%s'; colour-blind symbols off",
                         path.c_str(), lineNo, value.c_str());
                return;
            }
            colourBlind = value == "1";
        } else if (key == kWindowWidthKey || key == kWindowHeightKey) {
            const int side = ParseSide(value);
            if (side < 0) {
                eng::Log("preferences: %s line %d: %s must be a whole number of pixels from %d to %d, not '%s'; "
                         "the window opens at its usual size",
                         path.c_str(), lineNo, key.c_str(), kMinWindowSide, kMaxWindowSide, value.c_str());
                // -1 marks the size as spoiled for the rest of the file. After width 800 and
                // height "abc", a later width of 900 is skipped by the test below, and the pair
                // ends as 0 x 0. Unlike a bad colour_blind, this does not stop the load.
                window.width = window.height = -1;
            } else if (window.width >= 0) {
                (key == kWindowWidthKey ? window.width : window.height) = side;
            }
        } else if (key == kFullscreenKey) {
            if (value != "0" && value != "1")
                eng::Log("preferences: %s line %d: fullscreen must be 0 or 1, not '%s'; the game opens in a window",
                         path.c_str(), lineNo, value.c_str());
            // A bad value is logged above and compares as false here, so the other lines still
            // count.
            window.fullscreen = value == "1";
        } else {
            // Repeated unknown keys are all kept, in file order.
            others.emplace_back(key, value);
        }
    }
    colourBlind_ = colourBlind;
    // Only a whole size is worth opening at.
    if (window.width <= 0 || window.height <= 0) window.width = window.height = 0;
    window_ = window;
    otherLines_ = std::move(others);
}

bool Preferences::Save() const {
    const std::string& path = loadedFrom_;
    // The caller's change is already in the fields and holds for this run.
    if (refused_) return false;
    // Written beside the real file and renamed over it: a crash mid-write leaves
    // the old preferences, never half a file.
    const std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        eng::Log("preferences: cannot write %s", tmp.c_str());
        return false;
    }
    std::string out = std::string(kColourBlindKey) + "=" + (colourBlind_ ? "1" : "0") + "\n";
    // A size of 0 x 0 is left out, and so is full-screen when off; Load reads their absence as
    // those same values.
    if (window_.width > 0 && window_.height > 0) {
        out += std::string(kWindowWidthKey) + "=" + std::to_string(window_.width) + "\n";
        out += std::string(kWindowHeightKey) + "=" + std::to_string(window_.height) + "\n";
    }
    if (window_.fullscreen) out += std::string(kFullscreenKey) + "=1\n";
    for (const auto& kv : otherLines_) out += kv.first + "=" + kv.second + "\n";
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Buffered bytes may reach the disk only at fclose, so its result counts too. It stands before
    // ok in the condition so the file is closed even after a short write.
    ok = std::fclose(f) == 0 && ok;
    // The rename is tried only after a complete write, so a short temporary file never replaces
    // the real one.
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        eng::Log("preferences: cannot write %s", path.c_str());
        return false;
    }
    return true;
}
