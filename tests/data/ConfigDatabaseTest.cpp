// The configuration database: when the working copy is replaced, and how its
// rows become items and levels.
#include <climits>
#include <filesystem>

#include "data/ConfigSchema.h"
#include "tests/data/SaveFixture.h"

namespace {

using savetest::SaveTest;

// ASSERT_EQ can only stand in a function that returns void, and it leaves that function alone.
// After a failed statement MakeConfig therefore goes on to its next step, and the failure is still
// reported with the SQL text.
void Exec(sqlite3* db, const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

// A small configuration file with the given version row (or none); {V} in the
// SQL stands for the version the game requires.
void MakeConfig(const std::string& path, std::string versionSql, const char* extra = "") {
    // Searches again from the start after each replacement. This ends because the digits put in
    // place of the three characters can never form a new placeholder.
    for (size_t at; (at = versionSql.find("{V}")) != std::string::npos;)
        versionSql.replace(at, 3, std::to_string(data::kRequiredConfigVersion));
    // A test may build a file where SetUp has already built one, and CREATE TABLE would fail on
    // the tables left from before.
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // Level 1 has both board rows and goals, level 2 has goals but no board rows, and level 3 has
    // a board row but no goals. Tests rely on these gaps, so filling one in changes what they
    // prove. The cells of level 1 differ in how many numbers they hold, from one to four.
    Exec(db,
         "CREATE TABLE Property(ID INTEGER, Name TEXT, NameKey TEXT, PropertyCount INTEGER, MinLevel INTEGER, "
         "Price REAL, AffectKey TEXT, BuyCount INTEGER, Icon TEXT, Extra TEXT);"
         "INSERT INTO Property VALUES(6,'Bomb','property_name_6',2,5,6.5,'property_affect_6',3,'b.png','x');"
         "CREATE TABLE LevelMap(level INTEGER, row_id INTEGER, col_0 TEXT, col_1 TEXT, col_2 TEXT, col_3 TEXT, "
         "col_4 TEXT, col_5 TEXT, col_6 TEXT, col_7 TEXT, col_8 TEXT, col_9 TEXT, col_10 TEXT);"
         "INSERT INTO LevelMap(level,row_id,col_0,col_1,col_2,col_3,col_10) VALUES(1,0,'0','5','3,2','1,2,3,4','1,1');"
         "INSERT INTO LevelMap(level,row_id,col_0,col_10) VALUES(1,1,'1,4,1','1,5');"
         "INSERT INTO LevelMap(level,row_id,col_0,col_10) VALUES(1,2,NULL,'1,6');"
         "INSERT INTO LevelMap(level,row_id,col_0) VALUES(3,0,'2');"
         "CREATE TABLE LevelConfig(level INTEGER, MapStyle INTEGER, Star_1 REAL, Star_2 REAL, Star_3 REAL, "
         "Teach INTEGER, ShootBubbleCount INTEGER, Coin_1 REAL, Coin_2 REAL, Coin_3 REAL, PassType INTEGER);"
         "INSERT INTO LevelConfig VALUES(1,2,100.5,200,300,11,-2,1,2,3,2);"
         "INSERT INTO LevelConfig VALUES(2,1,10,20,30,0,25,0,0,0,1);");
    // Runs after the base tables are filled, because some version scripts also drop or empty those
    // tables.
    if (!versionSql.empty()) Exec(db, versionSql.c_str());
    // Comes last so that added rows follow the standard ones, which matters where two rows share
    // an ID.
    if (*extra) Exec(db, extra);
    sqlite3_close(db);
}

// Gives each test a small packaged file of its own in place of the shipped one. The working copy
// does not exist until a test makes it or the first call of sharedConfigDao copies the packaged
// file, so a test must prepare both files before that call.
class ConfigDatabase : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        std::filesystem::create_directory(dir.file("packaged"));
        // Must follow SaveTest::SetUp, which points the search path at the real assets. Replacing
        // the whole list keeps the shipped configuration from being found when a test removes the
        // packaged one.
        eng::FileUtils::getInstance()->setSearchPaths({dir.file("packaged/")});
        // The marker row makes the packaged bytes differ from a working copy built with the same
        // version script. Without it the current_version case could not tell a kept copy from a
        // replaced one.
        MakeConfig(Packaged(), "CREATE TABLE ConfigVersion(Version INTEGER); INSERT INTO ConfigVersion VALUES({V});",
                   "INSERT INTO Property(ID, Name) VALUES(99, 'packaged marker');");
    }
    std::string Packaged() const { return dir.file("packaged/kqgame3config.db"); }
    // Compares whole files, so one differing row is enough to show that the working copy was kept.
    bool WorkingCopyIsPackaged() const {
        return testsupport::ReadFile(ConfigPath()) == testsupport::ReadFile(Packaged());
    }
};

