#pragma once
// The player's display preferences that live outside the save database: a
// small text file "preferences.txt" in the writable directory, one
// "key=value" per line: the colour-blind symbols and the game window's size
// and full-screen choice.
//
// The file is read on first use and again whenever the writable directory has
// changed since; a missing file means every preference is off, a bad one is
// reported in one log line and also means off. Lines with keys this version
// does not know are kept when the file is written back.
#include <string>
#include <utility>
#include <vector>

class Preferences {
public:
    static Preferences* sharedPreferences();
    // Tests: forget the singleton so the next call reads the file afresh.
    static void ResetForTest();

    // Off unless the file says "colour_blind=1".
    bool getColourBlind();
    // Stores the switch at once; false (logged) when the file cannot be written,
    // in which case the switch still holds for this run.
    bool setColourBlind(bool on);
    // Flips the switch and stores it; the new value.
    bool ToggleColourBlind();

    // The window as the player left it; width and height 0 when never stored
    // (or stored wrong, which is logged): the window opens at its usual size.
    struct WindowPlacement {
        int width = 0, height = 0;
        bool fullscreen = false;
        bool operator==(const WindowPlacement& o) const {
            return width == o.width && height == o.height && fullscreen == o.fullscreen;
        }
    };
    static constexpr int kMinWindowSide = 160, kMaxWindowSide = 16384;
    // A preferences file is a few short lines; a bigger one is not read.
    static constexpr size_t kMaxFileBytes = 64 * 1024;
    WindowPlacement getWindow();
    // Stores it when it changed; false (logged) when the file cannot be written.
    bool setWindow(const WindowPlacement& placement);

    // The file's full path in the current writable directory.
    static std::string FilePath();

private:
    Preferences() = default;
    void EnsureLoaded();
    void Load(const std::string& path);
    bool Save() const;

    std::string loadedFrom_;  // path the values were read from; empty before the first read
    bool colourBlind_ = false;
    WindowPlacement window_;
    std::vector<std::pair<std::string, std::string>> otherLines_;  // unknown keys, kept as found
    bool refused_ = false;  // the file was not read (too big, not a file): never written over
};
