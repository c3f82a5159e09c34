#pragma once
// Helpers shared by tests, benchmarks and the bot. Sections belong to the
// engineers who wrote them; add yours in a section of its own.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Types.h"

namespace eng {
class Director;
class HeadlessBackend;
class Scene;
}  // namespace eng

namespace testsupport {

// ---- files ------------------------------------------------------------------

// A fresh directory under /tmp, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Ends in '/'.
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

// Writes `content` to `path`; false on failure.
bool WriteFile(const std::string& path, const std::string& content);
std::string ReadFile(const std::string& path);

// The directory the asset generator writes the game's assets to (ends in '/').
std::string AssetDir();

// ---- parameterised suites ---------------------------------------------------

// A readable test name from a case's own words, for the name generators of
// parameterised suites: letters and digits stay, every other run of characters
// becomes one '_'. Without it ctest lists a case as the raw bytes of its struct.
std::string CaseName(const std::string& words);

// ---- headless engine ----------------------------------------------------------

// A fixture with a fresh engine: the director, the texture/sprite-frame/
// animation caches, the notification centre, the file utilities and the
// audio recorder are reset, a headless 640 x 960 backend is installed and an
// empty scene runs. Input goes through the real touch dispatcher, in design
// coordinates (640 x 960, y up from the bottom), exactly as a script's would.
class HeadlessFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs n frames of 1/60 s through the director's main loop.
    void StepFrames(unsigned long n);
    // Finger down at (x, y) on the next frame, up on the one after (2 frames).
    void Tap(float x, float y);
    // Down at (x0, y0), `frames` moves along the line, up at (x1, y1): frames + 1 frames.
    void Drag(float x0, float y0, float x1, float y1, unsigned long frames);
    // The back key on the next frame (1 frame).
    void PressBack();
    // For a game screen just shown: waits for the pre-level notice, taps it
    // away and runs until it has started the level (about 3.5 s of frames).
    // A failure when no notice comes or it does not close.
    void RunThroughPreLevelNotice();
    // Taps away the lesson screens that are up (the level's first lesson, or
    // one the game just showed), as a player who has read them would. The
    // taps land on the top bar, where they neither aim nor press a button.
    void DismissLessons();

    eng::Director* director() const;
    eng::HeadlessBackend* backend() const { return backend_; }
    eng::Scene* scene() const { return scene_; }

    // The window the backend is made with; a fixture for other screen sizes sets
    // it before SetUp. Touches stay in design coordinates and are scaled to it.
    int windowWidth_ = 640;
    int windowHeight_ = 960;

private:
    eng::HeadlessBackend* backend_ = nullptr;  // owned by the director
    eng::Scene* scene_ = nullptr;              // retained by the director
};

// Resets every engine singleton to its first-use state (what the fixture's
// SetUp does before installing its backend).
void ResetEngine();

// What the director's renderer last put out, row after row from the top, four
// bytes a pixel; empty when it cannot be read. Two frames drawn alike compare equal.
std::vector<uint8_t> WindowPixels();

// ---- cores ------------------------------------------------------------------

// Calls `run(n)` with this process pinned to n of the cores it may run on, for
// n from 1 to `most` (fewer when it may run on fewer), as under taskset; a
// program started in `run` inherits the pinning. The process's own set comes
// back after each call. A failure when the set cannot be read or changed.
void ForEachPinning(int most, const std::function<void(int n)>& run);

// ---- assets with pieces missing -----------------------------------------------

// The generated assets seen through links in a temp dir, less the files named
// (asset-relative, e.g. "map/world_map3.png"); `replaced` writes chosen bytes
// under a left-out name. Folders with nothing left out are linked whole.
class LinkedAssets {
public:
    explicit LinkedAssets(const std::vector<std::string>& leftOut,
                          const std::map<std::string, std::string>& replaced = {});
    // Ends in '/'; usable as the asset search path.
    const std::string& path() const { return dir_.path(); }

private:
    TempDir dir_;
};

}  // namespace testsupport