// One state of the working copy before the game starts, and whether the packaged file must take
// its place.
struct CopyCase {
    const char* name;
    // The word "empty" is special too: it makes a file of zero bytes. Other texts are run as SQL
    // on top of the standard tables.
    const char* versionSql;  // null: no working copy; "garbage": not a database
    bool replaced;
    // Failures name the case, not its bytes.
    friend void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }
};

class ConfigCopyRule : public ConfigDatabase, public ::testing::WithParamInterface<CopyCase> {};

// Asking for the dao is enough to trigger the check and the copy; no query is needed. The working
// copy has to be in its starting state before that.
TEST_P(ConfigCopyRule, WorkingCopyIsReplacedOnlyWhenMissingOutdatedOrUnreadable) {
    const CopyCase& c = GetParam();
    if (c.versionSql && std::string(c.versionSql) == "garbage") testsupport::WriteFile(ConfigPath(), std::string(3000, 'g'));
    else if (c.versionSql && std::string(c.versionSql) == "empty") testsupport::WriteFile(ConfigPath(), "");
    else if (c.versionSql) MakeConfig(ConfigPath(), c.versionSql);
    ConfigDao::sharedConfigDao();
    EXPECT_EQ(WorkingCopyIsPackaged(), c.replaced);
    // Holds for kept and replaced copies alike: no partial file may stay beside the working copy.
    EXPECT_FALSE(std::filesystem::exists(ConfigPath() + ".part"));
    // The case name takes part in the test: the prefix "no_" together with a replacement also
    // demands the log line about missing tables. A new case replaced for another reason needs a
    // name that starts differently.
    if (std::string(c.name).compare(0, 3, "no_") == 0 && c.replaced) {
        EXPECT_TRUE(Logged("is missing its item or level tables, replacing it with the packaged one"));
    }
}

