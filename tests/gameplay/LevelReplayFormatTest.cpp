// The replay file: what it writes reads back the same, every damaged or
// foreign file is refused with the line that is wrong, and a failed write
// leaves nothing half-written.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "gameplay/LevelReplay.h"
#include "tests/support/TestSupport.h"

namespace {

// Sixty-four hexadecimal digits, the length the level hash must have: the "short level hash" case
// drops one of them and is refused. Sample and Good share the value, and it must stay defined
// above kCutAfterSwap, whose start-up initialisation calls Good.
const std::string kHash(64, 'a');

// A replay that strains the format: the seed is the largest 32-bit value, the aims reach 70
// degrees, and several neighbouring events share a frame (300, 320, 350 and 400). Frames may
// repeat only for certain pairs; a swap on the frame of a shot is refused in the damaged cases
// below.
replay::Replay Sample() {
    replay::Replay r;
    r.version = "1.0.0";
    r.level = 12;
    r.levelHash = kHash;
    r.seed = 4294967295u;
    // The array index is the item number less 101, so these two stand for start items 102 and 104.
    r.startItems[1] = true;
    r.startItems[3] = true;
    // Each event gives its kind, frame, aim in thousandths of a degree and prop number. Kinds that
    // take no aim carry 0 there, and a lesson's last value is the prop tapped, with 0 for none.
    // The aim of -500 is half a degree to the negative side, where the sign has to survive a whole
    // part of zero.
    r.events = {{replay::Event::Kind::Shot, 0, -500},
                {replay::Event::Kind::Swap, 31, 0},
                {replay::Event::Kind::Pause, 60, 0},
                {replay::Event::Kind::Resume, 200, 0},
                {replay::Event::Kind::Shot, 245, 70000},
                {replay::Event::Kind::Relieve, 300, 0},
                // The turn comes back with the relief: a shot may follow in the same frame.
                {replay::Event::Kind::Shot, 300, 12},
                // A tap on the de-icer dismisses its lesson: both in one frame,
                // and the next lesson screen's tap fires the next shot.
                {replay::Event::Kind::Prop, 320, 0, 10},
                {replay::Event::Kind::Lesson, 320, 0, 10},
                {replay::Event::Kind::Lesson, 350, 0, 0},
                {replay::Event::Kind::Shot, 350, 1000},
                {replay::Event::Kind::Prop, 380, 0, 13},
                {replay::Event::Kind::Shot, 400, -69999},
                {replay::Event::Kind::Leave, 400, 0}};
    // The outcome is optional in a replay, so the flag has to be set for the round trip to cover
    // it.
    r.hasOutcome = true;
    r.outcome = {1820, 2, true, "0123456789abcdef"};
    return r;
}

// A well-formed file, line by line, for the damaged cases to spoil.
std::string Good() {
    // The damaged cases count on this exact layout, since each names the line its fault is
    // reported on. Adding or moving a line here shifts those expected numbers. The event frames
    // 10, 40 and 90 leave room on both sides for a case to move the swap too early or too late.
    return std::string("bubbles-replay 2\n") +  // 1
           "version 1.0.0\n" +                  // 2
           "level 3\n" +                        // 3
           "level-hash " + kHash + "\n" +       // 4
           "seed 77\n" +                        // 5
           "start-items none\n" +               // 6
           "events 3\n" +                       // 7
           "shot 10 -12.5\n" +                  // 8
           "swap 40\n" +                        // 9
           "shot 90 3\n" +                      // 10
           "result 880 1 failed 8122bda20783c25f\n";  // 11
}

// Changes the first match only, and the searched text may span several lines. A text that is not
// found is reported as a failure, so a case cannot silently run on the undamaged sample.
// ADD_FAILURE is used because the ASSERT macros need a function that returns void.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at == std::string::npos) ADD_FAILURE() << "no \"" << from << "\" in the sample";
    else text.replace(at, from.size(), to);
    return text;
}

