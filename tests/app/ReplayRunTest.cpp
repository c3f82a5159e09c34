// The real binary records a headless game and plays it back to the same
// score, stars and board; a damaged, foreign or outdated replay is refused
// with one line and exit status 1; a replay leaves the player's save alone.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "gameplay/LevelReplay.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs the game binary and the bot simulator as child processes and judges them by exit status,
// captured output and the files they leave. One recording, made once for the suite, is replayed as
// it is, replayed over an existing save, and spoiled in several ways to see it refused. The bot
// tests go the other way round: the simulator writes the replays, and the game must reach the
// outcome stored in each. Expected result lines are built with replay::OutcomeText from the parsed
// file, so no score is written into the tests.
struct Ran {
    int exitCode = -1;
    std::string out, err;
};

// Runs the binary to its end and gathers its status and both streams. The streams go to "out" and
// "err" in dir, so a second call with the same dir overwrites the first one's files; the returned
// strings are copies and stay valid. The arguments pass through the shell unquoted, so paths in
// them must hold no spaces.
Ran Bubbles(const testsupport::TempDir& dir, const std::string& args) {
    const std::string cmd = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") + BUBBLES_BINARY + " " + args +
                            " >" + dir.file("out") + " 2>" + dir.file("err");
    const int status = std::system(cmd.c_str());
    Ran r;
    // A run that did not exit normally gives -1, which no test can mistake for success or for the
    // status 1 of a refusal.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = testsupport::ReadFile(dir.file("out"));
    r.err = testsupport::ReadFile(dir.file("err"));
    return r;
}

// Twelve shots at level 2, left and right and off the walls; the run stops
// while the level is still on, so the recording ends as left.
std::string Shots() {
    std::string s = "# twelve shots, one every 130 frames once the ready-go sign has gone\n";
    const int xs[] = {120, 520, 300, 60, 400, 220, 580, 340, 160, 460, 250, 390};
    // The shots start at frames 400, 530 and so on up to 400 + 11 * 130 = 1830, well inside the
    // 2400 frames recorded.
    int frame = 400;
    for (int x : xs) {
        s += "drag " + std::to_string(frame) + " 320 500 " + std::to_string(x) + " 700 6\n";
        frame += 130;
    }
    return s;
}

