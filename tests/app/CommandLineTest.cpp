// The command line: parsing (a table of good and bad argument lists) and a few
// runs of the real binary.
#include <gtest/gtest.h>

#include <filesystem>
#include <SDL_image.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/CommandLine.h"
#include "tests/support/TestSupport.h"

namespace {

// Puts a program name in front, because ParseCommandLine gets the usual argument list in which the
// first entry is the program itself.
ParseResult Parse(std::vector<const char*> args, CommandLine& out) {
    args.insert(args.begin(), "bubbles");
    return ParseCommandLine(int(args.size()), args.data(), out);
}

// Holds the rule for usage errors: exit code 2 and a single line that starts with the program name
// and names the bad value.
TEST(CommandLineParse, BadArgumentsGiveOneMessageAndUsageExit) {
    struct Case {
        std::vector<const char*> args;
        const char* messagePart;
    };
    // The rows cover values that are missing, empty, out of range or followed by stray letters,
    // and options that exclude or need each other. An option is never taken as another one's
    // value: in "--frames --headless" the value counts as missing.
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"-h"}, "unexpected argument '-h'"},
        {{"level3"}, "unexpected argument 'level3'"},
        {{"--headless"}, "--headless needs --frames"},
        {{"--headless", "--frames"}, "--frames needs a value"},
        {{"--frames", "--headless"}, "--frames needs a value"},
        {{"--headless", "--frames", "0"}, "positive whole number, got '0'"},
        {{"--headless", "--frames", "-3"}, "positive whole number, got '-3'"},
        {{"--headless", "--frames", "12x"}, "got '12x'"},
        {{"--headless", "--frames", "99999999999999999999"}, "positive whole number"},
        {{"--seed", "abc"}, "--seed expects a whole number, got 'abc'"},
        {{"--headless", "--frames", "1", "--clock", "-1"}, "--clock expects seconds since 1970"},
        {{"--headless", "--frames", "1", "--clock", "99999999999999"}, "got '99999999999999'"},
        {{"--clock", "1767268800"}, "--clock only works with --headless"},
        {{"--lang", "fr"}, "--lang expects zh or en, got 'fr'"},
        {{"--lang="}, "--lang expects zh or en, got ''"},
        {{"--mute=1"}, "--mute takes no value"},
        {{"--data-dir="}, "--data-dir needs a non-empty value"},
        {{"--script", "in.txt"}, "--script only works with --headless"},
        {{"--screenshot", "x.png"}, "--screenshot only works with --headless"},
        {{"--level", "0"}, "--level expects a level number (1 or more), got '0'"},
        {{"--level", "two"}, "got 'two'"},
        {{"--colour-blind=yes"}, "--colour-blind takes no value"},
        {{"--export-save", "a", "--import-save", "b"}, "cannot be used together"},
        {{"--replay"}, "--replay needs a value"},
        {{"--record="}, "--record needs a non-empty value"},
        {{"--record", "a.txt", "--replay", "b.txt"}, "--record and --replay cannot be used together"},
        {{"--headless", "--replay", "b.txt", "--level", "3"}, "drop --level"},
        {{"--headless", "--replay", "b.txt", "--script", "s.txt"}, "takes no --script"},
        {{"--headless", "--record", "a.txt"}, "--headless needs --frames"},
    };
    for (const Case& c : cases) {
        // A fresh object for each row, so nothing set by one list can affect the next.
        CommandLine cmd;
        ParseResult r = Parse(c.args, cmd);
        EXPECT_EQ(r.exitCode, 2) << c.messagePart;
        EXPECT_NE(r.message.find(c.messagePart), std::string::npos) << r.message;
        EXPECT_EQ(r.message.find('\n'), std::string::npos) << "one line: " << r.message;
        // Searching backwards from position 0 can only match at the very start, so this is a test
        // for the prefix.
        EXPECT_EQ(r.message.rfind("bubbles: ", 0), 0u) << r.message;
    }
}

// All lists are parsed into the same object on purpose: each parse has to set it back to the
// defaults first, or values of the list before would show up in the later checks.
TEST(CommandLineParse, GoodArgumentLists) {
    CommandLine cmd;
    // Values may follow as the next argument or after an equals sign; --script uses the second
    // form here.
    ASSERT_TRUE(Parse({"--headless", "--frames", "60", "--screenshot", "x.png", "--script=in.txt", "--data-dir",
                       "/tmp/d", "--seed", "-42", "--lang", "en", "--assets", "a", "--mute"},
                      cmd)
                    .ok());
    EXPECT_TRUE(cmd.headless);
    EXPECT_EQ(cmd.frames, 60u);
    EXPECT_EQ(cmd.screenshot, "x.png");
    EXPECT_EQ(cmd.script, "in.txt");
    EXPECT_EQ(cmd.dataDir, "/tmp/d");
    EXPECT_TRUE(cmd.hasSeed);
    // A value starting with a minus is accepted after --seed, although other words starting with
    // dashes are read as options.
    EXPECT_EQ(cmd.seed, -42);
    EXPECT_EQ(cmd.lang, "en");
    EXPECT_EQ(cmd.assetsDir, "a");
    EXPECT_TRUE(cmd.mute);

    ASSERT_TRUE(Parse({"--headless", "--frames", "1", "--clock", "1800000000"}, cmd).ok());
    EXPECT_TRUE(cmd.hasClock);
    EXPECT_EQ(cmd.clockSeconds, 1800000000L);

    // A headless replay runs until its level is over: it needs no frame count.
    ASSERT_TRUE(Parse({"--headless", "--replay", "game.txt"}, cmd).ok());
    EXPECT_EQ(cmd.replay, "game.txt");
    EXPECT_EQ(cmd.frames, 0u);
    // Recording in a window needs no frame count; the table above shows that headless recording
    // does.
    ASSERT_TRUE(Parse({"--record=game.txt", "--level", "3"}, cmd).ok());
    EXPECT_EQ(cmd.record, "game.txt");

    ASSERT_TRUE(Parse({"--level", "12", "--colour-blind"}, cmd).ok());
    EXPECT_EQ(cmd.level, 12);
    EXPECT_TRUE(cmd.colourBlind);

    ASSERT_TRUE(Parse({}, cmd).ok());
    // The earlier lists turned headless on and set level 12 and a seed, so these checks fail if a
    // parse keeps old values.
    EXPECT_FALSE(cmd.headless);
    EXPECT_EQ(cmd.level, 0);
    EXPECT_EQ(cmd.frames, 0u);
    EXPECT_FALSE(cmd.hasSeed);

    ASSERT_TRUE(Parse({"--frames", "5", "--frames=7"}, cmd).ok());
    EXPECT_EQ(cmd.frames, 7u) << "the last one counts";
    // Asking for help does not hide a later unknown option; the list is still read to its end.
    ASSERT_TRUE(Parse({"--help", "--frobnicate-later-is-still-an-error"}, cmd).exitCode == 2);
    ASSERT_TRUE(Parse({"--headless", "--help"}, cmd).ok()) << "--help needs nothing else";
    EXPECT_TRUE(cmd.help);
}

// The flag decides when given. Otherwise the first setting that is neither unset nor empty
// decides, in the order LC_ALL, LC_MESSAGES, LANG: English gives "en", and anything else gives
// "zh".
TEST(CommandLineLanguage, FlagThenLocaleThenChinese) {
    struct Case {
        const char* flag;
        const char *lcAll, *lcMessages, *lang;
        const char* expected;
    };
    // In the last row LC_ALL is empty and skipped, so LC_MESSAGES with en_US gives "en" and the
    // Chinese LANG is not looked at. With only fr_FR set the answer is "zh".
    const Case cases[] = {
        {"en", "zh_CN.UTF-8", nullptr, nullptr, "en"},
        {"zh", "en_US.UTF-8", nullptr, nullptr, "zh"},
        {"", nullptr, nullptr, nullptr, "zh"},
        {"", nullptr, nullptr, "en_GB.UTF-8", "en"},
        {"", nullptr, nullptr, "zh_TW.UTF-8", "zh"},
        {"", nullptr, nullptr, "fr_FR.UTF-8", "zh"},
        {"", nullptr, nullptr, "C", "zh"},
        {"", "zh_CN.UTF-8", nullptr, "en_US.UTF-8", "zh"},   // LC_ALL wins
        {"", "", "en_US.UTF-8", "zh_CN.UTF-8", "en"},        // empty means unset
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseLanguage(c.flag, c.lcAll, c.lcMessages, c.lang), c.expected)
            << c.flag << "/" << (c.lcAll ? c.lcAll : "-") << "/" << (c.lang ? c.lang : "-");
}

TEST(CommandLineDirectories, AssetAndDataDirectories) {
    testsupport::TempDir dir;
    std::string message;
    CommandLine cmd;
    // Without --assets the first of the two directories that exists is taken, so the missing one
    // is passed over here.
    EXPECT_EQ(ResolveAssetDir(cmd, dir.path() + "missing", dir.path(), message), dir.path()) << "falls back";
    EXPECT_EQ(ResolveAssetDir(cmd, dir.path(), "/nonexistent", message), dir.path()) << "beside the binary first";
    cmd.assetsDir = dir.path() + "nope";
    // A directory named by the player gets no fallback: both defaults exist, yet the result is
    // empty and the message tells why.
    EXPECT_EQ(ResolveAssetDir(cmd, dir.path(), dir.path(), message), "");
    EXPECT_NE(message.find("nope' does not exist"), std::string::npos) << message;

    EXPECT_TRUE(PrepareDataDir(dir.path() + "a/b/c", message));
    ASSERT_TRUE(testsupport::WriteFile(dir.file("plain"), "x"));
    // A plain file stands where a parent directory is needed, so creating it fails whatever rights
    // the test runs with.
    EXPECT_FALSE(PrepareDataDir(dir.file("plain") + "/sub", message));
    EXPECT_NE(message.find("cannot write to data directory"), std::string::npos) << message;
}

// ---- The real binary ----

struct GameRun {
    // Stays at -1, which no finished program can return, when the game did not exit by itself.
    int exitCode = -1;
    std::string out, err;
};

// Runs the game through the shell with dummy video and audio drivers, so no display or sound
// device is needed. The arguments go into the command unquoted: a path with spaces would be split.
GameRun RunGame(const std::string& args) {
    testsupport::TempDir io;
    std::string cmd = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") + BUBBLES_BINARY + " " + args +
                      " >" + io.file("out") + " 2>" + io.file("err");
    int status = std::system(cmd.c_str());
    GameRun r;
    // The result of system is a wait status, not the exit code. A run ended by a signal has no
    // exit code and gives -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = testsupport::ReadFile(io.file("out"));
    r.err = testsupport::ReadFile(io.file("err"));
    return r;
}

// Counts line ends, so a last line without a newline is not counted.
int Lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

// Share of near-black samples on a 16-pixel grid of a screenshot; -1 when unreadable.
int DarkSamples(const std::string& png) {
    SDL_Surface* shot = IMG_Load(png.c_str());
    if (!shot) return -1;
    // Converts to a format whose bytes lie in the order red, green, blue, alpha on every machine,
    // so the samples can be read byte by byte.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(shot);
    // The -1 also fails a check for 0 dark samples, so an unreadable picture cannot pass.
    if (!rgba) return -1;
    int dark = 0;
    for (int y = 0; y < rgba->h; y += 16)
        for (int x = 0; x < rgba->w; x += 16) {
            // Rows may be padded, so the step down uses pitch and not the width times four.
            const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
            // Adds one when the three colours sum to less than 30: 10, 10, 9 is dark, 10, 10, 10
            // is not.
            dark += p[0] + p[1] + p[2] < 30;
        }
    SDL_FreeSurface(rgba);
    return dark;
}

// A relative --assets is taken from the working directory, like any other
// relative path on a command line, and the game draws from it.
TEST(GameBinary, RelativeAssetDirectoryIsReadFromTheWorkingDirectory) {
    testsupport::TempDir dir;
    const std::filesystem::path assets(BUBBLES_ASSET_DIR);
    // Changes to the parent of the asset directory and passes just its last name, so the game
    // finds it only if the path is taken from the working directory. The paths of the binary and
    // the output must hold after the change of directory.
    std::string cmd = "cd '" + assets.parent_path().string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                      BUBBLES_BINARY + " --headless --frames 60 --seed 7 --assets " + assets.filename().string() +
                      " --screenshot " + dir.file("shot.png") + " --data-dir " + dir.path() + "data >" +
                      dir.file("out") + " 2>" + dir.file("err");
    int status = std::system(cmd.c_str());
    // The error output is shown when the run fails, since the picture would then tell nothing.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testsupport::ReadFile(dir.file("err"));
    EXPECT_EQ(DarkSamples(dir.file("shot.png")), 0);
    // Both streams are searched, so it does not matter which of them a missing file is reported
    // on.
    const std::string log = testsupport::ReadFile(dir.file("out")) + testsupport::ReadFile(dir.file("err"));
    EXPECT_EQ(log.find("no such file"), std::string::npos) << log;
    EXPECT_EQ(log.find("not found"), std::string::npos) << log;
}

TEST(GameBinary, UsageAndStartUpErrors) {
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::WriteFile(dir.file("file"), "x"));
    // The first script line is good and the second has an unknown word, so the message must point
    // to "bad.txt:2".
    ASSERT_TRUE(testsupport::WriteFile(dir.file("bad.txt"), "0 down 10 10\n3 wiggle\n"));
    struct Case {
        std::string args;
        int exitCode;
        const char* messagePart;
    };
    // Two kinds of failure are kept apart: 2 for a command line that makes no sense, 1 for a
    // sensible one whose files or directories cannot be used.
    const Case cases[] = {
        {"--frobnicate", 2, "unknown option"},
        {"--headless", 2, "needs --frames"},
        {"--headless --frames 2 --assets " + dir.path() + "none", 1, "does not exist"},
        {"--headless --frames 2 --data-dir " + dir.file("file") + "/sub", 1, "cannot write to data directory"},
        {"--headless --frames 2 --data-dir " + dir.path() + "d --script " + dir.file("bad.txt"), 1, "bad.txt:2"},
        {"--headless --frames 2 --data-dir " + dir.path() + "d --script " + dir.path() + "nope.txt", 1, "nope.txt"},
    };
    for (const Case& c : cases) {
        GameRun r = RunGame(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
        // Exactly one line on the error stream: the reason must not be repeated or buried under
        // other output.
        EXPECT_EQ(Lines(r.err), 1) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.messagePart), std::string::npos) << c.args << "\n" << r.err;
    }
    // Help and version are answers, not errors, so they go to standard output with exit code 0.
    GameRun help = RunGame("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    GameRun version = RunGame("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("bubbles ") + BUBBLES_VERSION_NAME + "\n");
}

TEST(GameBinary, HeadlessRunWritesTheScreenshotAndTheEventLog) {
    testsupport::TempDir dir;
    // Each script line begins with a frame number. The player leaves at frame 10 and returns at
    // 20, well before the 60 frames are over, so both events can reach the log.
    ASSERT_TRUE(testsupport::WriteFile(dir.file("in.txt"), "tap 5 320 480\n10 background\n20 foreground\n"));
    GameRun r = RunGame("--headless --frames 60 --seed 7 --screenshot " + dir.file("shot.png") + " --data-dir " +
                    dir.path() + "data --script " + dir.file("in.txt"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    SDL_Surface* shot = IMG_Load(dir.file("shot.png").c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, 640);
    EXPECT_EQ(shot->h, 960);
    // Start-up draws the splash over the whole window: no black left anywhere.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    ASSERT_NE(rgba, nullptr);
    int dark = 0, samples = 0;
    // One sample every 16 pixels: a picture of 640 by 960 gives 40 times 60, that is 2400 samples.
    for (int y = 0; y < rgba->h; y += 16)
        for (int x = 0; x < rgba->w; x += 16, ++samples) {
            const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
            dark += p[0] + p[1] + p[2] < 30;
        }
    EXPECT_EQ(dark, 0) << "of " << samples << " samples";
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(shot);

    std::istringstream log(testsupport::ReadFile(dir.path() + "data/analytics.log"));
    std::vector<std::string> events;
    for (std::string line; std::getline(log, line);) {
        std::vector<std::string> fields;
        std::istringstream f(line);
        // Splitting this way keeps empty fields in the middle but drops an empty one at the end,
        // so the checks ask for a least number of fields and not an exact one.
        for (std::string field; std::getline(f, field, '\t');) fields.push_back(field);
        ASSERT_GE(fields.size(), 2u) << line;
        events.push_back(fields[1]);
        // The start line is the one that carries the channel, in the third field.
        if (fields[1] == "start") {
            ASSERT_GE(fields.size(), 3u) << line;
            EXPECT_EQ(fields[2], BUBBLES_UMENG_CHANNEL);
        }
    }
    EXPECT_EQ(events, (std::vector<std::string>{"start", "background", "foreground"}));
}

}  // namespace

// Each run is a process of its own on the same data directory, so what one run imports can reach
// the next only through the save on disk.
TEST(GameBinary, SaveExportAndImportKeepTheProfileAndRefuseBadFiles) {
    testsupport::TempDir dir;
    const std::string data = " --data-dir " + dir.path() + "data";
    // The short run comes first so that the export has a save to write out.
    ASSERT_EQ(RunGame("--headless --frames 2" + data).exitCode, 0);
    ASSERT_EQ(RunGame("--export-save " + dir.file("a.json") + data).exitCode, 0);
    std::string saved = testsupport::ReadFile(dir.file("a.json"));
    ASSERT_NE(saved.find("\"Coin\": 0"), std::string::npos) << saved;

    // A player's edited save goes in and comes back out the same.
    std::string edited = saved;
    // The 9 is the length of the text being replaced, quotes, colon, space and digit included. The
    // check before this makes sure it is found; replace would throw otherwise.
    edited.replace(edited.find("\"Coin\": 0"), 9, "\"Coin\": 250");
    ASSERT_TRUE(testsupport::WriteFile(dir.file("b.json"), edited));
    GameRun in = RunGame("--import-save " + dir.file("b.json") + data);
    ASSERT_EQ(in.exitCode, 0) << in.err;
    ASSERT_EQ(RunGame("--export-save " + dir.file("c.json") + data).exitCode, 0);
    // The whole text is compared, so a field lost, added or written in another way on the round
    // trip fails too.
    EXPECT_EQ(testsupport::ReadFile(dir.file("c.json")), edited);

    // Broken or foreign files are refused and the save stays as it was.
    const char* bad[] = {"{\"format\": \"other\"}", "not json", ""};
    // The three texts fail at different points: valid JSON with a foreign format name, no JSON at
    // all, and an empty file.
    for (const char* text : bad) {
        ASSERT_TRUE(testsupport::WriteFile(dir.file("bad.json"), text));
        GameRun r = RunGame("--import-save " + dir.file("bad.json") + data);
        EXPECT_EQ(r.exitCode, 1) << text;
        EXPECT_NE(r.err.find("refused"), std::string::npos) << r.err;
    }
    GameRun missing = RunGame("--import-save " + dir.file("none.json") + data);
    EXPECT_EQ(missing.exitCode, 1);
    ASSERT_EQ(RunGame("--export-save " + dir.file("d.json") + data).exitCode, 0);
    // Still equal to the edited save after all the refused imports, so none of them may have
    // written a part of its data.
    EXPECT_EQ(testsupport::ReadFile(dir.file("d.json")), edited);
    // This is caught while reading the command line, hence 2 and not 1.
    EXPECT_EQ(RunGame("--export-save x --import-save y").exitCode, 2);
}

TEST(GameBinary, LevelFlagOpensTheGameScreenAndColourBlindFlagIsKept) {
    testsupport::TempDir dir;
    const std::string data = " --data-dir " + dir.path() + "data";
    GameRun open = RunGame("--headless --frames 30 --level 2" + data);
    EXPECT_EQ(open.exitCode, 0) << open.err;
    // Asking for a level that does not exist ends the run with a message instead of opening
    // another screen.
    GameRun none = RunGame("--headless --frames 30 --level 4000" + data);
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("no level 4000"), std::string::npos) << none.err;

    // The flag flips the stored switch. The data directory has no preference yet, so the first run
    // turns it on.
    GameRun on = RunGame("--headless --frames 1 --colour-blind" + data);
    ASSERT_EQ(on.exitCode, 0) << on.err;
    EXPECT_NE(on.out.find("on"), std::string::npos) << on.out;
    EXPECT_NE(testsupport::ReadFile(dir.path() + "data/preferences.txt").find("colour_blind=1"), std::string::npos);
    // The same command now has to turn it off, which works only if this run read the value stored
    // by the one before.
    GameRun off = RunGame("--headless --frames 1 --colour-blind" + data);
    EXPECT_NE(off.out.find("off"), std::string::npos) << off.out;
}
