// The real game binary, headless: the back key in a level asks whether to
// leave it, and on the map whether to quit; "yes" to the second ends the game
// with status 0.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

TEST(QuitQuestion, YesOnTheMapEndsTheGameWithStatusZero) {
    testsupport::TempDir dir;
    // By frame 500 the goal and the ready-go signs are over and the level is
    // played; the yes button of the question sits at (170, 312) on a 640 x 960 screen.
    ASSERT_TRUE(testsupport::WriteFile(dir.file("input.txt"),
                                       "500 back\n"
                                       "tap 620 170 312\n"
                                       "800 back\n"
                                       "tap 920 170 312\n"));
    const std::string cmd = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") + BUBBLES_BINARY +
                            " --headless --level 1 --frames 3000 --script " + dir.file("input.txt") +
                            " --data-dir " + dir.file("data") + " >" + dir.file("out") + " 2>" + dir.file("err");
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << testsupport::ReadFile(dir.file("err"));
    EXPECT_EQ(WEXITSTATUS(status), 0) << testsupport::ReadFile(dir.file("err"));
    const std::string reports = testsupport::ReadFile(dir.file("data/analytics.log"));
    EXPECT_NE(reports.find("\tfailLevel\tLevel1\t"), std::string::npos) << "the level was left: " << reports;
    EXPECT_NE(reports.find("\tend\t"), std::string::npos) << "the game was ended by the question: " << reports;
}

}  // namespace
