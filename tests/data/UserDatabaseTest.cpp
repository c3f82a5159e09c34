// The user database on real files: creation, each operation's effect on the
// rows, buying, and that the file is encrypted yet readable with the key.
#include <cstdio>
#include <cstdlib>

#include "tests/data/SaveFixture.h"

namespace {

using savetest::SaveTest;

// The fixture adds nothing to SaveTest; it gives these tests their suite name. They change the
// save through BaseDao and read it back through QueryWithPassphrase, which returns rows as text,
// with a bar between columns and a newline after each row. An expected string such as "1|1|0\n"
// therefore fixes column order and number format as well as the values.
class UserDatabase : public SaveTest {};

TEST_F(UserDatabase, FirstStartWritesOneProfileAndOneSettingRowAndLaterStartsAddNone) {
    // The result is dropped because the call itself is what creates the file and its first rows.
    BaseDao::instance();
    const std::string profile = "1|1|5|5|600|1700000000|0.0|0.0|0|0|0|0|0|0|0\n";
    EXPECT_EQ(QueryWithPassphrase("SELECT * FROM UserInfo"), profile);
    EXPECT_EQ(QueryWithPassphrase("SELECT * FROM Setting"), "1|1|0\n");
    // The whole table list is compared, so a table added to the save must be added here too, in
    // name order.
    EXPECT_EQ(QueryWithPassphrase("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"),
              "Setting\nTest\nUserInfo\nUserLevelInfo\nUserProperty\n");

    // The clock moves on before the restart, so a profile row rebuilt from the current time would
    // no longer equal the first one.
    GameClock::AdvanceForTest(3600 * 1000);
    Restart();
    BaseDao::instance();
    EXPECT_EQ(QueryWithPassphrase("SELECT * FROM UserInfo"), profile);
    EXPECT_EQ(QueryWithPassphrase("SELECT count(*) FROM Setting"), "1\n");
    // The tables an earlier start made are not made again, so no start logs an error for them.
    EXPECT_FALSE(Logged("already exists")) << ::testing::PrintToString(log);
    EXPECT_FALSE(Logged("create tb error"));
}

TEST_F(UserDatabase, ProfileTableWithoutItsRowGetsAFreshRow) {
    BaseDao::instance();
    // Only the row goes; the table stays. The running session then reports no profile, and it
    // takes the restart to put one back.
    BaseDao::instance()->Dao().ExecSql("DELETE FROM UserInfo");
    EXPECT_EQ(BaseDao::instance()->QueryUserInfo(), nullptr);
    Restart();
    ASSERT_NE(BaseDao::instance()->QueryUserInfo(), nullptr);
    EXPECT_TRUE(Logged("has no profile row"));
}

// The cases share one profile and run in table order, so the order matters: adding 12.5 coins and
// then spending 2.5 is what gives 10.0.
TEST_F(UserDatabase, ProfileWritesChangeOnlyTheirColumn) {
    BaseDao* dao = BaseDao::instance();
    struct Case {
        const char* name;
        // A std::function lets setters with different argument types share one table; each is
        // expected to return 0 on success.
        std::function<int()> write;
        const char* column;
        // This is the column as the query prints it. Coin and Diamond print with a decimal part,
        // so adding 30 diamonds is expected as "30.0", not "30".
        const char* expected;
    };
    const Case cases[] = {
        {"level", [dao] { return dao->UpdateUserLevelInfo(7); }, "Level", "7"},
        {"lock", [dao] { return dao->UpdateUserLocklevel(41); }, "LockLevel", "41"},
        {"reward day", [dao] { return dao->UpdateUserLoginRewardTime(19700); }, "LoginRewardTime", "19700"},
        {"streak", [dao] { return dao->UpdateUserContinuousLogin(3); }, "ContinuousLogin", "3"},
        {"health", [dao] { return dao->UpdateUserHealthInfo(2); }, "Health", "2"},
        {"pre add", [dao] { return dao->UpdateUserPreAddTimeInfo(1234); }, "PreAddTime", "1234"},
        {"add coin", [dao] { return dao->AddCoin(12.5f); }, "Coin", "12.5"},
        {"spend coin", [dao] { return dao->ConsumptionCoin(2.5f); }, "Coin", "10.0"},
        {"add diamond", [dao] { return dao->AddDiamond(30); }, "Diamond", "30.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.write(), 0);
        EXPECT_EQ(QueryWithPassphrase(std::string("SELECT ") + c.column + " FROM UserInfo"), std::string(c.expected) + "\n");
    }
    // The loop reads just the column each case wrote. This later read catches a write that
    // disturbed a neighbour: Level must still be 7 after eight further writes, and MaxHealth still
    // 5 although Health fell to 2.
    DBUserInfoPtr user = dao->QueryUserInfo();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->Level, 7);
    EXPECT_EQ(user->Health, 2);
    EXPECT_EQ(user->MaxHealth, 5);
    EXPECT_FLOAT_EQ(user->Coin, 10.0f);
    EXPECT_FLOAT_EQ(user->Diamond, 30.0f);
    EXPECT_EQ(user->LoginRewardTime, 19700);
}

TEST_F(UserDatabase, LevelResultsAndStars) {
    BaseDao* dao = BaseDao::instance();
    // With no level rows the sum is 0, not an error.
    EXPECT_EQ(dao->GetSumStar(), 0);
    UserLevelInfo a;
    a.ID = 1; a.Star = 2; a.Score = 1500; a.PassCount = 1;
    UserLevelInfo b;
    b.ID = 2; b.Star = 3; b.Score = 9000; b.PassCount = 1;
    EXPECT_EQ(dao->InsertLevelInfo(a), 0);
    EXPECT_EQ(dao->InsertLevelInfo(b), 0);
    // The ID stays 1, so both updates below must land on the first row and leave level 2 as it was
    // inserted. The stars then add up to 3 + 3 = 6.
    a.Star = 3; a.Score = 2500; a.PassCount = 4;
    EXPECT_EQ(dao->UpdateLevelInfo(a), 0);
    EXPECT_EQ(dao->UpdatePassCount(a), 0);
    EXPECT_EQ(QueryWithPassphrase("SELECT * FROM UserLevelInfo ORDER BY ID"), "1|3|2500|4\n2|3|9000|1\n");
    EXPECT_EQ(dao->GetSumStar(), 6);
    UserLevelDictPtr levels = dao->QueryLevelInfo();
    ASSERT_TRUE(levels);
    // The dictionary is keyed by level ID, not by position, so at(2) is the level with 9000
    // points.
    ASSERT_EQ(levels->size(), 2u);
    EXPECT_EQ(levels->at(2)->Score, 9000);
    EXPECT_EQ(levels->at(1)->PassCount, 4);
}

TEST_F(UserDatabase, PropsAreCountedOnOneRowPerProp) {
    BaseDao* dao = BaseDao::instance();
    // The count comes first and the prop number second. Adding 2 and then 3 of prop 5 must give
    // one row holding 5, not two rows.
    EXPECT_EQ(dao->AddProperty(2, 5), 0);
    EXPECT_EQ(dao->AddProperty(3, 5), 0);
    dao->AddProperty(1, 3);   // not a prop of the bar
    dao->AddProperty(1, 14);
    EXPECT_EQ(QueryWithPassphrase("SELECT * FROM UserProperty"), "5|5|0\n");
    // Using a prop takes one from its stock, 5 to 4, and here returns 1, unlike the calls around
    // it that return 0.
    EXPECT_EQ(dao->UsedProperty(5), 1);
    EXPECT_EQ(dao->UpdatePropertyTeach(5), 0);
    EXPECT_EQ(QueryWithPassphrase("SELECT * FROM UserProperty"), "5|4|1\n");
    // The second argument is the answer for a prop without a row: prop 5 has a row and gives its
    // 4, prop 6 has none and gives the 99.
    EXPECT_EQ(dao->GetPropertyCount(5, 99), 4);
    EXPECT_EQ(dao->GetPropertyCount(6, 99), 99);

    PropertyDictPtr props = dao->ListPropertys();
    ASSERT_TRUE(props);
    // Checked before the lookups below, because at() throws on a missing key.
    ASSERT_TRUE(props->count(5));
    EXPECT_EQ(props->at(5)->PropertyCount, 4);
    EXPECT_EQ(props->at(5)->PIsTeach, 1);
    EXPECT_EQ(props->at(6)->PropertyCount, 0);  // configured count, never owned
}

// Only the props of the bar, 4 to 13, have a stock; every other number is refused
// and writes nothing, the ends of the range included.
TEST_F(UserDatabase, EveryPropOfTheBarHasAStockAndNoOtherNumber) {
    BaseDao* dao = BaseDao::instance();
    std::string expected;
    // The loop starts two below the range and ends two above it. Each prop gets a different count,
    // prop 4 getting 40 and prop 13 getting 130, so stock put on the wrong row would show.
    for (int pid = 2; pid <= 15; ++pid) {
        const bool prop = pid >= 4 && pid <= 13;
        EXPECT_EQ(dao->AddProperty(pid * 10, pid), prop ? 0 : 1) << "pid " << pid;
        if (prop) expected += std::to_string(pid) + "|" + std::to_string(pid * 10) + "\n";
    }
    for (int pid : {0, -1, 101, 200}) EXPECT_NE(dao->AddProperty(1, pid), 0) << "pid " << pid;
    // Sorting by PID matches the rising order in which the loop built the expected text; a refused
    // number that wrote anyway would appear as an extra row.
    EXPECT_EQ(QueryWithPassphrase("SELECT PID, PCount FROM UserProperty ORDER BY PID"), expected);
}

TEST_F(UserDatabase, SettingsSwitches) {
    BaseDao* dao = BaseDao::instance();
    EXPECT_EQ(dao->UpdateMusic(0), 0);
    // UpdateCartoon takes no value; on a new save it leaves Cartoon at 1. Sound is not written and
    // must keep its 1.
    EXPECT_EQ(dao->UpdateCartoon(), 0);
    SettingDataPtr s = dao->QuerySetting();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Music, 0);
    EXPECT_EQ(s->Sound, 1);
    EXPECT_EQ(s->Cartoon, 1);
}