TEST(ReplayFile, WhatIsWrittenReadsBackTheSame) {
    const replay::Replay r = Sample();
    replay::Replay back;
    std::string error;
    // The name "r.txt" only labels error messages here; Parse works on the text it is given.
    ASSERT_TRUE(replay::Parse(replay::Format(r), "r.txt", back, error)) << error;
    EXPECT_EQ(back.version, r.version);
    EXPECT_EQ(back.level, r.level);
    EXPECT_EQ(back.levelHash, r.levelHash);
    EXPECT_EQ(back.seed, r.seed);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back.startItems[i], r.startItems[i]) << "start item " << 101 + i;
    // The sizes must agree before the loop indexes both lists, so a mismatch ends the test here.
    ASSERT_EQ(back.events.size(), r.events.size());
    for (size_t i = 0; i < r.events.size(); ++i) {
        EXPECT_EQ(back.events[i].kind, r.events[i].kind) << "event " << i;
        EXPECT_EQ(back.events[i].frame, r.events[i].frame) << "event " << i;
        EXPECT_EQ(back.events[i].aimMillidegrees, r.events[i].aimMillidegrees) << "event " << i;
        EXPECT_EQ(back.events[i].prop, r.events[i].prop) << "event " << i;
    }
    ASSERT_TRUE(back.hasOutcome);
    EXPECT_EQ(back.outcome, r.outcome);
}

// Checks both directions for each value: the text AimText gives, and the number Parse makes of
// that text. The values cover a lost sign (-500 has a whole part of 0), missing zero padding (7
// must give "0.007", not "0.7") and the edge of the allowed range (70000).
TEST(ReplayFile, AimsAreWrittenAndReadInThousandthsOfADegree) {
    struct Case {
        int millidegrees;
        const char* text;
    };
    for (const Case& c : {Case{0, "0.000"}, Case{-500, "-0.500"}, Case{70000, "70.000"}, Case{-12345, "-12.345"},
                          Case{7, "0.007"}}) {
        EXPECT_EQ(replay::AimText(c.millidegrees), c.text);
        replay::Replay back;
        std::string error;
        // Only the aim of the third event changes. Its frame stays 90, so the order of events
        // still holds and the result is found at index 2.
        ASSERT_TRUE(replay::Parse(Replace(Good(), "shot 90 3\n", std::string("shot 90 ") + c.text + "\n"), "r.txt",
                                  back, error))
            << error;
        EXPECT_EQ(back.events[2].aimMillidegrees, c.millidegrees) << c.text;
    }
    // Shorter decimals are read as the thousandths they stand for.
    replay::Replay back;
    std::string error;
    ASSERT_TRUE(replay::Parse(Good(), "r.txt", back, error)) << error;
    // The digits after the point are filled up to three: in "-12.5" the 5 counts as 500
    // thousandths, giving -12500, and "3" with no point gives 3000.
    EXPECT_EQ(back.events[0].aimMillidegrees, -12500);
    EXPECT_EQ(back.events[2].aimMillidegrees, 3000);
    // Comments, blank lines and Windows line ends are fine.
    ASSERT_TRUE(replay::Parse("# a game\n\n" + Replace(Good(), "seed 77\n", "seed 77\r\n"), "r.txt", back, error))
        << error;
    // The seed would not be a plain number if the carriage return were kept with it. The text also
    // shows that a comment and a blank line may stand before the format line.
    EXPECT_EQ(back.seed, 77u);
}

// One spoiled file and the refusal expected for it. The name is turned into the test's name, so
// names must stay distinct after that conversion.
struct Damaged {
    const char* name;
    // A std::string rather than a C string, because the "picture" and "zero byte" cases contain
    // zero bytes, which would end a C string early. Those cases pass an explicit length for the
    // same reason.
    std::string text;
    int line;
    const char* says;
};

class DamagedReplay : public ::testing::TestWithParam<Damaged> {};

