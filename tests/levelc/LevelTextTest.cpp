// The level sources: every mistake a designer can make names its file and line,
// and the shipped levels and items compile into what the game reads.
#include <gtest/gtest.h>

#include <algorithm>

#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>

#include "data/ConfigSchema.h"
#include "data/LevelText.h"
#include "tests/support/TestSupport.h"

namespace {

const char* kGoodHeader =
    "level 4\n"
    "MapStyle 1\nStar_1 100\nStar_2 200\nStar_3 300\nTeach 0\nShootBubbleCount 30\n"
    "Coin_1 1\nCoin_2 2\nCoin_3 3\nPassType 1\n";  // lines 1-11

// Fills every board row up to the width of the grid with "." so that a case
// about another mistake is not also a short row.
std::string PadRows(const std::string& text) {
    std::istringstream in(text);
    std::string line, out;
    // Stays -1 until the "board" line has gone by, so the header settings are copied through
    // unpadded. After that it is the index of the next board row.
    int row = -1;
    while (std::getline(in, line)) {
        if (row >= 0) {
            // Only what stands before a "#" counts as cells, so words in a comment do not make a
            // short row look full.
            std::istringstream words(line.substr(0, line.find('#')));
            std::string w;
            int n = 0;
            while (words >> w) ++n;
            // A blank or comment-only line is not a row: it gets no padding and does not advance
            // the index, which would swap the odd and even widths below it.
            if (n > 0) {
                // Even rows take 11 cells and odd rows 10, so "1,1" as row 0 gains ten dots. A row
                // already at or past its width is left alone, which keeps the cases about too many
                // cells intact.
                for (int width = row % 2 ? 10 : 11; n < width; ++n) line += " .";
                ++row;
            }
        }
        // Tested after the padding step, so the "board" line itself is never padded and row 0 is
        // the line after it. Only the first five characters are compared, so "board now" starts
        // the rows too.
        if (line.compare(0, 5, "board") == 0) row = 0;
        // One line out for each line in, so the line numbers in the expected messages still hold
        // after padding.
        out += line + "\n";
    }
    return out;
}

// The file name is only a label for the messages, as the text is handed over directly; the
// expected strings must begin with the same name. The parsed level is dropped.
std::vector<std::string> Errors(const std::string& text) {
    std::vector<std::string> errors;
    data::ParseLevelText("level004.txt", text, errors);
    return errors;
}

TEST(LevelText, GoodFileParses) {
    std::vector<std::string> errors;
    // Row 0 has 11 cells and row 1 has 10, the full widths, so this text needs no padding. It also
    // covers a comment after "board" and an indented row, both of which must be accepted.
    data::LevelSource l = data::ParseLevelText(
        "level004.txt",
        std::string(kGoodHeader) + "board  # rows follow\n1,1 . 2 1,3,1 . . . . . . .\n  3 6,2 . 8 10 . . . . .\n", errors);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_EQ(l.level, 4);
    ASSERT_EQ(l.rows.size(), 2u);
    EXPECT_EQ(l.rows[0].size(), 11u);
    EXPECT_EQ(l.rows[1].size(), 10u);
    EXPECT_EQ(l.rows[0][3], "1,3,1");
    // An empty cell written as "." is stored as "0", while the other cells keep the text they were
    // written with.
    EXPECT_EQ(l.rows[0][1], "0");
    EXPECT_EQ(l.rows[1][4], "10");
    EXPECT_DOUBLE_EQ(l.Value("ShootBubbleCount"), 30);
}

TEST(LevelText, MistakesNameFileAndLine) {
    const std::string h = kGoodHeader;
    // The good header with one line changed.
    auto with = [&h](const std::string& from, const std::string& to) {
        std::string s = h;
        // If the text to replace is not in the header, find gives npos and replace throws
        // std::out_of_range. A misspelt case therefore fails loudly instead of testing the
        // unchanged header.
        return s.replace(s.find(from), from.size(), to);
    };
    std::string sixtyOneRows;
    for (int r = 0; r < 61; ++r) sixtyOneRows += r % 2 ? " 1,1\n" : "1,1\n";
    // An empty expected string means the text must parse without any error. Otherwise it is the
    // beginning of the first error reported.
    struct Case {
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {h + "board\n1,1 11,2\n", "level004.txt:13: row 0, column 1: unknown kind 11 (kinds are 1 to 10)"},
        {h + "board\n1,9\n", "level004.txt:13: row 0, column 0: colour 9 out of range (1 to 8)"},
        {h + "board\n1,1\n    1,1 1,1 1,1 1,1 1,1 1,1 1,1 1,1 1,1 1,1 1,2\n",
         "level004.txt:14: row 1: cell on column 10 of an odd row (odd rows hold 10)"},
        {h + "board\n1,1 1,1 1,1 1,1 1,1 1,1 1,1 1,1 1,1 1,1 1,1 1,1\n",
         "level004.txt:13: row 0: cell on column 11 (even rows hold 11)"},
        {h + "board\n1\n", "level004.txt:13: row 0, column 0: kind 1 needs a colour from 1 to 8"},
        {h + "board\n4\n", "level004.txt:13: row 0, column 0: kind 4 only loads the cannon"},
        {h + "board\n2,0,1\n", "level004.txt:13: row 0, column 0: ice, fog and time states apply to plain bubbles"},
        // A deduction bubble carries a colour but never ice, fog or time.
        {h + "board\n7,2,1\n", "level004.txt:13: row 0, column 0: ice, fog and time states apply to plain bubbles"},
        {h + "board\n7,2,2\n", "level004.txt:13: row 0, column 0: ice, fog and time states apply to plain bubbles"},
        {h + "board\n1,1 7,2,3\n", "level004.txt:13: row 0, column 1: ice, fog and time states apply to plain bubbles"},
        {h + "board\n7,2 1,1,3\n", ""},
        {h + "board\n1,1,7\n", "level004.txt:13: row 0, column 0: state 7 out of range (0 to 3)"},
        {h + "board\n1,x\n", "level004.txt:13: row 0, column 0: cell \"1,x\" is not kind[,colour[,state]]"},
        {h + "board\n. . .\n", "level004.txt:12: the board holds no bubble"},
        {h + "Bonus 3\nboard\n1,1\n", "level004.txt:12: unknown setting \"Bonus\""},
        {h + "Star_1 50\nboard\n1,1\n", "level004.txt:12: Star_1 given twice"},
        {h + "board\n1,1\n" + "", ""},
        {std::string(kGoodHeader).replace(std::string(kGoodHeader).find("Star_2 200\n"), 11, "") + "board\n1,1\n",
         "level004.txt:11: missing value Star_2"},
        {std::string(kGoodHeader).replace(std::string(kGoodHeader).find("PassType 1"), 10, "PassType 3") + "board\n1,1\n",
         "level004.txt:11: PassType must be 1 (clear the top) or 2 (timed)"},
        {std::string(kGoodHeader).replace(std::string(kGoodHeader).find("Star_3 300"), 10, "Star_3 150") + "board\n1,1\n",
         "level004.txt:12: star scores must rise"},
        // Equal thresholds are allowed: two stars and three at the same score.
        {std::string(kGoodHeader).replace(std::string(kGoodHeader).find("Star_3 300"), 10, "Star_3 200") + "board\n1,1\n", ""},
        {std::string(kGoodHeader).replace(std::string(kGoodHeader).find("Star_2 200"), 10, "Star_2 100") + "board\n1,1\n", ""},
        {std::string(kGoodHeader).replace(std::string(kGoodHeader).find("Star_3 300"), 10, "Star_3 199") + "board\n1,1\n",
         "level004.txt:12: star scores must rise"},
        {std::string(kGoodHeader).replace(std::string(kGoodHeader).find("ShootBubbleCount 30"), 19, "ShootBubbleCount 0") +
             "board\n1,1\n",
         "level004.txt:7: ShootBubbleCount must be positive, or -2 for unlimited"},
        {std::string(kGoodHeader).replace(0, 8, "level 0\n"), "level004.txt:1: level number must be 1 to 120"},
        {h, "level004.txt:11: missing \"board\" and its rows"},
        // The ends of every range: the last level, colour 8, kind 10, unlimited
        // shots and fractional stars are fine; one step beyond is not.
        {with("level 4", "level 120") + "board\n1,1\n", ""},
        {h + "board\n1,8 10 1,1,3\n", ""},
        {with("ShootBubbleCount 30", "ShootBubbleCount -2") + "board\n1,1\n", ""},
        {with("Star_1 100", "Star_1 100.5") + "board\n1,1\n", ""},
        {with("Star_3 300", "Star_3 300.5") + "board\n1,1\n", ""},
        {with("Star_1 100", "Star_1 -1") + "board\n1,1\n", "level004.txt:3: Star_1 must not be negative"},
        {with("MapStyle 1", "MapStyle 0") + "board\n1,1\n", "level004.txt:2: MapStyle must be 1 or more"},
        {with("ShootBubbleCount 30", "ShootBubbleCount 2.5") + "board\n1,1\n",
         "level004.txt:7: ShootBubbleCount must be a whole number"},
        {h + "board\n1,1,\n", "level004.txt:13: row 0, column 0: cell \"1,1,\" is not kind[,colour[,state]]"},
        {h + "board\n1,1,1,1\n", "level004.txt:13: row 0, column 0: cell \"1,1,1,1\" is not kind[,colour[,state]]"},
        {h + "board\n" + sixtyOneRows, "level004.txt:73: more than 60 board rows"},
        {h + "level 5\nboard\n1,1\n", "level004.txt:12: level number given twice"},
        {h + "board now\n1,1\n", "level004.txt:12: \"board\" stands alone on its line"},
    };
    for (const Case& c : cases) {
        // Shows the end of the text, since the cases share most of their header. The size check
        // matters because the subtraction is unsigned and would wrap on a text shorter than 80
        // characters.
        SCOPED_TRACE(c.text.substr(c.text.size() > 80 ? c.text.size() - 80 : 0));
        std::vector<std::string> errors = Errors(PadRows(c.text));
        if (!*c.expected) {
            EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
            continue;
        }
        // Guards errors[0] below. As an ASSERT it leaves the whole test, so the cases after a
        // failing one do not run.
        ASSERT_FALSE(errors.empty()) << "expected: " << c.expected;
        // Searching backwards from position 0 can only match at the very start, so this is a
        // "starts with" check. Later errors are not compared, and an expected text may stop before
        // the end of the message.
        EXPECT_EQ(errors[0].rfind(c.expected, 0), 0u) << "got: " << errors[0] << "\nexpected: " << c.expected;
    }
}

// Values the game could not read back as written, cells that would be stored
// as something else, short rows, and an empty file: each one is named.
TEST(LevelText, ValuesAndCellsTheGameWouldReadDifferently) {
    const std::string h = kGoodHeader;
    auto with = [&h](const std::string& from, const std::string& to) {
        std::string s = h;
        return s.replace(s.find(from), from.size(), to);
    };
    // A full row of 11 cells, because this test passes its texts on unpadded: short rows are among
    // the mistakes it looks for.
    const std::string row0 = "board\n1,1 . . . . . . . . . .\n";
    struct Case {
        std::string text;
        const char* expected;
    };
    // The large numbers are chosen for what 32 bits would make of them: 4294967294 is 2^32 - 2 and
    // would become -2, the mark for unlimited shots; 4294967297 would become 1 and 4294967296
    // would become 0, both valid values. The strings built with an explicit length (20 and 6) keep
    // their embedded NUL, which a plain literal would end at; the cell message must show it as
    // \x00.
    const Case cases[] = {
        {with("ShootBubbleCount 30", "ShootBubbleCount 4294967294") + row0,
         "level004.txt:7: ShootBubbleCount must be at most 9999, or -2 for unlimited"},
        {with("ShootBubbleCount 30", "ShootBubbleCount 1e300") + row0, "level004.txt:7: ShootBubbleCount must be at most"},
        {with("ShootBubbleCount 30", "ShootBubbleCount 9999") + row0, ""},
        {with("MapStyle 1", "MapStyle 4294967297") + row0, "level004.txt:2: MapStyle must be 1 to 999"},
        {with("Teach 0", "Teach 4294967296") + row0, "level004.txt:6: Teach must be 0 to 999"},
        {with("Teach 0", "Teach 999") + row0, ""},
        {with("PassType 1", "PassType 4294967297") + row0, "level004.txt:11: PassType must be 1"},
        {with("Star_3 300", "Star_3 1e30") + row0, "level004.txt:5: Star_3 must be at most 10000000"},
        {with("Coin_1 1", "Coin_1 1e30") + row0, "level004.txt:8: Coin_1 must be at most"},
        {with("ShootBubbleCount 30", std::string("ShootBubbleCount 30\0", 20)) + row0,
         "level004.txt:7: ShootBubbleCount must be a number"},
        {h + "board\n" + std::string("1,1\0,1", 6) + " . . . . . . . . . .\n",
         "level004.txt:13: row 0, column 0: cell \"1,1\\x00,1\" is not kind[,colour[,state]]"},
        {h + "board\n+1,1 . . . . . . . . . .\n", "level004.txt:13: row 0, column 0: cell \"+1,1\" is not"},
        {h + "board\n1,1 1,2\n", "level004.txt:13: row 0: 2 cells where even rows hold 11 (write . for an empty cell)"},
        {h + row0 + " 1,1 . .\n", "level004.txt:14: row 1: 3 cells where odd rows hold 10"},
        {"", "level004.txt:1: missing \"level N\""},
        {"\n\n", "level004.txt:1: missing \"level N\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::vector<std::string> errors = Errors(c.text);
        if (!*c.expected) {
            EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
            continue;
        }
        ASSERT_FALSE(errors.empty()) << "expected: " << c.expected;
        EXPECT_EQ(errors[0].rfind(c.expected, 0), 0u) << "got: " << errors[0] << "\nexpected: " << c.expected;
        // Lines count from 1, so ":0:" would be an error that lost its place. Every error is
        // checked here, not only the first, and the empty file must pass as well.
        for (const std::string& e : errors) EXPECT_EQ(e.find(":0:"), std::string::npos) << e;
    }
}

TEST(LevelText, ItemTableMistakes) {
    // The nine fields are split by "|". The messages below show that the third is NameKey, the
    // sixth Price and the ninth Icon.
    const std::string good = "1 | Lives | property_name_1 | 0 | 1 | 10 | property_affect_1 | 5 | a.png\n";
    struct Case {
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"1 | Lives | property_name_1 | 0 | 1 | 10 | property_affect_1 | 5\n", "items.txt:1: expected 9 fields"},
        {"# x\n1 | Lives | Name Key | 0 | 1 | 10 | property_affect_1 | 5 | a.png\n", "items.txt:2: NameKey must be a string key"},
        {good + good, "items.txt:2: item 1 listed twice"},
        {"1 | Lives | property_name_1 | 0 | 1 | cheap | property_affect_1 | 5 | a.png\n", "items.txt:1: Price must be a number"},
        {"1 | Lives | property_name_1 | 0 | 1 | 10 | property_affect_1 | 5 | a.jpg\n", "items.txt:1: Icon must name a sprite frame"},
        // What the table lacks is said once, naming the file.
        {good, "items.txt: missing items 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 101, 102, 103, 104, 200 (it must"},
        {"", "items.txt: the item table is empty; it must list items 1 to 13, 101 to 104 and 200"},
        {"# nothing but a comment\n", "items.txt: the item table is empty"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        data::ParsePropertyText("items.txt", c.text, errors);
        ASSERT_FALSE(errors.empty()) << c.expected;
        EXPECT_EQ(errors[0].rfind(c.expected, 0), 0u) << "got: " << errors[0];
        // Counts both wordings of an incomplete table. "missing item" also matches "missing
        // items", so one gap or many are counted alike.
        const auto table = std::count_if(errors.begin(), errors.end(), [](const std::string& e) {
            return e.find("missing item") != std::string::npos || e.find("is empty") != std::string::npos;
        });
        // Exactly one even when a row is faulty too: the gaps must not be left out because of the
        // row error, nor listed once per item, nor reported as both missing and empty.
        EXPECT_EQ(table, 1) << "the table's gaps in one line";
    }
}

TEST(LevelText, LevelSetRunsFromOneWithoutDuplicates) {
    std::vector<std::string> errors;
    // Sets only the file, the level and the line of the level number, which the two expected
    // messages are made of; the rest stays at its defaults.
    auto make = [](const char* file, int level, int line) {
        data::LevelSource s;
        s.file = file;
        s.level = level;
        s.levelLine = line;
        return s;
    };
    // Levels 1, 1 and 3 hold one duplicate and one gap. The duplicate is reported at the second
    // file and names the first; the gap is reported at level 3, the level that follows it.
    data::CheckLevelSet({make("a.txt", 1, 3), make("b.txt", 1, 5), make("c.txt", 3, 2)}, errors);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "b.txt:5: level 1 is also defined in a.txt");
    EXPECT_EQ(errors[1], "c.txt:2: level 3 follows a gap: level 2 is missing");
}

// The compiler itself: a broken file stops it with the message and no output.
TEST(LevelCompiler, BrokenLevelStopsTheBuild) {
    std::string tool = std::string(BUBBLES_ASSET_DIR) + "/../tools/levelc/bubbles-levelc";
    // The compiler is a separate program that may not be built alongside the tests, so its absence
    // skips the test instead of failing it.
    if (!std::filesystem::exists(tool)) GTEST_SKIP() << "bubbles-levelc not built";
    testsupport::TempDir dir;
    std::string good = std::string(kGoodHeader);
    // Replaces the seven characters "level 4" and leaves the newline. A set has to start at 1, so
    // a lone level 4 would be a second mistake.
    good.replace(0, 7, "level 1");
    testsupport::WriteFile(dir.file("level001.txt"), good + "board\n1,1 1,2\n    1,1 1,1 1,1 1,1 1,1 1,1 1,1 1,1 1,1 1,1 1,1\n");
    std::string props;
    // All 18 required items, so that the item table gives the compiler no reason of its own to
    // stop.
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 101, 102, 103, 104, 200})
        props += std::to_string(id) + " | Item | property_name_" + std::to_string(id) + " | 0 | 1 | 5 | property_affect_" +
                 std::to_string(id) + " | 1 | i.png\n";
    testsupport::WriteFile(dir.file("items.txt"), props);
    // popen reads only standard output, so 2>&1 is needed to catch messages written to standard
    // error.
    std::string cmd = BUBBLES_TEST_RUN_PREFIX + tool + " --out " + dir.file("out.db") + " --props " + dir.file("items.txt") + " " +
                      dir.file("level001.txt") + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    int status = pclose(p);
    EXPECT_NE(status, 0);
    EXPECT_NE(out.find(dir.file("level001.txt") + ":14: row 1: cell on column 10 of an odd row"), std::string::npos)
        << out;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.db")));

    // With a good database from an earlier run, a failed run leaves it as it was.
    good.replace(good.find("ShootBubbleCount 30"), 19, "ShootBubbleCount 4294967294");
    // Plain text stands in for the database: the test compares bytes only, and any rewrite by the
    // tool would replace them.
    testsupport::WriteFile(dir.file("out.db"), "last good database");
    // The board is now full and valid, which leaves the shot count as the one mistake. The same
    // command is run again, so the file keeps its path.
    testsupport::WriteFile(dir.file("level001.txt"), good + "board\n1,1 . . . . . . . . . .\n");
    p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    // Without this the first run's messages would still be in the string searched below.
    out.clear();
    while (fgets(buf, sizeof buf, p)) out += buf;
    // The output has been read to its end before the close, which waits for the tool and gives its
    // exit status.
    EXPECT_NE(pclose(p), 0);
    EXPECT_NE(out.find("ShootBubbleCount must be at most 9999"), std::string::npos) << out;
    EXPECT_EQ(testsupport::ReadFile(dir.file("out.db")), "last good database");
}

