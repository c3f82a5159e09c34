// Two headless runs of the real game with one seed and one input script play
// the same game: the same picture and the same save at every frame looked at.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

// Four shots at level 1 (a tap fires at the point; the drag aims, then fires
// where it lifts), spread so that bursts, falls and the next cannon bubbles
// all come into the frames compared.
const char kShots[] =
    "# a few shots at level 1\n"
    "tap 90 200 700\n"
    "tap 200 420 640\n"
    "drag 320 320 200 500 700 10\n"
    "tap 420 100 600\n";

struct Outcome {
    int exitCode = -1;
    std::string screenshot;  // PNG bytes of the last frame
    std::string save;        // the save exported as JSON after the run
};

int Run(const std::string& args, const std::string& errFile) {
    const std::string cmd = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") + BUBBLES_BINARY + " " + args +
                            " >/dev/null 2>>" + errFile;
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A fresh profile each time, so nothing of one run reaches the other.
Outcome Play(const std::string& seedArgs, unsigned long frames, const std::string& script) {
    testsupport::TempDir dir;
    Outcome out;
    const std::string data = " --data-dir " + dir.path() + "data";
    out.exitCode = Run("--headless --level 1 --frames " + std::to_string(frames) + " " + seedArgs + " --script " +
                           script + " --screenshot " + dir.file("shot.png") + data,
                       dir.file("err"));
    if (out.exitCode != 0) return out;
    out.screenshot = testsupport::ReadFile(dir.file("shot.png"));
    out.exitCode = Run("--export-save " + dir.file("save.json") + data, dir.file("err"));
    out.save = testsupport::ReadFile(dir.file("save.json"));
    return out;
}

// Every run plays the same few shots, written once per test.
class ReproducibleRun : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testsupport::WriteFile(script, kShots)); }
    testsupport::TempDir scriptDir;
    const std::string script = scriptDir.file("shots.txt");
};

TEST_F(ReproducibleRun, OneSeedAndOneScriptGiveTheSameFramesAndTheSameSave) {
    // Before the first shot, while shots fly and burst, and after the last.
    for (unsigned long frames : {60ul, 240ul, 420ul, 650ul, 780ul}) {
        SCOPED_TRACE("frame " + std::to_string(frames));
        const Outcome a = Play("--seed 42", frames, script);
        const Outcome b = Play("--seed 42", frames, script);
        ASSERT_EQ(a.exitCode, 0);
        ASSERT_EQ(b.exitCode, 0);
        ASSERT_FALSE(a.screenshot.empty());
        ASSERT_FALSE(a.save.empty());
        EXPECT_TRUE(a.screenshot == b.screenshot) << "the two runs drew different pictures";
        EXPECT_EQ(a.save, b.save);
    }
}

TEST_F(ReproducibleRun, AnotherSeedDealsAnotherGame) {
    // The seed, not only the clock, decides: the colours dealt differ.
    const Outcome a = Play("--seed 42", 60, script);
    const Outcome b = Play("--seed 43", 60, script);
    ASSERT_EQ(a.exitCode, 0);
    ASSERT_EQ(b.exitCode, 0);
    EXPECT_FALSE(a.screenshot == b.screenshot);
}

TEST_F(ReproducibleRun, TheSaveTakesItsTimesFromTheRunsClock) {
    // A new profile stamps its health clock with the moment it is made: the
    // run's start, never the machine's time.
    struct Case {
        const char* args;
        const char* stamp;
    };
    for (const Case& c : {Case{"--seed 42", "\"PreAddTime\": 1767268800,"},
                          Case{"--seed 42 --clock 1800000000", "\"PreAddTime\": 1800000000,"}}) {
        SCOPED_TRACE(c.args);
        const Outcome run = Play(c.args, 30, script);
        ASSERT_EQ(run.exitCode, 0);
        EXPECT_NE(run.save.find(c.stamp), std::string::npos) << run.save;
    }
}

TEST_F(ReproducibleRun, AHeadlessRunWithoutASeedIsReproducibleToo) {
    // Neither the machine's clock nor its speed reaches the game: the
    // generator is seeded with 0 and the game clock starts at a fixed moment.
    const Outcome a = Play("", 420, script);
    const Outcome b = Play("", 420, script);
    ASSERT_EQ(a.exitCode, 0);
    ASSERT_EQ(b.exitCode, 0);
    EXPECT_TRUE(a.screenshot == b.screenshot);
}

}  // namespace
