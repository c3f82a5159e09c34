// The loop of levels in the real game window, driven as a player drives it:
// under a virtual display (Xvfb), the mouse moved and clicked by xdotool at
// the places the screens draw their buttons. From a fresh data directory:
// the start button, the day's reward, level 1 on the map, its start dialog,
// the pre-level notice, shots until the level is decided, the result (and
// the card flip after a pass), then next or replay. The save, read back
// afterwards, says what happened. Runs where Xvfb and xdotool are installed
// (the package list has them); elsewhere it says it was skipped.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "data/BaseDao.h"
#include "data/UserDbKey.h"
#include "engine/FileUtils.h"
#include "tests/support/TestSupport.h"

namespace {

bool Installed(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Shell(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

void Sleep(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// A child process started with /bin/sh, killed with its group at the end.
struct Child {
    pid_t pid = -1;
    explicit Child(const std::string& cmd) {
        pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    bool running() const { return pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0; }
    ~Child() {
        if (pid <= 0) return;
        // Asked first, so the X server takes its lock file away as it goes.
        kill(-pid, SIGTERM);
        for (int i = 0; i < 20 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) Sleep(0.05);
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

class WindowLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Installed("Xvfb") || !Installed("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        // The server takes a display number no other server has and says which
        // once it accepts clients. A number picked here from the lock files
        // could be taken by another run of this test on the machine between
        // the look and the server's start: both games then share one display,
        // the one whose window is not under the pointer loses the focus, goes
        // to the background and never finishes loading.
        const std::string number = xdir_.file("display");
        xvfb_ = std::make_unique<Child>("exec Xvfb -displayfd 3 -screen 0 900x1100x24 -nolisten tcp 3>" + number);
        std::string said;
        const bool up = WaitFor([&] {
            said = testsupport::ReadFile(number);
            return said.find('\n') != std::string::npos || !xvfb_->running();
        }, 60);
        while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
        ASSERT_TRUE(up && !said.empty() && said.find_first_not_of("0123456789") == std::string::npos)
            << "the virtual display did not start: '" << said << "'";
        display_ = ":" + said;
        ASSERT_FALSE(Shell(Env() + "xdotool getdisplaygeometry 2>/dev/null").empty()) << "no virtual display at " << display_;
    }

    std::string Env() const { return "DISPLAY=" + display_ + " "; }

    // A design point (640 x 960, y up) as the window's pixel, through the same
    // letterbox the game draws with.
    void DesignToWindow(float x, float y, int& wx, int& wy) const {
        const float s = std::min(float(width_) / 640, float(height_) / 960);
        const float ox = (float(width_) - 640 * s) / 2, oy = (float(height_) - 960 * s) / 2;
        wx = int(ox + x * s);
        wy = int(oy + (960 - y) * s);
    }

    void Click(float x, float y, double settle = 1.0) {
        int wx = 0, wy = 0;
        DesignToWindow(x, y, wx, wy);
        Shell(Env() + "xdotool mousemove --window " + window_ + " " + std::to_string(wx) + " " + std::to_string(wy) +
            " click 1");
        Sleep(settle);
    }

    // Press at `from`, move to `to` in a few steps, release: one aimed shot.
    void Drag(float x0, float y0, float x1, float y1) {
        int a = 0, b = 0, c = 0, d = 0;
        DesignToWindow(x0, y0, a, b);
        DesignToWindow(x1, y1, c, d);
        std::string cmd = Env() + "xdotool mousemove --window " + window_ + " " + std::to_string(a) + " " +
                          std::to_string(b) + " mousedown 1";
        for (int i = 1; i <= 4; ++i)
            cmd += " mousemove --window " + window_ + " " + std::to_string(a + (c - a) * i / 4) + " " +
                   std::to_string(b + (d - b) * i / 4) + " sleep 0.05";
        cmd += " mouseup 1";
        Shell(cmd);
    }

    bool WaitFor(const std::function<bool()>& done, double seconds) {
        for (double t = 0; t < seconds; t += 0.1) {
            if (done()) return true;
            Sleep(0.1);
        }
        return done();
    }

    void Shot(const std::string& name) {
        Shell(Env() + "import -window " + window_ + " /tmp/window_loop_" + name + ".png 2>/dev/null");
    }

    std::string display_, window_;
    int width_ = 640, height_ = 960;
    testsupport::TempDir xdir_;
    std::unique_ptr<Child> xvfb_;
};

// Level 1's button on the map as it opens for a new player: the map's own
// file places it, and the map is scrolled to centre it within its limits.
bool LevelOnePoint(const std::string& assets, float& x, float& y) {
    std::ifstream in(assets + "/map/level.tmx");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string tmx = ss.str();
    std::smatch m;
    int mapRows = 0, tileH = 0;
    if (std::regex_search(tmx, m, std::regex("height=\"(\\d+)\" tilewidth=\"\\d+\" tileheight=\"(\\d+)\""))) {
        mapRows = std::stoi(m[1]);
        tileH = std::stoi(m[2]);
    }
    // The object whose "level" is 1: Tiled gives its point from the map's top.
    const std::regex object("<object [^>]*x=\"([-0-9.]+)\" y=\"([-0-9.]+)\"[^>]*>\\s*<properties>\\s*"
                            "<property name=\"level\" value=\"1\"/>");
    if (!std::regex_search(tmx, m, object) || mapRows * tileH <= 0) return false;
    const float mapHeight = float(mapRows * tileH);
    x = std::stof(m[1]);
    const float up = mapHeight - std::stof(m[2]);
    const float mapY = std::min(0.0f, std::max(960.0f - mapHeight, 480.0f - up));
    y = up + mapY;
    return true;
}

TEST_F(WindowLoopTest, APlayerGoesFromTheStartScreenThroughALevelAndOnWithTheMouse) {
    testsupport::TempDir data;
    float levelX = 0, levelY = 0;
    ASSERT_TRUE(LevelOnePoint(testsupport::AssetDir(), levelX, levelY)) << "level 1 is not in map/level.tmx";
    // The window at the design size, so the test's points are the player's.
    ASSERT_TRUE(testsupport::WriteFile(data.file("preferences.txt"), "window_width=640\nwindow_height=960\n"));
    Child game(Env() + "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy " + BUBBLES_BINARY + " --data-dir " + data.path() +
               " --seed 7 >" + data.file("out.txt") + " 2>&1");
    ASSERT_TRUE(WaitFor([&] { return testsupport::ReadFile(data.file("out.txt")).find("start screen ready") !=
                                     std::string::npos; },
                        30))
        << "the start screen never offered its button: " << testsupport::ReadFile(data.file("out.txt"));
    // The display is the test's own: the game's window is the one with its name.
    window_ = Shell(Env() + "xdotool search --onlyvisible --name 'Bubbles' | head -1");
    while (!window_.empty() && (window_.back() == '\n' || window_.back() == ' ')) window_.pop_back();
    ASSERT_FALSE(window_.empty()) << "no game window";
    const std::string geometry = Shell(Env() + "xdotool getwindowgeometry " + window_);
    std::smatch m;
    if (std::regex_search(geometry, m, std::regex("Geometry: (\\d+)x(\\d+)"))) {
        width_ = std::stoi(m[1]);
        height_ = std::stoi(m[2]);
    }
    Sleep(0.5);
    Shot("start");

    Click(320, 150, 2.0);   // the start button
    Click(320, 253, 4.0);   // collect the day's reward; it closes by itself
    Shot("map");
    Click(levelX, levelY, 1.5);  // level 1
    Shot("start_dialog");
    Click(320, 343, 3.0);   // the start dialog's start button: a life flies off
    Click(320, 480, 3.0);   // past the pre-level notice: ready, go
    Shot("level");
    ASSERT_TRUE(game.running()) << testsupport::ReadFile(data.file("out.txt"));

    // Shots fanned across the board until the level is decided.
    const std::string reports = data.file("analytics.log");
    auto decided = [&] {
        const std::string r = testsupport::ReadFile(reports);
        return r.find("finishLevel\tLevel1") != std::string::npos || r.find("failLevel\tLevel1") != std::string::npos;
    };
    const float angles[] = {-40, -20, 0, 20, 40, -30, 10, 30, -10, -45, 45};
    for (int shot = 0; shot < 80 && !decided(); ++shot) {
        const float a = angles[shot % 11] * 3.14159265f / 180;
        Drag(320, 330, 320 + 300 * std::sin(a), 200 + 300 * std::cos(a));
        WaitFor(decided, 1.6);
    }
    ASSERT_TRUE(decided()) << "the level was never decided";
    const bool passed = testsupport::ReadFile(reports).find("finishLevel\tLevel1") != std::string::npos;
    Sleep(6.0);  // the cat's verdict, the result's stars, the card flip's wait
    Shot("result");
    if (passed) {
        Click(165, 695, 1.5);  // a card
        Click(320, 130, 2.0);  // continue
    }
    Click(320, 343, 4.5);  // next after a pass, replay after a fail; the marker travels
    Shot("after");
    ASSERT_TRUE(game.running()) << testsupport::ReadFile(data.file("out.txt"));

    // What the save holds, read with the game's own key and code.
    eng::FileUtils::getInstance()->setWritablePath(data.path() + "/");
    BaseDao::ResetForTest();
    data::UserDbKey::ResetForTest();
    DBUserInfoPtr user = BaseDao::instance()->QueryUserInfo();
    ASSERT_NE(user, nullptr);
    EXPECT_GE(user->Coin, 100) << "the day's reward was collected";
    UserLevelDictPtr levels = BaseDao::instance()->QueryLevelInfo();
    ASSERT_NE(levels, nullptr);
    if (passed) {
        EXPECT_EQ(user->Health, 5) << "the life came back with the pass";
        EXPECT_EQ(user->Level, 2) << "the frontier moved on";
        EXPECT_EQ(levels->count(1), 1u);
    } else {
        EXPECT_EQ(user->Health, 4) << "the failed level kept its life";
        EXPECT_EQ(user->Level, 1);
        EXPECT_EQ(levels->count(1), 0u);
    }
    BaseDao::ResetForTest();
    eng::FileUtils::resetInstance();
}

}  // namespace