// Parse must fail, and its error must be a single line that starts with the file name and line
// number and contains the expected words.
TEST_P(DamagedReplay, IsRefusedWithItsLine) {
    const Damaged& c = GetParam();
    replay::Replay out;
    std::string error;
    ASSERT_FALSE(replay::Parse(c.text, "r.txt", out, error));
    EXPECT_EQ(error.rfind("r.txt:" + std::to_string(c.line) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
}

const std::string kCutAfterSwap = Good().substr(0, Good().find("shot 90"));

INSTANTIATE_TEST_SUITE_P(
    ReplayFile, DamagedReplay,
    ::testing::Values(
        Damaged{"empty", "", 1, "empty"},
        Damaged{"foreign text", "level 3\nshot 1 2\n", 1, "not a replay file"},
        Damaged{"picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 1, "not a replay file"},
        Damaged{"zero byte", Replace(Good(), "seed 77", std::string("seed 7\0", 7)), 5, "zero byte"},
        Damaged{"earlier format", Replace(Good(), "bubbles-replay 2", "bubbles-replay 1"), 1, "format 1 is not one"},
        Damaged{"later format", Replace(Good(), "bubbles-replay 2", "bubbles-replay 3"), 1, "format 3"},
        Damaged{"cut in the header", Good().substr(0, Good().find("seed")), 4, "ends before its events"},
        Damaged{"cut among the events", kCutAfterSwap, 9, "ends after 2 of the 3 events"},
        Damaged{"cut with the result", Replace(Good(), "shot 90 3\n", ""), 10, "announces 3 events but holds 2"},
        Damaged{"huge count", Replace(Good(), "events 3", "events 99999999999999999999"), 7, "count from 0 to"},
        Damaged{"count past the limit", Replace(Good(), "events 3", "events 20001"), 7, "count from 0 to 20000"},
        Damaged{"negative count", Replace(Good(), "events 3", "events -3"), 7, "count"},
        Damaged{"more events than announced", Replace(Good(), "events 3", "events 2"), 10, "more events than the 2"},
        Damaged{"level not a number", Replace(Good(), "level 3", "level 3x"), 3, "level number"},
        Damaged{"level zero", Replace(Good(), "level 3", "level 0"), 3, "level number"},
        Damaged{"seed too large", Replace(Good(), "seed 77", "seed 4294967296"), 5, "\"seed\" expects"},
        Damaged{"seed negative", Replace(Good(), "seed 77", "seed -1"), 5, "\"seed\" expects"},
        Damaged{"short level hash", Replace(Good(), kHash, kHash.substr(1)), 4, "64 hexadecimal"},
        Damaged{"missing seed", Replace(Good(), "seed 77\n", ""), 6, "\"seed\" line is missing"},
        Damaged{"seed twice", Replace(Good(), "seed 77\n", "seed 77\nseed 78\n"), 6, "given twice"},
        Damaged{"unknown start item", Replace(Good(), "start-items none", "start-items 105"), 6, "not a start item"},
        Damaged{"frame with exponent", Replace(Good(), "swap 40", "swap 4e1"), 9, "not a whole number"},
        Damaged{"frame with plus", Replace(Good(), "swap 40", "swap +40"), 9, "not a whole number"},
        Damaged{"frame beyond a day", Replace(Good(), "swap 40", "swap 5184001"), 9, "not a whole number"},
        Damaged{"frames out of order", Replace(Good(), "swap 40", "swap 5"), 9, "must be in order"},
        Damaged{"idle for a day", Replace(Good(), "swap 40", "swap 5184000"), 9, "idles at most 54000 frames"},
        Damaged{"idle past a quarter hour", Replace(Good(), "swap 40", "swap 54011"), 9, "comes 54001 frames after"},
        Damaged{"two events on one frame", Replace(Good(), "swap 40", "swap 10"), 9, "must be in order"},
        Damaged{"NaN aim", Replace(Good(), "shot 90 3", "shot 90 nan"), 10, "aim \"nan\""},
        Damaged{"infinite aim", Replace(Good(), "shot 90 3", "shot 90 -inf"), 10, "aim \"-inf\""},
        Damaged{"aim with exponent", Replace(Good(), "shot 90 3", "shot 90 1e1"), 10, "aim"},
        Damaged{"aim outside the cone", Replace(Good(), "shot 90 3", "shot 90 70.001"), 10, "-70 to 70"},
        Damaged{"aim too fine", Replace(Good(), "shot 90 3", "shot 90 3.1415"), 10, "three decimals"},
        Damaged{"shot without aim", Replace(Good(), "shot 90 3", "shot 90"), 10, "a frame and an aim"},
        Damaged{"unknown event", Replace(Good(), "swap 40", "jump 40"), 9, "unexpected \"jump\""},
        Damaged{"prop without its number", Replace(Good(), "swap 40", "prop 40"), 9, "a frame and a prop number"},
        Damaged{"unknown prop", Replace(Good(), "swap 40", "prop 40 14"), 9, "\"14\" is not a prop of the props bar (4 to 13)"},
        Damaged{"start item used as a prop", Replace(Good(), "swap 40", "prop 40 101"), 9, "not a prop of the props bar"},
        Damaged{"prop below the bar", Replace(Good(), "swap 40", "prop 40 3"), 9, "not a prop of the props bar"},
        Damaged{"no prop used", Replace(Good(), "swap 40", "prop 40 0"), 9, "not a prop of the props bar"},
        Damaged{"huge prop", Replace(Good(), "swap 40", "prop 40 99999999999999999999"), 9, "not a prop"},
        Damaged{"negative prop", Replace(Good(), "swap 40", "prop 40 -6"), 9, "not a prop"},
        Damaged{"prop out of order", Replace(Good(), "swap 40", "prop 9 6"), 9, "must be in order"},
        Damaged{"prop frame not a number", Replace(Good(), "swap 40", "prop x 6"), 9, "not a whole number"},
        Damaged{"lesson without the tap's prop", Replace(Good(), "swap 40", "lesson 40"), 9, "the prop tapped (0 for none)"},
        Damaged{"lesson tapped on no prop", Replace(Good(), "swap 40", "lesson 40 2"), 9, "4 to 13, or 0 for none"},
        Damaged{"lesson out of order", Replace(Good(), "swap 40", "lesson 9 0"), 9, "must be in order"},
        Damaged{"lesson after leaving", Replace(Good(), "swap 40\nshot 90 3", "leave 40\nlesson 40 0"), 10, "nothing can follow"},
        Damaged{"event after leaving", Replace(Good(), "swap 40", "leave 40"), 10, "nothing can follow"},
        Damaged{"event after declining", Replace(Good(), "swap 40", "decline 40"), 10, "the level is lost"},
        Damaged{"stars beyond three", Replace(Good(), "880 1 failed", "880 4 failed"), 11, "0 to 3"},
        Damaged{"verdict unknown", Replace(Good(), "880 1 failed", "880 1 maybe"), 11, "\"passed\" or \"failed\""},
        Damaged{"line after the result", Good() + "shot 100 1\n", 12, "after the result"}),
    [](const ::testing::TestParamInfo<Damaged>& info) { return testsupport::CaseName(info.param.name); });

// Each refusal has its own wording, so the checks tell a missing path, a directory, an oversized
// file and a special file apart. The good file comes last, using the same output and error
// variables, to show that earlier refusals do not spoil a later load.
TEST(ReplayFile, LoadRefusesWhatIsNoReplayFile) {
    testsupport::TempDir dir;
    replay::Replay out;
    std::string error;
    EXPECT_FALSE(replay::Load(dir.file("missing.txt"), out, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    EXPECT_FALSE(replay::Load(dir.path(), out, error));
    EXPECT_NE(error.find("is a directory"), std::string::npos) << error;
    // Far larger than any replay: refused without reading it all.
    ASSERT_TRUE(testsupport::WriteFile(dir.file("huge.txt"), Good() + std::string(replay::kMaxFileBytes, '#')));
    // The file begins with a complete replay and the padding is one long comment line, so its size
    // is what sets it apart.
    EXPECT_FALSE(replay::Load(dir.file("huge.txt"), out, error));
    EXPECT_NE(error.find("larger than a replay"), std::string::npos) << error;
    // A FIFO would hold the game waiting with nothing said.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // Nothing opens this FIFO for writing, so an ordinary blocking open for reading would never
    // return. If Load stopped checking the file type first, this test would hang rather than fail.
    EXPECT_FALSE(replay::Load(dir.file("fifo"), out, error));
    EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
    ASSERT_TRUE(testsupport::WriteFile(dir.file("good.txt"), Good()));
    EXPECT_TRUE(replay::Load(dir.file("good.txt"), out, error)) << error;
    EXPECT_EQ(out.level, 3);
}

// CheckRecordPath and Save must give the same answer for every path in the table: a new or
// existing regular file is taken, while a FIFO, a device and a directory are refused.
TEST(ReplayFile, RecordingReplacesOnlyARegularFile) {
    testsupport::TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    ASSERT_TRUE(testsupport::WriteFile(dir.file("old.txt"), "old"));
    struct Case {
        std::string path;
        bool takes;
    } cases[] = {{dir.file("new.txt"), true}, {dir.file("old.txt"), true}, {dir.file("fifo"), false},
                 {"/dev/null", false}, {dir.path(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_EQ(replay::CheckRecordPath(c.path, error), c.takes) << error;
        replay::Replay r;
        // Runs even when the check above has refused the path, so Save has to refuse it by itself
        // and not rely on the caller having asked first.
        EXPECT_EQ(replay::Save(c.path, r, error), c.takes) << error;
    }
    // A save that renames a finished file over its target would replace the FIFO with a regular
    // file, so the type is looked at again after the attempts.
    struct stat st {};
    ASSERT_EQ(stat(dir.file("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "left as it was";
}

// Forces a write error with a file size limit, then checks that the old content survives and the
// directory holds no leftover. The same replay is saved again once the limit is lifted, which
// shows that the limit caused the failure.
TEST(ReplayFile, AFailedWriteLeavesTheOldFileAndNothingBesideIt) {
    testsupport::TempDir dir;
    const std::string path = dir.file("game.txt");
    ASSERT_TRUE(testsupport::WriteFile(path, "the old replay\n"));
    replay::Replay big = Sample();
    big.events.clear();
    // Frames rise by one from 0 and the aims stay below 2 degrees, so the replay is valid and can
    // be loaded back at the end. Each shot line takes at least 13 bytes, so 2000 of them go far
    // past the 512 allowed.
    for (long f = 0; f < 2000; ++f) big.events.push_back({replay::Event::Kind::Shot, f, int(f % 70000)});

    // The disk fills up part-way: files may not grow past 512 bytes.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write returns an error instead, and Save can report it.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, since an unprivileged process could
    // not raise it again afterwards.
    small.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    // The result is kept and checked later, because the limit and the signal setting apply to the
    // whole process and must be put back before anything else writes a file.
    const bool saved = replay::Save(path, big, error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_NE(error.find("nothing was written"), std::string::npos) << error;
    // Opening the target for writing directly would already have emptied it, so the old text
    // survives only if the target is left alone until the new content is complete.
    EXPECT_EQ(testsupport::ReadFile(path), "the old replay\n");
    // Counts everything in the directory: game.txt alone gives 1, and an abandoned temporary file
    // would make it 2.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1) << "a partial file was left beside the replay";

    // With room, the same replay replaces the old one whole.
    ASSERT_TRUE(replay::Save(path, big, error)) << error;
    replay::Replay back;
    ASSERT_TRUE(replay::Load(path, back, error)) << error;
    EXPECT_EQ(back.events.size(), big.events.size());
}

// Covers two targets that cannot be written: a path that is itself a directory, and a file whose
// parent directories do not exist.
TEST(ReplayFile, SavingOntoADirectoryIsRefused) {
    testsupport::TempDir dir;
    std::string error;
    EXPECT_FALSE(replay::Save(dir.path(), Sample(), error));
    EXPECT_NE(error.find("is a directory"), std::string::npos) << error;
    // Save does not create missing parent directories; it fails and says so.
    EXPECT_FALSE(replay::Save(dir.file("no/such/dir/game.txt"), Sample(), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

}  // namespace