// One purchase: the item, the diamonds held before it, and the state expected after it.
struct BuyCase {
    const char* name;
    int id;
    float diamonds;
    // In the cases below 0 means bought, 1 an item that is not on sale for diamonds, and 2 too few
    // diamonds.
    int status;
    const char* profileAfter;  // Diamond|Health
    // The full query result with its newlines, empty when no prop row may exist. The newline of
    // profileAfter is added by the test instead.
    const char* propsAfter;
    // Failures name the case, not its bytes.
    friend void PrintTo(const BuyCase& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface adds GetParam to the ordinary save fixture. Each case expects to start from a
// new save with no diamonds and 5 lives.
class Buying : public SaveTest, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(Buying, PaysAndDeliversTogetherOrNotAtAll) {
    const BuyCase& c = GetParam();
    BaseDao* dao = BaseDao::instance();
    // The balance starts at 0, so this sets it to exactly the amount of the case.
    ASSERT_EQ(dao->AddDiamond(c.diamonds), 0);
    BuyPropertyResultPtr r = dao->BuyProperty(c.id);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Status, c.status);
    EXPECT_FLOAT_EQ(r->Diamond, c.diamonds);  // the balance before buying
    // Payment and delivery are read from the file, not from the result object. With 10 diamonds,
    // item 1 leaves 0 and raises Health from 5 to 10, above the starting MaxHealth of 5; with 9.5
    // neither column may move.
    EXPECT_EQ(QueryWithPassphrase("SELECT Diamond, Health FROM UserInfo"), std::string(c.profileAfter) + "\n");
    EXPECT_EQ(QueryWithPassphrase("SELECT PID, PCount FROM UserProperty"), c.propsAfter);
}

// Prices of the shipped table: item 1 costs 10 for 5 lives, prop 6 costs 6 for 3.
INSTANTIATE_TEST_SUITE_P(
    Items, Buying,
    ::testing::Values(BuyCase{"lives_exact_price", 1, 10, 0, "0.0|10", ""},
                      BuyCase{"lives_short", 1, 9.5f, 2, "9.5|5", ""},
                      BuyCase{"prop_new_row", 6, 20, 0, "14.0|5", "6|3\n"},
                      BuyCase{"gate_paid_only", 200, 30, 0, "0.0|5", ""},
                      BuyCase{"unknown_item", 77, 50, 1, "50.0|5", ""},
                      BuyCase{"start_item_101_not_sold_for_diamonds", 101, 500, 1, "500.0|5", ""}),
    [](const ::testing::TestParamInfo<BuyCase>& info) { return std::string(info.param.name); });

TEST_F(UserDatabase, BuyingAPropTwiceAddsToItsRow) {
    BaseDao* dao = BaseDao::instance();
    dao->AddDiamond(100);
    EXPECT_EQ(dao->BuyProperty(10)->Status, 0);
    EXPECT_EQ(dao->BuyProperty(10)->Status, 0);
    // Each purchase delivers 3 and costs 6, so two of them make one row of 6 and leave 100 - 12 =
    // 88.
    EXPECT_EQ(QueryWithPassphrase("SELECT PID, PCount FROM UserProperty"), "10|6\n");
    EXPECT_EQ(QueryWithPassphrase("SELECT Diamond FROM UserInfo"), "88.0\n");
}

TEST_F(UserDatabase, BatchedWritesReachTheDiskTogether) {
    BaseDao* dao = BaseDao::instance();
    UserLevelInfo l;
    l.ID = 2; l.Star = 1; l.Score = 100; l.PassCount = 1;
    dao->InsertLevelInfo(l);
    {
        // The batch lasts until the closing brace. Its writes become visible to other readers when
        // it is destroyed, so the checks on the finished rows must stay outside this block.
        BaseDao::WriteBatch batch(*dao);
        l.Star = 3; l.Score = 900; l.PassCount = 2;
        EXPECT_EQ(dao->UpdatePassCount(l), 0);
        EXPECT_EQ(dao->UpdateLevelInfo(l), 0);
        EXPECT_EQ(dao->UpdateUserLevelInfo(3), 0);
        EXPECT_EQ(dao->QueryUserInfo()->Level, 3);  // the batch reads its own writes
        EXPECT_EQ(QueryWithPassphrase("SELECT Level FROM UserInfo"), "1\n");  // others do not yet
        // There are no diamonds, so the purchase is refused. The checks after the block show that
        // this refusal does not throw away the other writes of the batch.
        EXPECT_EQ(dao->BuyProperty(6)->Status, 2);
    }
    EXPECT_EQ(QueryWithPassphrase("SELECT * FROM UserLevelInfo"), "2|3|900|2\n");
    EXPECT_EQ(QueryWithPassphrase("SELECT Level FROM UserInfo"), "3\n");
}

TEST_F(UserDatabase, FileIsEncryptedKeepsItsJournalAndOpensWithTheKey) {
    BaseDao::instance();
    std::string bytes = testsupport::ReadFile(UserPath());
    // Guards the header comparison below against an empty or cut-off file, which would also differ
    // from the SQLite header.
    ASSERT_GT(bytes.size(), 16u);
    EXPECT_NE(bytes.compare(0, 15, "SQLite format 3"), 0);
    // An unencrypted database keeps its table names as readable text in the schema, so finding one
    // would mean that pages were stored in the clear.
    EXPECT_EQ(bytes.find("UserInfo"), std::string::npos);
    std::string mode;
    // The journal mode belongs to a connection, so the question must go to a handle opened by the
    // Dao. The test closes that handle itself.
    sqlite3* db = BaseDao::instance()->Dao().GetDatabase();
    ASSERT_TRUE(db);
    // A lambda without captures converts to the C call-back that sqlite3_exec takes, so the string
    // travels through the void pointer. A non-zero return would abort the query.
    sqlite3_exec(db, "PRAGMA journal_mode", [](void* m, int, char** v, char**) {
        *static_cast<std::string*>(m) = v[0];
        return 0;
    }, &mode, nullptr);
    sqlite3_close(db);
    EXPECT_EQ(mode, "persist");  // a rollback journal, never off or in memory
    // In persist mode the journal file stays on disk after a commit, so it must not show table
    // names either.
    std::string journal = testsupport::ReadFile(UserPath() + "-journal");
    EXPECT_EQ(journal.find("UserInfo"), std::string::npos);
    EXPECT_EQ(QueryWithPassphrase("SELECT ID, Level, Health FROM UserInfo"), "1|1|5\n");
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with ERROR.
    EXPECT_EQ(QueryWithPassphrase("SELECT ID FROM UserInfo", "not-the-key").rfind("ERROR", 0), 0u);
}

// The command-line tools, when installed: plain sqlite3 sees no database, sqlcipher
// with the key shows the new player's profile.
TEST_F(UserDatabase, CommandLineToolsSeeAnEncryptedSave) {
    if (std::system("command -v sqlcipher >/dev/null 2>&1") != 0) GTEST_SKIP() << "sqlcipher CLI not installed";
    BaseDao::instance();
    // Returns what the command printed, or an empty string if it could not be started, which then
    // fails the searches below. popen reads standard output alone, so the commands redirect their
    // error messages into it.
    auto run = [](const std::string& cmd) {
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return out;
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
        return out;
    };
    std::string cipher = run("printf \"PRAGMA key = 'hbnqoxc203ta71km';\\nSELECT * FROM UserInfo;\\n\" | sqlcipher " +
                             UserPath() + " 2>&1");
    EXPECT_NE(cipher.find("1|1|5|5|600|1700000000|0.0|0.0|0|0|0|0|0|0|0"), std::string::npos) << cipher;
    // The plain tool is looked for separately, so its absence drops this half without skipping the
    // test.
    if (std::system("command -v sqlite3 >/dev/null 2>&1") == 0) {
        std::string plain = run("sqlite3 " + UserPath() + " 'SELECT * FROM UserInfo;' 2>&1");
        EXPECT_NE(plain.find("not a database"), std::string::npos) << plain;
    }
}

}  // namespace
