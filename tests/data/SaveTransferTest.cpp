// Export and import of the whole profile: a round trip keeps everything, and a
// bad file is refused before the save is touched.
#include "data/SaveTransfer.h"

#include <sys/stat.h>

#include "data/JsonValue.h"
#include "tests/data/SaveFixture.h"

namespace {

using savetest::SaveTest;

class SaveTransfer : public SaveTest {
protected:
    // Writes to each of the four tables that Dump reads, so a part lost on the way shows up.
    // AddProperty takes the count first: this is 4 of prop 9, which must exist before its teach
    // flag is set. 42.5 is exact in a float, so its text form can be compared.
    void MakeProgress() {
        BaseDao* dao = BaseDao::instance();
        dao->UpdateUserLevelInfo(12);
        dao->AddDiamond(42.5f);
        dao->UpdateUserLocklevel(21);
        UserLevelInfo l;
        l.ID = 3; l.Star = 2; l.Score = 4321; l.PassCount = 5;
        dao->InsertLevelInfo(l);
        dao->AddProperty(4, 9);
        dao->UpdatePropertyTeach(9);
        dao->UpdateSound(0);
    }
    // Reads through a separate read-only connection, so the comparison is about what is in the
    // file and not what a dao holds in memory. Row order counts as well, since the rows are joined
    // as they come.
    std::string Dump() {
        return QueryWithPassphrase("SELECT * FROM UserInfo") + QueryWithPassphrase("SELECT * FROM UserLevelInfo") +
               QueryWithPassphrase("SELECT * FROM UserProperty") + QueryWithPassphrase("SELECT * FROM Setting");
    }
};

TEST_F(SaveTransfer, RoundTripRestoresTheWholeProfile) {
    MakeProgress();
    std::string before = Dump();
    data::SaveTransferResult out = data::ExportSave(dir.file("save.json"));
    ASSERT_EQ(out.code, 0) << out.message;
    std::string json = testsupport::ReadFile(dir.file("save.json"));
    EXPECT_NE(json.find("\"Level\": 12"), std::string::npos);
    EXPECT_NE(json.find("\"Diamond\": 42.5"), std::string::npos);

    // A different profile in its place, then the import brings the old one back.
    BaseDao::instance()->UpdateUserLevelInfo(2);
    // One of prop 5, which the exported file does not have. An import that merged instead of
    // replacing would leave this row behind and fail the last comparison.
    BaseDao::instance()->AddProperty(1, 5);
    data::SaveTransferResult in = data::ImportSave(dir.file("save.json"));
    ASSERT_EQ(in.code, 0) << in.message;
    EXPECT_EQ(Dump(), before);
}

// The far end of every range: the last level, the last gate open, full stars,
// the first and the last prop.
TEST_F(SaveTransfer, AProfileAtTheEndOfTheMapSurvivesARoundTrip) {
    BaseDao* dao = BaseDao::instance();
    dao->UpdateUserLevelInfo(120);
    dao->UpdateUserLocklevel(81);
    for (int id : {1, 120}) {
        UserLevelInfo l;
        l.ID = id; l.Star = id == 1 ? 0 : 3; l.Score = 100 * id; l.PassCount = 1;
        dao->InsertLevelInfo(l);
    }
    // The count comes first: two of prop 4 and seven of prop 13, the two ends of the prop range.
    dao->AddProperty(2, 4);
    dao->AddProperty(7, 13);
    const std::string before = Dump();
    data::SaveTransferResult out = data::ExportSave(dir.file("end.json"));
    ASSERT_EQ(out.code, 0) << out.message;
    const std::string json = testsupport::ReadFile(dir.file("end.json"));
    EXPECT_NE(json.find("\"LockLevel\": 81"), std::string::npos) << json;
    EXPECT_NE(json.find("\"Level\": 120"), std::string::npos) << json;

    // Closes the gates and lowers the level after the export, so 81 and 120 can come back only
    // from the file.
    dao->UpdateUserLocklevel(0);
    dao->UpdateUserLevelInfo(3);
    data::SaveTransferResult in = data::ImportSave(dir.file("end.json"));
    ASSERT_EQ(in.code, 0) << in.message;
    EXPECT_EQ(Dump(), before);
    // Two equal dumps would not show values that were already wrong before the export, so these
    // two are also checked against fixed numbers.
    EXPECT_EQ(QueryWithPassphrase("SELECT Level, LockLevel FROM UserInfo"), "120|81\n");
}

TEST_F(SaveTransfer, BadFilesAreRefusedAndTheSaveIsUntouched) {
    MakeProgress();
    ASSERT_EQ(data::ExportSave(dir.file("good.json")).code, 0);
    const std::string good = testsupport::ReadFile(dir.file("good.json"));
    // Replaces the first match only. A text that is not found is reported at once, because the
    // good file would then go through unedited and the case would test nothing.
    auto edit = [&good](const std::string& from, const std::string& to) {
        std::string s = good;
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    struct Case {
        const char* name;
        std::string text;
        // A part of the expected message, enough to show that the file was refused for this reason
        // and not for another.
        const char* reason;
    };
    // After the first two, each case makes one change to a good file. The number .5e1 would be 5,
    // a valid Health, so it is the form that is refused there. 16777217 is 2^24 + 1, the first
    // whole number a float cannot hold; it would silently become 16777216.
    const Case cases[] = {
        {"not json", "hello", "line 1"},
        {"cut short", good.substr(0, good.size() / 2), "line"},
        {"other format", edit("bubbles-save", "something-else"), "not a save file"},
        {"newer version", edit("\"version\": 1", "\"version\": 2"), "unsupported save version"},
        {"level too high", edit("\"Level\": 12", "\"Level\": 121"), "user: Level must be a whole number from 1 to 120"},
        {"fraction", edit("\"Health\": 5", "\"Health\": 2.5"), "user: Health must be a whole number"},
        {"bad gate", edit("\"LockLevel\": 21", "\"LockLevel\": 30"), "LockLevel must be 0, 21, 41, 61 or 81"},
        {"four stars", edit("\"Star\": 2", "\"Star\": 4"), "levels[0]: Star"},
        {"unknown prop", edit("\"PID\": 9", "\"PID\": 14"), "props[0]: PID"},
        {"typo", edit("\"Music\"", "\"Musik\""), "settings: missing Music"},
        {"extra field", edit("\"Cartoon\": 0", "\"Cartoon\": 0, \"Cheat\": 1"), "unknown field \"Cheat\""},
        {"missing levels", edit("\"levels\"", "\"levelz\""), "unknown field \"levelz\""},
        // The ends of the ranges, one step outside.
        {"negative diamonds", edit("\"Diamond\": 42.5", "\"Diamond\": -1"), "user: Diamond must be a number from 0"},
        {"negative lives", edit("\"Health\": 5", "\"Health\": -1"), "user: Health must be a whole number from 0"},
        {"level 0", edit("\"ID\": 3,", "\"ID\": 0,"), "levels[0]: ID must be a whole number from 1 to 120"},
        {"negative prop count", edit("\"PCount\": 4", "\"PCount\": -4"), "props[0]: PCount must be a whole number from 0"},
        {"extra field in a level", edit("\"PassCount\": 5", "\"PassCount\": 5, \"Bonus\": 1"), "levels[0]: unknown field \"Bonus\""},
        {"extra field in a prop", edit("\"PIsTeach\": 1", "\"PIsTeach\": 1, \"Free\": 1"), "props[0]: unknown field \"Free\""},
        // A level or a prop twice would leave two rows where the game reads one.
        {"same level twice",
         edit("{\"ID\": 3, \"Star\": 2, \"Score\": 4321, \"PassCount\": 5}",
              "{\"ID\": 3, \"Star\": 2, \"Score\": 4321, \"PassCount\": 5},\n    {\"ID\": 3, \"Star\": 3, \"Score\": 9, \"PassCount\": 1}"),
         "levels[1]: level 3 listed twice"},
        {"same prop twice",
         edit("{\"PID\": 9, \"PCount\": 4, \"PIsTeach\": 1}",
              "{\"PID\": 9, \"PCount\": 4, \"PIsTeach\": 1},\n    {\"PID\": 9, \"PCount\": 99, \"PIsTeach\": 0}"),
         "props[1]: prop 9 listed twice"},
        // Numbers the JSON grammar does not have, and counts a float cannot keep.
        {"plus sign", edit("\"Health\": 5", "\"Health\": +5"), "malformed number"},
        {"leading point", edit("\"Health\": 5", "\"Health\": .5e1"), "malformed number"},
        {"leading zero", edit("\"Health\": 5", "\"Health\": 05"), "malformed number"},
        {"point without digits", edit("\"Health\": 5", "\"Health\": 5."), "malformed number"},
        {"exponent without digits", edit("\"Health\": 5", "\"Health\": 5e"), "malformed number"},
        {"diamonds beyond a float", edit("\"Diamond\": 42.5", "\"Diamond\": 16777217"),
         "user: Diamond 16777217 cannot be kept exactly"},
    };
    const std::string before = Dump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteFile(dir.file("bad.json"), c.text);
        data::SaveTransferResult r = data::ImportSave(dir.file("bad.json"));
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << r.message;
        EXPECT_NE(r.message.find("unchanged"), std::string::npos) << r.message;
        // Compared inside the loop, so that a case which changes the save is named by its trace.
        EXPECT_EQ(Dump(), before);
    }
    data::SaveTransferResult missing = data::ImportSave(dir.file("nope.json"));
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.message.find("cannot read"), std::string::npos);

    // A FIFO with no writer would block the open for ever: refused at once.
    ASSERT_EQ(mkfifo(dir.file("pipe.json").c_str(), 0600), 0);
    // The file type has to be checked before a blocking open. If that order is lost, this test
    // hangs instead of failing.
    data::SaveTransferResult fifo = data::ImportSave(dir.file("pipe.json"));
    EXPECT_EQ(fifo.code, 1);
    EXPECT_NE(fifo.message.find("not a regular file"), std::string::npos) << fifo.message;
    EXPECT_EQ(Dump(), before);
}

// The strict reader still takes every number form the grammar has.
TEST_F(SaveTransfer, EveryJsonNumberFormIsRead) {
    // Covers the sign, the fraction and the exponent with e or E and with a plus, a minus or no
    // sign. The closing brace follows the number directly, so the reader must also stop at the
    // right character. Acceptance is what is checked here, not the value read.
    for (const char* n : {"0", "-0", "12", "1.5", "0.25", "1e3", "1E+2", "25e-1", "-3.5e0"}) {
        SCOPED_TRACE(n);
        data::JsonValue v;
        std::string error;
        ASSERT_TRUE(data::ParseJson(std::string("{\"a\": ") + n + "}", v, error)) << error;
    }
}

}  // namespace