class ReplayRun : public ::testing::Test {
protected:
    // Records the game once for the whole suite: it is what every case replays.
    static void SetUpTestSuite() {
        dir_ = new testsupport::TempDir();
        testsupport::WriteFile(dir_->file("shots.txt"), Shots());
        const Ran rec = Bubbles(*dir_, "--headless --frames 2400 --level 2 --seed 11 --script " + dir_->file("shots.txt") +
                                           " --record " + dir_->file("game.txt") + " --data-dir " + dir_->file("data"));
        // Nothing is asserted here: the status and stderr are kept, and each case that needs the
        // recording asserts them first, showing stderr when the recording failed.
        recordExit_ = rec.exitCode;
        recordErr_ = rec.err;
        recorded_ = testsupport::ReadFile(dir_->file("game.txt"));
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // Static because the recording outlives the single test objects; the directory is a pointer so
    // that it is made and removed with the suite.
    static testsupport::TempDir* dir_;
    static int recordExit_;
    static std::string recordErr_, recorded_;
};

testsupport::TempDir* ReplayRun::dir_ = nullptr;
int ReplayRun::recordExit_ = -1;
std::string ReplayRun::recordErr_, ReplayRun::recorded_;

TEST_F(ReplayRun, AGameRecordedByTheBinaryReplaysThroughItToTheSameResult) {
    ASSERT_EQ(recordExit_, 0) << recordErr_;
    replay::Replay r;
    std::string error;
    ASSERT_TRUE(replay::Parse(recorded_, "game.txt", r, error)) << error << "\n" << recorded_;
    EXPECT_EQ(r.level, 2);
    EXPECT_EQ(r.version, BUBBLES_VERSION_NAME);
    // At least twelve, not exactly: other events, such as a dismissed lesson, are recorded beside
    // the shots.
    EXPECT_GE(r.events.size(), 12u) << recorded_;
    ASSERT_TRUE(r.hasOutcome);
    EXPECT_GT(r.outcome.score, 0) << recorded_;

    // The replay gets its own directory and profile, so the recording run's save and output files
    // play no part.
    testsupport::TempDir run;
    const Ran play = Bubbles(run, "--headless --replay " + dir_->file("game.txt") + " --data-dir " + run.file("data") +
                                      " --screenshot " + run.file("end.png"));
    EXPECT_EQ(play.exitCode, 0) << play.err;
    // One line on stdout, and it is the recorded result.
    EXPECT_EQ(play.out, "replay: level 2 " + replay::OutcomeText(r.outcome) + " (left)\n") << play.err;
    EXPECT_FALSE(testsupport::ReadFile(run.file("end.png")).empty());
}

TEST_F(ReplayRun, AReplayLeavesThePlayersSaveAsItWas) {
    ASSERT_EQ(recordExit_, 0) << recordErr_;
    testsupport::TempDir run;
    // The recording's own data directory, so the replay runs over a save that a real game has
    // left. Only the exports and captured output go to the new directory.
    const std::string data = " --data-dir " + dir_->file("data");
    ASSERT_EQ(Bubbles(run, "--export-save " + run.file("before.json") + data).exitCode, 0);
    const Ran play = Bubbles(run, "--headless --replay " + dir_->file("game.txt") + data);
    EXPECT_EQ(play.exitCode, 0) << play.err;
    // Both exports must succeed, or two missing files would compare equal as empty strings.
    ASSERT_EQ(Bubbles(run, "--export-save " + run.file("after.json") + data).exitCode, 0);
    EXPECT_EQ(testsupport::ReadFile(run.file("after.json")), testsupport::ReadFile(run.file("before.json")));
}

TEST(ReplayRecord, ARecordingThatCannotBeWrittenSaysSoAndFailsTheRun) {
    testsupport::TempDir run;
    // The run ends with the level still on: written as left, into a folder that is not there.
    const Ran r = Bubbles(run, "--headless --frames 200 --level 2 --record " + run.file("no/such/dir/game.txt") +
                                   " --data-dir " + run.file("data"));
    // The game itself ran normally; the status has to report the lost recording.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("no/such/dir/game.txt: cannot write the replay"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
}

// Replaces the first occurrence only. A missing piece fails the test at once, since the text would
// come back undamaged and the case would test nothing. The piece to replace must not be empty, as
// an empty one is found at position 0.
std::string Spoil(const std::string& text, const std::string& from, const std::string& to) {
    std::string out = text;
    const size_t at = out.find(from);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no \"" << from << "\" in the recording";
        return out;
    }
    out.replace(at, from.size(), to);
    return out;
}