// Where the outcome depends on the required version, the expectation is computed from the
// constant, so raising it needs no edit here. With a required version of 1 a copy of version 1
// stays; with 2 it is replaced. The case names become test names, so they must be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rule, ConfigCopyRule,
    ::testing::Values(
        CopyCase{"missing", nullptr, true},
        CopyCase{"version_0", "CREATE TABLE ConfigVersion(Version INTEGER); INSERT INTO ConfigVersion VALUES(0);", true},
        CopyCase{"last_row_wins", "CREATE TABLE ConfigVersion(Version INTEGER); INSERT INTO ConfigVersion VALUES(3); "
                                  "INSERT INTO ConfigVersion VALUES(0);", true},
        CopyCase{"current_version", "CREATE TABLE ConfigVersion(Version INTEGER); INSERT INTO ConfigVersion VALUES({V});",
                 false},
        CopyCase{"later_version", "CREATE TABLE ConfigVersion(Version INTEGER); INSERT INTO ConfigVersion VALUES(99);",
                 false},
        // A copy from before the last change of the shipped data.
        CopyCase{"version_1", "CREATE TABLE ConfigVersion(Version INTEGER); INSERT INTO ConfigVersion VALUES(1);",
                 data::kRequiredConfigVersion > 1},
        // Without a version the copy counts as version 1.
        CopyCase{"without_version_table", "", data::kRequiredConfigVersion > 1},
        CopyCase{"empty_version_table", "CREATE TABLE ConfigVersion(Version INTEGER);", data::kRequiredConfigVersion > 1},
        CopyCase{"garbage", "garbage", true},
        CopyCase{"empty_file", "empty", true},
        // Current by its version but without what the game reads: every level would open empty.
        CopyCase{"no_level_tables", "CREATE TABLE ConfigVersion(Version INTEGER); INSERT INTO ConfigVersion VALUES({V}); "
                                    "DROP TABLE LevelMap; DROP TABLE LevelConfig;", true},
        CopyCase{"no_level_one_board", "CREATE TABLE ConfigVersion(Version INTEGER); INSERT INTO ConfigVersion "
                                       "VALUES({V}); DELETE FROM LevelMap WHERE level=1;", true},
        CopyCase{"no_level_one_goals", "CREATE TABLE ConfigVersion(Version INTEGER); INSERT INTO ConfigVersion "
                                       "VALUES({V}); DELETE FROM LevelConfig WHERE level=1;", true},
        CopyCase{"no_items", "CREATE TABLE ConfigVersion(Version INTEGER); INSERT INTO ConfigVersion VALUES({V}); "
                             "DELETE FROM Property;", true}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

// An old configuration is better than none: with nothing to replace it, the outdated file must
// keep its bytes, the problem must be logged, and level 1 must still load from it.
TEST_F(ConfigDatabase, OutdatedCopyStaysWhenThePackagedFileIsMissing) {
    MakeConfig(ConfigPath(), "CREATE TABLE ConfigVersion(Version INTEGER); INSERT INTO ConfigVersion VALUES(0);");
    std::string before = testsupport::ReadFile(ConfigPath());
    std::filesystem::remove(Packaged());
    ConfigDao::sharedConfigDao();
    EXPECT_EQ(testsupport::ReadFile(ConfigPath()), before);
    EXPECT_TRUE(Logged("packaged configuration kqgame3config.db is missing or empty"));
    EXPECT_TRUE(ConfigDao::sharedConfigDao()->QueryBoardLevelData(1));
}

// No working copy exists here, so the values have come through the copy of the packaged file as
// well. The numbers in the row differ from each other, so a mixed-up column shows.
TEST_F(ConfigDatabase, ItemsAreReadByColumnName) {
    ConfigDao* dao = ConfigDao::sharedConfigDao();
    PropertyDictPtr items = dao->ListPropertys();
    ASSERT_TRUE(items);
    ASSERT_TRUE(items->count(6));
    const PropertyInfo& bomb = *items->at(6);
    EXPECT_EQ(bomb.Name, "Bomb");
    EXPECT_EQ(bomb.NameKey, "property_name_6");
    EXPECT_EQ(bomb.PropertyCount, 2);
    EXPECT_EQ(bomb.MinLevel, 5);
    EXPECT_FLOAT_EQ(bomb.Price, 6.5f);
    EXPECT_EQ(bomb.AffectKey, "property_affect_6");
    EXPECT_EQ(bomb.BuyCount, 3);
    EXPECT_EQ(bomb.Icon, "b.png");

    // An unknown item gives an object with default values, not null, and its ID of 0 tells it
    // apart from a real one. The last check shows that a failed lookup leaves the known item
    // readable.
    PropertyInfoPtr none = dao->GetPropertyInfo(42);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->ID, 0);
    EXPECT_EQ(none->MinLevel, 65534);
    EXPECT_EQ(dao->GetPropertyInfo(6)->BuyCount, 3);
}

// Follows the text cells of level 1 from the table into bubble attributes, then checks the level's
// settings.
TEST_F(ConfigDatabase, LevelMapCellsBecomeAttributes) {
    LevelDataPtr level = ConfigDao::sharedConfigDao()->QueryBoardLevelData(1);
    ASSERT_TRUE(level);
    std::vector<std::string> cells;
    // Writes each bubble as row:column=type,color,statues, so one comparison covers values, count
    // and order. The cell '3,2' in row 0, col_2 becomes "0:2=3,2,0": numbers left out count as 0.
    // In col_10 the '1,5' of row 1 disappears, while the '1,6' of row 2 stays.
    for (const BubbleAttributePtr& a : level->getBubbleAtArray())
        cells.push_back(std::to_string(a->getRow()) + ":" + std::to_string(a->getCol()) + "=" +
                        std::to_string(a->getType()) + "," + std::to_string(a->getColor()) + "," +
                        std::to_string(a->getStatues()));
    // "0" is empty, a fourth number is ignored, col_10 counts on even rows only, NULL is skipped.
    EXPECT_EQ(cells, (std::vector<std::string>{"0:1=5,0,0", "0:2=3,2,0", "0:3=1,2,3", "0:10=1,1,0", "1:0=1,4,1",
                                               "2:10=1,6,0"}));
    // Every setting from its own column (the values differ, so a column read
    // into the wrong field shows).
    struct Field {
        // Whole-number settings are turned into float so that one table can hold both kinds; the
        // values used are small enough to convert exactly.
        const char* name;
        float value, expected;
    };
    const Field fields[] = {
        {"MapStyle", float(level->getMayStyle()), 2},  {"Star_1", level->getStar1Score(), 100.5f},
        {"Star_2", level->getStar2Score(), 200},       {"Star_3", level->getStar3Score(), 300},
        {"Teach", float(level->getTeachId()), 11},     {"ShootBubbleCount", float(level->getShootBubbleCount()), -2},
        {"Coin_1", level->getCoin1(), 1},              {"Coin_2", level->getCoin2(), 2},
        {"Coin_3", level->getCoin3(), 3},              {"PassType", float(level->getPassType()), 2},
    };
    for (const Field& f : fields) EXPECT_FLOAT_EQ(f.value, f.expected) << f.name;
}

