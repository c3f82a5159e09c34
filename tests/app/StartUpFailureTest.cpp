// The game binary started on assets that lack a map file, or hold a broken
// one: start-up ends with one clear line and exit status 1.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

struct GameRun {
    int exitCode = -1;
    std::string err;
};

GameRun Start(const std::string& args) {
    testsupport::TempDir io;
    const std::string cmd = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") + BUBBLES_BINARY + " " + args +
                            " >/dev/null 2>" + io.file("err");
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testsupport::ReadFile(io.file("err"))};
}

// A map file the game cannot do without, missing or damaged: start-up ends
// with one line naming it and exit status 1, headless and in a window, and the
// save is left as it was.
TEST(StartUpFailure, AMapFileThatCannotBeLoadedEndsStartUpWithStatusOne) {
    struct Case {
        const char* name;
        const char* file;
        std::string replacement;  // empty: the file is missing
        const char* line;
    };
    const Case cases[] = {
        {"image missing", "map/world_map3.png", "", "bubbles: cannot start: the map image map/world_map3.png is missing\n"},
        {"image broken", "map/world_map3.png", "\x89PNG but not really",
         "bubbles: cannot start: the map image map/world_map3.png is unreadable\n"},
        {"sheet missing", "map/level.plist", "", "bubbles: cannot start: the map sheet map/level.plist is missing\n"},
        {"sheet broken", "map/level.plist", "<?xml version=\"1.0\"?><plist><dict><key>frames</key>",
         "bubbles: cannot start: the map sheet map/level.plist is unreadable\n"},
        {"sheet picture missing", "map/level.png", "",
         "bubbles: cannot start: the map sheet's picture map/level.png is missing\n"},
        {"sheet picture broken", "map/level.png", "\x89PNG but not really",
         "bubbles: cannot start: the map sheet's picture map/level.png is unreadable\n"},
        {"tiled map missing", "map/level.tmx", "", "bubbles: cannot start: the map map/level.tmx is missing\n"},
        {"tiled map broken", "map/level.tmx", "<?xml version=\"1.0\"?><nothing/>",
         "bubbles: cannot start: the map map/level.tmx is unreadable\n"},
    };
    testsupport::TempDir dir;
    // A first good start made the save; a failed one must leave it alone.
    ASSERT_EQ(Start("--headless --frames 2 --data-dir " + dir.path() + "data").exitCode, 0);
    const std::string save = testsupport::ReadFile(dir.path() + "data/kqgame3.db");
    ASSERT_FALSE(save.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> replaced;
        if (!c.replacement.empty()) replaced[c.file] = c.replacement;
        testsupport::LinkedAssets assets({c.file}, replaced);
        const std::string common = " --assets " + assets.path() + " --data-dir " + dir.path() + "data";
        for (const char* mode : {"--headless --frames 600", ""}) {
            SCOPED_TRACE(*mode ? "headless" : "window");
            GameRun r = Start(mode + common);
            EXPECT_EQ(r.exitCode, 1) << r.err;
            size_t at = r.err.find(c.line);
            EXPECT_NE(at, std::string::npos) << r.err;
            EXPECT_EQ(r.err.find(c.line, at + 1), std::string::npos) << "told once: " << r.err;
            EXPECT_EQ(r.err.find("Segmentation"), std::string::npos);
            EXPECT_EQ(testsupport::ReadFile(dir.path() + "data/kqgame3.db"), save);
        }
    }
}

}  // namespace