// Returns the first line beginning with start, without its newline, or "" if there is none. The
// leading newline in the search keeps it from matching inside a line, and also means the very
// first line is never found. In "a\nshot 5\n" the match is at 1 and the next newline at 8, so 8 -
// 1 - 1 = 6 characters are taken: "shot 5".
std::string LineOf(const std::string& text, const std::string& start) {
    const size_t at = text.find("\n" + start);
    if (at == std::string::npos) return "";
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

TEST_F(ReplayRun, DamagedOrOutdatedReplaysAreRefusedWithOneLine) {
    ASSERT_EQ(recordExit_, 0) << recordErr_;
    const std::string firstShot = LineOf(recorded_, "shot ");
    // The remainder starts at the newline ending the first shot, so a shot on the very next line
    // is still found.
    const std::string secondShot = LineOf(recorded_.substr(recorded_.find(firstShot) + firstShot.size()), "shot ");
    ASSERT_FALSE(secondShot.empty()) << recorded_;
    const std::string hash = LineOf(recorded_, "level-hash ");
    // The lesson the first touch dismissed comes before the first shot.
    auto lineNo = [&](const std::string& line) {
        // Counts the newlines up to and including the one before the line, plus one: for "b" in
        // "a\nb\n" that is 1 + 1 = 2. The line must be given whole, as it is matched between two
        // newlines.
        const size_t at = recorded_.find("\n" + line + "\n");
        return std::to_string(1 + std::count(recorded_.begin(), recorded_.begin() + long(at) + 1, '\n'));
    };
    const std::string firstLine = lineNo(firstShot), secondLine = lineNo(secondShot);
    ASSERT_NE(LineOf(recorded_, "lesson "), "") << "the first touch dismissed no lesson:\n" << recorded_;
    struct Case {
        const char* name;
        std::string text;
        std::string says;  // after "FILE"
        bool beforeLaunch;  // refused by the reader, before the game starts
    };
    // Ends just before the second shot, so the first shot's line is the last one and the one the
    // message must name.
    const std::string truncated = recorded_.substr(0, recorded_.find(secondShot));
    // Each spoiled case changes one thing in a good recording, so the refusal can only come from
    // that. The NaN case swaps the last field of the first shot; the order case gives the second
    // shot frame 1, earlier than the first shot's. The version and level cases parse well and are
    // refused later, so they are not held to a single line of stderr.
    const Case cases[] = {
        // Cut after the first shot: the lesson and that shot are what is left.
        {"truncated", truncated, ":" + firstLine + ": the file ends after 2 of the", true},
        {"another version", Spoil(recorded_, "version " BUBBLES_VERSION_NAME, "version 0.0.1"),
         ": recorded by version 0.0.1", false},
        {"changed level", Spoil(recorded_, hash, "level-hash " + std::string(64, '0')),
         ": level 2 has changed since this game was recorded", false},
        {"huge count", Spoil(recorded_, LineOf(recorded_, "events "), "events 4000000000"), ":7: \"events\" expects a count",
         true},
        {"bad number", Spoil(recorded_, "level 2\n", "level two\n"), ":3: \"level\" expects a level number", true},
        {"NaN angle", Spoil(recorded_, firstShot, firstShot.substr(0, firstShot.rfind(' ')) + " nan"),
         ":" + firstLine + ": the aim \"nan\" is not", true},
        {"frames out of order", Spoil(recorded_, secondShot, "shot 1 0.000"), ":" + secondLine + ": frame 1 comes after", true},
        {"foreign file", "P6\n640 960\n255\n", ":1: not a replay file", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir run;
        const std::string file = run.file("replay.txt");
        ASSERT_TRUE(testsupport::WriteFile(file, c.text));
        const Ran r = Bubbles(run, "--headless --replay " + file + " --data-dir " + run.file("data"));
        EXPECT_EQ(r.exitCode, 1) << r.err;
        // The message has to open with the path as given on the command line, followed by the line
        // number where the case has one.
        EXPECT_NE(r.err.find(file + c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "a refused replay has no result";
        if (c.beforeLaunch) {
            // The first newline is also the last character, so there is exactly one line.
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "more than one line:\n" << r.err;
        }
    }
}

TEST(BotReplays, ACasualGameThatDeclinedTheCurseReliefReplaysToItsLoss) {
    testsupport::TempDir run;
    const std::string dir = run.file("replays");
    // The casual bot declines relief; level 6 curses the board, and its third
    // game (seed 1) is one the curse ends.
    const std::string cmd = std::string(BUBBLES_SIM) + " --levels 6 --run 3 --seed 1 --bot casual --replays " +
                            dir + " >/dev/null 2>" + run.file("sim.err");
    ASSERT_EQ(std::system(cmd.c_str()), 0) << testsupport::ReadFile(run.file("sim.err"));
    replay::Replay r;
    std::string error;
    ASSERT_TRUE(replay::Load(dir + "/level-006.txt", r, error)) << error;
    // Checked before back(), which is undefined on an empty list.
    ASSERT_FALSE(r.events.empty());
    // The declined relief must be the last event, otherwise this seed no longer gives the game the
    // test is about.
    ASSERT_EQ(r.events.back().kind, replay::Event::Kind::Decline) << testsupport::ReadFile(dir + "/level-006.txt");
    ASSERT_TRUE(r.hasOutcome);
    EXPECT_FALSE(r.outcome.passed);
    const Ran play = Bubbles(run, "--headless --replay " + dir + "/level-006.txt --data-dir " + run.file("data"));
    EXPECT_EQ(play.exitCode, 0) << play.err;
    // No "(left)" here, unlike the recorded game above: this one was played to its end.
    EXPECT_EQ(play.out, "replay: level 6 " + replay::OutcomeText(r.outcome) + "\n") << play.err;
}

TEST(BotReplays, EachLevelsBestBotGameReplaysThroughTheBinaryToTheSameResult) {
    testsupport::TempDir run;
    const std::string dir = run.file("replays");
    // Three levels with two games each. The trace on stderr gives every game's score, which is how
    // the test learns the best one independently of the replay files.
    const std::string cmd = std::string(BUBBLES_SIM) + " --levels 4-6 --runs 2 --jobs 2 --seed 5 --trace --replays " + dir +
                            " >" + run.file("sim.out") + " 2>" + run.file("sim.err");
    ASSERT_EQ(std::system(cmd.c_str()), 0) << testsupport::ReadFile(run.file("sim.err"));
    // The best score of each level, from the bot's own account of its games.
    std::map<int, long> best;
    std::istringstream trace(testsupport::ReadFile(run.file("sim.err")));
    for (std::string line; std::getline(trace, line);) {
        int level = 0, game = 0;
        char verdict[16] = {};
        float score = 0;
        // Lines that do not yield all four fields are skipped. The width 15 leaves room for the
        // terminator in verdict. The maximum is kept per level, so the order of the lines does not
        // matter, and starting from -1 lets a score of 0 count.
        if (std::sscanf(line.c_str(), "level %d run %d: %15s score %f", &level, &game, verdict, &score) == 4)
            best[level] = std::max(best.count(level) ? best[level] : -1L, std::lround(score));
    }
    ASSERT_EQ(best.size(), 3u) << testsupport::ReadFile(run.file("sim.err"));
    int reliefs = 0;
    for (int level = 4; level <= 6; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        char name[32];
        // Level 4 gives "/level-004.txt".
        std::snprintf(name, sizeof name, "/level-%03d.txt", level);
        replay::Replay r;
        std::string error;
        ASSERT_TRUE(replay::Load(dir + name, r, error)) << error;
        ASSERT_TRUE(r.hasOutcome);
        EXPECT_EQ(r.level, level);
        EXPECT_EQ(r.outcome.score, best[level]) << "the replay kept is not of the best game";
        // Adds 1 for each lifted curse, summed over all three levels because only the total is
        // checked.
        for (const replay::Event& e : r.events) reliefs += e.kind == replay::Event::Kind::Relieve;
        const Ran play = Bubbles(run, "--headless --replay " + dir + name + " --data-dir " + run.file("data"));
        EXPECT_EQ(play.exitCode, 0) << play.err;
        // Matches the start of the output only, so an ending after the outcome is allowed.
        EXPECT_EQ(play.out.rfind("replay: level " + std::to_string(level) + " " + replay::OutcomeText(r.outcome), 0), 0u)
            << play.out;
    }
    // Level 6 curses the board; the bot lifts the curse and the replay with it.
    EXPECT_GT(reliefs, 0) << "no game lifted a curse: the relief is not tested";
    // Only the kept replays are left in the directory.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        (void)entry;
        ++files;
    }
    // Six games were played, so one file per level shows that the lesser game of each pair left
    // none behind.
    EXPECT_EQ(files, 3);
}

}  // namespace