TEST_F(ConfigDatabase, ALaterItemRowWithTheSameIdReplacesTheEarlierOne) {
    // The working copy carries the required version, so it is kept. An outdated one would be
    // replaced by the packaged file, which has a single row with ID 6.
    MakeConfig(ConfigPath(), "CREATE TABLE ConfigVersion(Version INTEGER); INSERT INTO ConfigVersion VALUES({V});",
               "INSERT INTO Property(ID, Name, MinLevel) VALUES(6, 'Bomb II', 7);");
    PropertyDictPtr items = ConfigDao::sharedConfigDao()->ListPropertys();
    ASSERT_TRUE(items && items->count(6));
    EXPECT_EQ(items->at(6)->Name, "Bomb II");
    EXPECT_EQ(items->at(6)->MinLevel, 7);
    EXPECT_EQ(items->at(6)->BuyCount, 0) << "nothing of the earlier row is kept";
}

// Half a level still loads. Level 3 gets its bubble with default settings, and level 2 gets its
// settings with no bubbles; neither result is null.
TEST_F(ConfigDatabase, MissingConfigurationOrMapFallsBackToDefaults) {
    ConfigDao* dao = ConfigDao::sharedConfigDao();
    LevelDataPtr mapOnly = dao->QueryBoardLevelData(3);
    ASSERT_TRUE(mapOnly);
    EXPECT_EQ(mapOnly->getBubbleAtArray().size(), 1u);
    EXPECT_EQ(mapOnly->getMayStyle(), 1);
    EXPECT_EQ(mapOnly->getPassType(), 1);
    EXPECT_EQ(mapOnly->getShootBubbleCount(), 0);
    EXPECT_FLOAT_EQ(mapOnly->getStar3Score(), 0.0f);

    LevelDataPtr configOnly = dao->QueryBoardLevelData(2);
    ASSERT_TRUE(configOnly);
    EXPECT_TRUE(configOnly->getBubbleAtArray().empty());
    EXPECT_EQ(configOnly->getShootBubbleCount(), 25);
    // Neither half goes missing without a word.
    EXPECT_TRUE(Logged("level 3 has no goals"));
    EXPECT_TRUE(Logged("level 2 has no board rows"));
}

// A hand-edited or foreign file with whole numbers beyond an int: clamped and
// named, never wrapped (4294967294 must not come back as -2, unlimited shots).
TEST_F(ConfigDatabase, WholeNumbersBeyondAnIntAreClampedNotWrapped) {
    // Rebuilt before the dao is first used, so these rows reach the working copy. Wrapped to 32
    // bits, the MapStyle 4294967297 would turn into 1 and the Teach value -4294967296 into 0, both
    // of which look like ordinary settings. The PassType 1e300 is beyond even a 64-bit integer.
    MakeConfig(Packaged(), "CREATE TABLE ConfigVersion(Version INTEGER); INSERT INTO ConfigVersion VALUES({V});",
               "INSERT INTO LevelMap(level,row_id,col_0) VALUES(4,0,'1,1');"
               "INSERT INTO LevelConfig VALUES(4,4294967297,1,2,3,-4294967296,4294967294,1,2,3,1e300);");
    LevelDataPtr level = ConfigDao::sharedConfigDao()->QueryBoardLevelData(4);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->getShootBubbleCount(), INT_MAX);
    EXPECT_EQ(level->getMayStyle(), INT_MAX);
    EXPECT_EQ(level->getTeachId(), INT_MIN);
    EXPECT_EQ(level->getPassType(), INT_MAX);
    EXPECT_TRUE(Logged("configuration: ShootBubbleCount 4294967294 is out of range"));
}

// Null here means that there is no configuration at all. That differs from an unknown item in a
// readable file, which comes back as a default object.
TEST_F(ConfigDatabase, UnreadableFileGivesNullReaders) {
    std::filesystem::remove(Packaged());
    ConfigDao* dao = ConfigDao::sharedConfigDao();  // nothing to copy: no working copy at all
    EXPECT_FALSE(dao->ListPropertys());
    EXPECT_FALSE(dao->QueryBoardLevelData(1));
    EXPECT_FALSE(dao->GetPropertyInfo(6));
}

}  // namespace
