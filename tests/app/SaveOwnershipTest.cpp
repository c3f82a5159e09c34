// The real game binary and the bot on one data directory: while a game runs
// on a save, a second game (or the bot) on it says so in one line and exits
// with status 1, leaving the save alone; once the first is killed, the save
// is free again at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"

extern char** environ;

namespace {

struct ToolRun {
    int exitCode = -1;
    std::string err;
};

ToolRun RunTool(const std::string& exe, const std::string& args) {
    testsupport::TempDir io;
    const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + exe + " " + args + " >/dev/null 2>" +
                            io.file("err");
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testsupport::ReadFile(io.file("err"))};
}

// Whether some process holds the directory's lock (tried without waiting).
bool Locked(const std::string& dir) {
    const int fd = open((dir + "/bubbles.lock").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return held;
}

TEST(SaveOwnership, ASecondGameOnARunningSaveIsTurnedAwayUntilTheFirstIsKilled) {
    testsupport::TempDir dir;
    const std::string data = dir.path() + "data";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::string> args = {BUBBLES_BINARY, "--headless", "--frames", "1000000", "--data-dir", data};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t first = -1;
    ASSERT_EQ(posix_spawn(&first, BUBBLES_BINARY, &quiet, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&quiet);
    for (int i = 0; i < 500 && !Locked(data); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(Locked(data)) << "the first game never took its save";
    // Let the first game make its profile before the save is looked at.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string save = testsupport::ReadFile(data + "/kqgame3.db");

    const struct {
        const char* who;
        std::string exe, args, line;
    } seconds[] = {
        {"game", BUBBLES_BINARY, "--headless --frames 2 --data-dir " + data,
         "bubbles: another game is already running on the save in '" + data + "/'; close it first\n"},
        {"bot", BUBBLES_SIM, "--levels 1 --runs 1 --data-dir " + data,
         "bubbles-sim: another game is already running on the save in '" + data + "/'; close it first\n"},
    };
    for (const auto& s : seconds) {
        SCOPED_TRACE(s.who);
        ToolRun r = RunTool(s.exe, s.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, s.line);
    }
    EXPECT_EQ(testsupport::ReadFile(data + "/kqgame3.db"), save) << "the save is the first game's alone";

    kill(first, SIGKILL);
    int status = 0;
    waitpid(first, &status, 0);
    EXPECT_FALSE(Locked(data)) << "a killed game holds nothing";
    ToolRun again = RunTool(BUBBLES_BINARY, "--headless --frames 2 --data-dir " + data);
    EXPECT_EQ(again.exitCode, 0) << again.err;
}

// A first start on a disk too full for the save: one line says the profile
// cannot be made and why, and the game ends with status 1 instead of showing a
// map of a profile that does not exist. Needs root, for a small tmpfs.
TEST(SaveOwnership, AFullDiskOnTheFirstStartSaysSoAndShowsNoProfile) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    testsupport::TempDir dir;
    const std::string disk = dir.path() + "disk";
    std::filesystem::create_directories(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "tmpfs cannot be mounted here";
    struct Unmount {
        std::string at;
        ~Unmount() { umount(at.c_str()); }
    } unmount{disk};
    // Room for the configuration the game copies in, and a page more: not for a save.
    const auto config = std::filesystem::file_size(std::string(BUBBLES_ASSET_DIR) + "/kqgame3config.db");
    struct statvfs fs {};
    ASSERT_EQ(statvfs(disk.c_str(), &fs), 0);
    const unsigned long long free = fs.f_bavail * fs.f_frsize;
    ASSERT_GT(free, config + 8192);
    {
        std::ofstream filler(disk + "/filler", std::ios::binary);
        filler << std::string(free - config - 8192, 'x');
    }
    ToolRun r = RunTool(BUBBLES_BINARY, "--headless --frames 30 --data-dir " + disk + "/data");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const std::string line = "bubbles: cannot make or read the profile in '" + disk +
                             "/data/': database or disk is full\n";
    EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("===ShowDialog"), std::string::npos) << "no screen was shown: " << r.err;

    // With room again, the next start makes the profile.
    std::filesystem::remove(disk + "/filler");
    r = RunTool(BUBBLES_BINARY, "--headless --frames 2 --data-dir " + disk + "/data");
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace
