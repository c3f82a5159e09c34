// The preferences file: what a missing, good or broken file means, that a
// change is stored at once, and that keys of other versions survive a write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "progress/Preferences.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs the preferences singleton against real files in a temporary directory and checks the values
// it returns, the text left on disk and the lines it logs. A typical test writes the file, calls
// ResetForTest to stand for a new run of the game, and reads through prefs(); one that leaves out
// the reset is checking what the running singleton does by itself. The writable path, the log sink
// and the singleton are global to the process, so SetUp points them at this fixture and TearDown
// has to undo that before its members go.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::SetLogQuiet(true);
        // The sink holds `this` and writes to log_, so it must be removed in TearDown; left in
        // place, it would write into a destroyed fixture.
        eng::SetLogSink([this](const std::string& line) { log_.push_back(line); });
        eng::FileUtils::getInstance()->setWritablePath(dir_.path());
        Preferences::ResetForTest();
    }
    void TearDown() override {
        Preferences::ResetForTest();
        eng::FileUtils::resetInstance();
        eng::SetLogSink({});
        eng::SetLogQuiet(false);
    }
    Preferences* prefs() { return Preferences::sharedPreferences(); }
    // The tests write and read this path directly, so the name has to match the one Preferences
    // uses.
    std::string File() const { return dir_.file("preferences.txt"); }

    testsupport::TempDir dir_;
    std::vector<std::string> log_;
};

TEST_F(PreferencesTest, NoFileMeansOffAndNothingIsLogged) {
    EXPECT_FALSE(prefs()->getColourBlind());
    EXPECT_TRUE(log_.empty());
    EXPECT_FALSE(eng::FileUtils::getInstance()->isFileExist(File())) << "reading never creates the file";
}

TEST_F(PreferencesTest, WhatAFileSays) {
    struct Case {
        const char* text;
        bool on;
        // True means exactly one line is logged for the file, however often it is read.
        bool logged;
    };
    // Blanks around key and value, a carriage return, comments, empty lines, unknown keys and a
    // missing last newline are all accepted quietly.
    const Case cases[] = {
        {"colour_blind=1\n", true, false},
        {"colour_blind=0\n", false, false},
        {"  colour_blind = 1 \r\n", true, false},
        {"# written by the game\n\nvolume=3\ncolour_blind=1", true, false},
        {"", false, false},
        {"colour_blind=2\n", false, true},
        {"colour_blind=yes\n", false, true},
        {"colour_blind\n", false, true},
        {"=1\n", false, true},
        // One broken line spoils the file, even after a good one.
        {"colour_blind=1\nthis is not a preference\n", false, true},
        {"\x01\x02\xff\xfe", false, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(testsupport::WriteFile(File(), c.text));
        // Each case starts as a new run: bad files follow one another here, and each must log a
        // line of its own.
        Preferences::ResetForTest();
        log_.clear();
        EXPECT_EQ(prefs()->getColourBlind(), c.on) << "file: " << c.text;
        EXPECT_EQ(log_.size(), c.logged ? 1u : 0u) << "file: " << c.text;
        // The size check above does not stop the test when it fails, so log_[0] needs its own
        // guard.
        if (c.logged && !log_.empty()) {
            EXPECT_NE(log_[0].find("preferences.txt"), std::string::npos) << log_[0];
        }
        prefs()->getColourBlind();
        EXPECT_EQ(log_.size(), c.logged ? 1u : 0u) << "a bad file is reported once, not at every read";
    }
}

TEST_F(PreferencesTest, ToggleIsStoredAndReadBackByTheNextRun) {
    // Toggle returns the new state, not whether it was stored: true here, and false below when the
    // switch goes off again.
    EXPECT_TRUE(prefs()->ToggleColourBlind());
    EXPECT_EQ(testsupport::ReadFile(File()), "colour_blind=1\n");
    Preferences::ResetForTest();
    EXPECT_TRUE(prefs()->getColourBlind());
    EXPECT_FALSE(prefs()->ToggleColourBlind());
    Preferences::ResetForTest();
    EXPECT_FALSE(prefs()->getColourBlind());
    EXPECT_FALSE(eng::FileUtils::getInstance()->isFileExist(File() + ".tmp")) << "no half-written file is left";
}

TEST_F(PreferencesTest, ABadFileIsReplacedByTheNextChange) {
    ASSERT_TRUE(testsupport::WriteFile(File(), "colour_blind=maybe\n"));
    EXPECT_TRUE(prefs()->ToggleColourBlind()) << "off (bad file) flips to on";
    // Reading on after this reset also shows that the bad line is gone, since one broken line
    // would turn the whole file back to off.
    Preferences::ResetForTest();
    EXPECT_TRUE(prefs()->getColourBlind());
}

TEST_F(PreferencesTest, AFileTooBigToBeOneIsNeitherReadWholeNorWrittenOver) {
    // The content is valid, a good line and then a comment, and only the size is wrong: 15 bytes
    // over the limit. An answer of "on" would mean the size was not checked.
    const std::string big = "colour_blind=1\n" + std::string(Preferences::kMaxFileBytes, '#');
    ASSERT_TRUE(testsupport::WriteFile(File(), big));
    EXPECT_FALSE(prefs()->getColourBlind()) << "the defaults";
    bool said = false;
    // The limit is spelled out in the searched text, so a change to the number or the wording has
    // to be made here too.
    for (const std::string& l : log_) said = said || l.find("more than 65536; the defaults are used") != std::string::npos;
    EXPECT_TRUE(said);
    EXPECT_TRUE(prefs()->ToggleColourBlind()) << "for this run";
    EXPECT_EQ(testsupport::ReadFile(File()), big) << "the file is the player's to fix";
}

TEST_F(PreferencesTest, KeysOfOtherVersionsSurviveAWrite) {
    ASSERT_TRUE(testsupport::WriteFile(File(), "volume=3\ncolour_blind=0\nlanguage=en\n"));
    // Unlike Toggle, the setter returns whether the change was stored.
    ASSERT_TRUE(prefs()->setColourBlind(true));
    const std::string text = testsupport::ReadFile(File());
    EXPECT_NE(text.find("colour_blind=1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("volume=3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("language=en\n"), std::string::npos) << text;
}

TEST_F(PreferencesTest, FollowsTheWritableDirectory) {
    ASSERT_TRUE(prefs()->setColourBlind(true));
    testsupport::TempDir other;
    // There is no ResetForTest here: the change of directory alone must make the next read look at
    // the other file.
    eng::FileUtils::getInstance()->setWritablePath(other.path());
    EXPECT_FALSE(prefs()->getColourBlind()) << "another profile's directory has its own preferences";
    eng::FileUtils::getInstance()->setWritablePath(dir_.path());
    EXPECT_TRUE(prefs()->getColourBlind());
}

TEST_F(PreferencesTest, AnUnwritableDirectoryKeepsTheSwitchForThisRun) {
    // The path already ends in a separator. Neither folder exists, so the file cannot be created
    // there.
    eng::FileUtils::getInstance()->setWritablePath(dir_.path() + "missing/dir/");
    EXPECT_FALSE(prefs()->setColourBlind(true));
    EXPECT_TRUE(prefs()->getColourBlind());
    // Stops the test on an empty log, where back() would be undefined.
    ASSERT_FALSE(log_.empty());
    EXPECT_NE(log_.back().find("cannot write"), std::string::npos) << log_.back();
}

TEST_F(PreferencesTest, TheWindowIsRememberedAndABadSizeOpensTheUsualWindow) {
    struct Case {
        const char* text;
        // Zero for both means no usable size.
        int width, height;
        bool fullscreen, logged;
    };
    // A size out of range, negative or fractional gives 0 x 0 and a log line, while a missing half
    // does so quietly. A bad fullscreen value does not cost the size: the last case keeps 640 x
    // 960.
    const Case cases[] = {
        {"window_width=900\nwindow_height=960\n", 900, 960, false, false},
        {"colour_blind=1\nwindow_width=1280\nwindow_height=720\nfullscreen=1\n", 1280, 720, true, false},
        {"fullscreen=1\n", 0, 0, true, false},
        {"window_width=900\n", 0, 0, false, false},  // half a size is no size
        {"window_width=90\nwindow_height=960\n", 0, 0, false, true},
        {"window_width=99999\nwindow_height=960\n", 0, 0, false, true},
        {"window_width=-640\nwindow_height=960\n", 0, 0, false, true},
        {"window_width=640.5\nwindow_height=960\n", 0, 0, false, true},
        {"window_width=640\nwindow_height=960\nfullscreen=yes\n", 640, 960, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(testsupport::WriteFile(File(), c.text));
        Preferences::ResetForTest();
        log_.clear();
        const Preferences::WindowPlacement w = prefs()->getWindow();
        EXPECT_EQ(w.width, c.width);
        EXPECT_EQ(w.height, c.height);
        EXPECT_EQ(w.fullscreen, c.fullscreen);
        // Checks only that something was logged, not how many lines, unlike the colour-blind
        // table.
        EXPECT_EQ(!log_.empty(), c.logged);
    }
    // Stored at once, beside the colour-blind switch and unknown keys, and read back.
    ASSERT_TRUE(testsupport::WriteFile(File(), "colour_blind=1\nvolume=3\n"));
    Preferences::ResetForTest();
    ASSERT_TRUE(prefs()->setWindow({1000, 700, true}));
    Preferences::ResetForTest();
    EXPECT_TRUE(prefs()->getColourBlind());
    // The extra parentheses are needed: the preprocessor would otherwise split the macro's
    // argument at the commas inside the braces.
    EXPECT_TRUE((prefs()->getWindow() == Preferences::WindowPlacement{1000, 700, true}));
    EXPECT_NE(testsupport::ReadFile(File()).find("volume=3"), std::string::npos);
    // A size no window can have is not stored.
    ASSERT_TRUE(prefs()->setWindow({20, 20, false}));
    Preferences::ResetForTest();
    EXPECT_TRUE((prefs()->getWindow() == Preferences::WindowPlacement{0, 0, false}));
}

}  // namespace