// The shipped database: every item, every level, and the cells the lessons point at.
TEST(ShippedConfig, HoldsEveryItemAndTheTeachingLevels) {
    std::string path = std::string(BUBBLES_ASSET_DIR) + "/kqgame3config.db";
    sqlite3* db = nullptr;
    // Read-only mode does not create a missing file, so an absent database fails here instead of
    // being opened as an empty one.
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Turns a result into text: columns joined by "|", NULL spelt out, and a newline after each
    // row. A statement that does not compile gives an empty string, which matches none of the
    // expected texts because each ends in a newline.
    auto query = [db](const std::string& sql) {
        std::string out;
        // sqlite3_exec takes a plain function pointer, so the callback cannot capture anything;
        // the output string reaches it through the void pointer instead.
        sqlite3_exec(
            db, sql.c_str(),
            [](void* arg, int n, char** v, char**) {
                for (int i = 0; i < n; ++i) *static_cast<std::string*>(arg) += std::string(i ? "|" : "") + (v[i] ? v[i] : "NULL");
                *static_cast<std::string*>(arg) += "\n";
                // Any other value would make SQLite stop the query after this row.
                return 0;
            },
            &out, nullptr);
        return out;
    };
    EXPECT_EQ(query("SELECT Version FROM ConfigVersion"), std::to_string(data::kRequiredConfigVersion) + "\n");
    // The inner query sorts first, so that the IDs are joined in ascending order and can be
    // compared as one string.
    EXPECT_EQ(query("SELECT group_concat(ID) FROM (SELECT ID FROM Property ORDER BY ID)"),
              "1,2,3,4,5,6,7,8,9,10,11,12,13,101,102,103,104,200\n");
    // Levels run from 1 without a gap, each with one board.
    EXPECT_EQ(query("SELECT min(level), count(*) = max(level), count(*) <= 120 FROM LevelConfig"), "1|1|1\n");
    // LevelMap has a row for each board row, so levels are counted once with DISTINCT. The
    // comparison itself yields 1 when it holds.
    EXPECT_EQ(query("SELECT count(DISTINCT level) = (SELECT count(*) FROM LevelConfig) FROM LevelMap"), "1\n");
    // The first steps, then one prop lesson a level; no lesson after that.
    EXPECT_EQ(query("SELECT group_concat(Teach) FROM (SELECT Teach FROM LevelConfig WHERE level <= 15 ORDER BY level)"),
              "1,2,11,12,9,13,16,14,15,0,5,6,7,8,10\n");
    EXPECT_EQ(query("SELECT count(*) FROM LevelConfig WHERE level > 15 AND Teach <> 0"), "0\n");
    // A prop's lesson is given on the level where the prop unlocks: long line 5,
    // rainbow 6, thunder 7, covers 8, telescope 10.
    EXPECT_EQ(query("SELECT p.ID, c.Teach FROM Property p JOIN LevelConfig c ON c.level = p.MinLevel "
                    "WHERE p.ID IN (4, 5, 7, 8, 9) ORDER BY p.ID"),
              "4|5\n5|6\n7|7\n8|8\n9|10\n");
    // Lesson 1's second screen comes when the shots left reach 29.
    EXPECT_EQ(query("SELECT ShootBubbleCount > 29 FROM LevelConfig WHERE Teach=1"), "1\n");
    // Time bubbles only give seconds on timed levels, which have them.
    const std::string timeCells =
        "(SELECT level FROM LevelMap WHERE col_0 LIKE '1,_,3' OR col_1 LIKE '1,_,3' OR col_2 LIKE '1,_,3' OR "
        "col_3 LIKE '1,_,3' OR col_4 LIKE '1,_,3' OR col_5 LIKE '1,_,3' OR col_6 LIKE '1,_,3' OR "
        "col_7 LIKE '1,_,3' OR col_8 LIKE '1,_,3' OR col_9 LIKE '1,_,3' OR col_10 LIKE '1,_,3')";
    // In LIKE "_" stands for exactly one character, which fits the colours 1 to 8, and the 3 after
    // it is the time state. A NULL column neither matches nor hides a match in another column.
    // This check finds timed levels without a time bubble, the next one finds time bubbles on
    // other levels.
    EXPECT_EQ(query("SELECT count(*) FROM LevelConfig WHERE PassType=2 AND level NOT IN " + timeCells), "0\n");
    EXPECT_EQ(query("SELECT count(*) FROM LevelConfig WHERE PassType<>2 AND level IN " + timeCells), "0\n");
    // Stones (level 5), venom (8) and deductions (9) lie in row 9, where their lessons point;
    // curses of level 6 at (5,2) and (5,7).
    EXPECT_EQ(query("SELECT level, col_4 || col_5 FROM LevelMap WHERE level=5 AND row_id=9"), "5|22\n");
    // The count reaches 2 when row 9 matches in both levels, one row each.
    EXPECT_EQ(query("SELECT count(*) FROM LevelMap WHERE level IN (8, 9) AND row_id=9 AND "
                    "(col_1 LIKE '6,%' OR col_0 LIKE '7,%')"),
              "2\n");
    EXPECT_EQ(query("SELECT col_2, col_7 FROM LevelMap WHERE level=6 AND row_id=5"), "3|3\n");
    // Lessons point at: ice at (6,1),(6,5),(6,7) of level 3; fog at (7,4) of level 4;
    // blasts at (7,1),(7,5),(7,8) of level 7.
    EXPECT_EQ(query("SELECT col_1 LIKE '1,_,1', col_5 LIKE '1,_,1', col_7 LIKE '1,_,1' FROM LevelMap WHERE level=3 AND row_id=6"),
              "1|1|1\n");
    // State 2 is fog, as state 1 in the check above is ice; the colour is left open, so a designer
    // may change it without breaking the lesson.
    EXPECT_EQ(query("SELECT col_4 LIKE '1,_,2' FROM LevelMap WHERE level=4 AND row_id=7"), "1\n");
    // Blasts are kind 8 without a colour, so the cell is compared whole and not by pattern.
    EXPECT_EQ(query("SELECT col_1, col_5, col_8 FROM LevelMap WHERE level=7 AND row_id=7"), "8|8|8\n");
    // Odd rows hold ten cells, col_0 to col_9. The eleventh column must be NULL there, which
    // differs from an empty cell within the row, stored as "0".
    EXPECT_EQ(query("SELECT count(*) FROM LevelMap WHERE row_id % 2 = 1 AND col_10 IS NOT NULL"), "0\n");
    // The query lambda keeps its own copy of this handle, so no query may follow the close.
    sqlite3_close(db);
}

}  // namespace
