// The string table: how the file is read, and the game's own tables.
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "engine/Label.h"
#include "engine/FileUtils.h"
#include "media/DataModel.h"
#include "media/StringParaseXml.h"
#include "tests/support/TestSupport.h"

namespace {

// Handlers are autoreleased; without a running director the tests end the "frame" themselves.
void EndFrame() { eng::AutoreleasePool::getInstance()->drain(); }

// Keys of a parsed document, each with its text, in table order.
std::vector<std::pair<std::string, std::string>> Parse(const std::string& xml) {
    // The texts are copied into plain strings here, so the result stays valid after the pool is
    // drained and the handler may be gone.
    std::vector<std::pair<std::string, std::string>> out;
    StringParaseXml* handler = StringParaseXml::parseWithData(xml, "test.xml");
    if (!handler) {
        EndFrame();
        // A failed parse returns this marker rather than an empty list, so it cannot be mistaken
        // for a document that parsed but held no keys.
        return {{"<null>", ""}};
    }
    for (const auto& e : handler->getTable()->entries())
        out.emplace_back(e.key, static_cast<eng::RefString*>(e.value)->getString());
    EndFrame();
    return out;
}

using Table = std::vector<std::pair<std::string, std::string>>;

TEST(StringFile, ReadsKeysFromChildAttributesOnly) {
    struct Case {
        const char* what;
        const char* xml;
        Table expected;
    };
    // Tables compare as vectors, so order counts. In the first case the second "a" does not
    // overwrite in place: the old entry goes and the new one lands behind "b", giving b=2, a=3. In
    // the nested case the inner end tag closes the root, so the following string element is taken
    // as a new root, its own attribute is skipped and only b, on its child, is kept.
    const Case cases[] = {
        {"a key given twice keeps its last text",
         R"(<resources><string a="1" b="2"/><string a="3"/></resources>)", {{"b", "2"}, {"a", "3"}}},
        {"root attributes are not keys; the same attribute on a child is",
         R"(<resources a="root"><string a="child"/></resources>)", {{"a", "child"}}},
        {"text between tags never becomes a value",
         R"(<resources><string a="x">hello</string>stray</resources>)", {{"a", "x"}}},
        {"a nested resources element adds nothing and its end closes the root",
         R"(<resources><resources z="no"/><string a="new root"><item b="kept"/></string></resources>)",
         {{"b", "kept"}}},
        {"children at any depth count",
         R"(<strings><group g="1"><item i="2"/></group></strings>)", {{"g", "1"}, {"i", "2"}}},
        {"entities are decoded and UTF-8 kept",
         R"(<resources><string a="&lt;%d&gt; &amp; 连击"/></resources>)", {{"a", "<%d> & 连击"}}},
        {"a root of another name is closed only by its own end",
         R"(<strings><resources x="1"/><s y="2"/></strings>)", {{"y", "2"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Parse(c.xml), c.expected) << c.what;
}

TEST(StringFile, BrokenOrMissingFileGivesNoTable) {
    // The string element is still open when the root's end tag arrives. The key read before the
    // error is not handed out as a partial table; the result is null.
    EXPECT_EQ(StringParaseXml::parseWithData("<resources><string a=\"1\"></resources>", "broken.xml"), nullptr);
    EXPECT_EQ(StringParaseXml::parseWithFile("/nonexistent/strings.xml"), nullptr);
    EndFrame();
}

class DataModelStrings : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::resetInstance();
        // The temporary directory comes before the shipped assets, so a test can put its own file
        // in front of the game's or, by setting the paths again, leave the assets out.
        eng::FileUtils::getInstance()->setSearchPaths({dir.path(), std::string(BUBBLES_ASSET_DIR) + "/"});
        DataModel::ResetForTest();
    }
    void TearDown() override {
        DataModel::ResetForTest();
        EndFrame();
        // The language is set through a static call and is not tied to one model, so it is put
        // back here; otherwise the "en" of the fallback test would carry over into later tests.
        DataModel::SetLanguage("zh");
        eng::FileUtils::resetInstance();
    }
    testsupport::TempDir dir;
};

// Callers may use the returned pointer without a null check: an unknown key, a null key and a
// model with no table at all each give an empty text.
TEST_F(DataModelStrings, MissingKeyOrMissingTableIsAnEmptyText) {
    DataModel::SetLanguage("zh");
    DataModel* model = DataModel::sharedDataModel();
    ASSERT_NE(model->getStringTable(), nullptr);
    const char* missing = model->GetString("no_such_key");
    ASSERT_NE(missing, nullptr);
    EXPECT_STREQ(missing, "");
    EXPECT_STREQ(model->GetString(nullptr), "");

    // The first model has already loaded a table, so it is dropped before the paths change. The
    // pointer must then be fetched again, because the old one belongs to the discarded instance.
    DataModel::ResetForTest();
    eng::FileUtils::getInstance()->setSearchPaths({dir.path()});  // no table anywhere
    model = DataModel::sharedDataModel();
    EXPECT_EQ(model->getStringTable(), nullptr);
    EXPECT_STREQ(model->GetString("vacant_info"), "");
}

TEST_F(DataModelStrings, EnglishFallsBackToChineseWhenItsTableIsMissing) {
    ASSERT_TRUE(eng::FileUtils::createDirectories(dir.path() + "data"));
    ASSERT_TRUE(testsupport::WriteFile(dir.file("data/strings-zh.xml"), R"(<resources><s k="中文"/></resources>)"));
    // With the assets still on the path the real English table would be found and the fallback
    // would not be exercised.
    eng::FileUtils::getInstance()->setSearchPaths({dir.path()});
    // Chosen before the first sharedDataModel() call of this test, so the model is created with
    // English already selected.
    DataModel::SetLanguage("en");
    EXPECT_STREQ(DataModel::sharedDataModel()->GetString("k"), "中文");
}

TEST_F(DataModelStrings, FormattedKeysAreLookedUp) {
    DataModel* model = DataModel::sharedDataModel();
    // The arguments fill in the key, not the text: 2 and 7 make "help_page_content_2_7", which is
    // then looked up as usual.
    EXPECT_STREQ(model->GetStringFormat("help_page_content_%d_%d", 2, 7), model->GetString("help_page_content_2_7"));
    // Two missing keys would also compare equal, both being empty, so this line asks for a text
    // that really exists.
    EXPECT_STRNE(model->GetStringFormat("level_condition_%d", 2), "");
}

// ---- The game's tables ----

// Every key the screens, rules and tutorial look up (the item keys come from the
// configuration database, below).
std::vector<std::string> GameKeys() {
    std::vector<std::string> keys = {
        "vacant_info", "lianji_count", "property_using", "diamond_buy_qian", "diamond_buy_wan",
        "buy_diamond_sure", "buy_unlock_info", "buy_unlock_button", "buy_property_no_diamond",
        "buy_property_failure", "buy_property_no_diamong", "buy_property_success", "will_open_notice",
        "will_open_notice2", "coin_shortage_notice", "exitDialog_info", "replay_info", "flop_reward_info",
        "flop_reward_coin", "login_reward_info_2", "teach_info_1_1", "teach_info_1_2", "teach_info_2_1",
        "teach_info_2_2", "teach_info_9", "teach_info_10", "teach_info_12", "teach_info_13", "teach_info_14",
        "teach_info_15", "teach_info_16", "buy_property_short", "buy_how_to_earn", "diamond_sources",
        "level_reminder_10", "level_reminder_21", "level_reminder_31", "level_reminder_41", "level_reminder_51",
        "level_reminder_61", "level_reminder_102", "login_reward_info_diamonds",
    };
    // Both ends are included: from 0 to 2 adds three keys, ending in 0, 1 and 2.
    auto add = [&](const std::string& prefix, int from, int to) {
        for (int i = from; i <= to; ++i) keys.push_back(prefix + std::to_string(i));
    };
    add("level_condition_", 1, 2);
    add("unpass_level_condition_", 0, 2);
    add("login_reward_day_", 0, 6);
    add("help_page_title_", 1, 2);
    add("help_page_content_1_", 1, 6);
    add("help_page_content_2_", 1, 7);
    add("about_info_", 1, 12);
    add("customerservice_info_", 1, 6);
    add("teach_info_property_", 4, 13);
    return keys;
}

// The printf conversions of a text, in order ("%d", "%s", "%g").
std::vector<std::string> Conversions(const std::string& text) {
    std::vector<std::string> out;
    // The final class also accepts a percent sign, so "%%" is consumed as one match and dropped
    // below; "100%% of %d" gives just "d". Flags, width and precision are matched but not
    // returned, so "%.1f" gives "f".
    static const std::regex conv("%[-+ #0]*[0-9]*(\\.[0-9]+)?[a-zA-Z%]");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), conv); it != std::sregex_iterator(); ++it)
        if (it->str() != "%%") out.push_back(std::string(1, it->str().back()));
    return out;
}

// Reads the language's own file straight from the assets, past DataModel and its fallback to
// Chinese, so a missing English table shows up as an empty map instead of being hidden by Chinese
// texts.
std::map<std::string, std::string> LoadTable(const std::string& lang) {
    std::map<std::string, std::string> out;
    std::string path = std::string(BUBBLES_ASSET_DIR) + "/" + DataModel::StringFileFor(lang);
    StringParaseXml* handler = StringParaseXml::parseWithFile(path);
    if (handler)
        for (const auto& e : handler->getTable()->entries())
            out[e.key] = static_cast<eng::RefString*>(e.value)->getString();
    EndFrame();
    return out;
}

TEST(GameStringTables, EveryKeyHasATextInBothLanguagesWithTheSameFormat) {
    auto zh = LoadTable("zh");
    auto en = LoadTable("en");
    // Stops at an unreadable table; going on would report each key as a separate failure.
    ASSERT_FALSE(zh.empty()) << "data/strings-zh.xml did not parse";
    ASSERT_FALSE(en.empty()) << "data/strings-en.xml did not parse";
    for (const std::string& key : GameKeys()) {
        // Looking up with [] adds an empty entry for a missing key. After this loop both maps
        // therefore hold all of GameKeys(), and the comparison of key sets below can differ only
        // in keys outside that list.
        EXPECT_FALSE(zh[key].empty()) << "zh lacks " << key;
        EXPECT_FALSE(en[key].empty()) << "en lacks " << key;
    }
    std::set<std::string> zhKeys, enKeys;
    for (auto& [k, v] : zh) zhKeys.insert(k);
    for (auto& [k, v] : en) enKeys.insert(k);
    EXPECT_EQ(zhKeys, enKeys);
    // A text that its caller fills must take exactly the caller's arguments; every
    // other text is shown as it stands and must hold no conversion at all.
    const std::map<std::string, std::vector<std::string>> filled = {
        {"vacant_info", {"d"}},
        {"lianji_count", {"d"}},
        {"buy_unlock_info", {"d", "d"}},
        {"buy_property_failure", {"s"}},
        {"buy_property_no_diamong", {"g", "s", "g"}},
        {"buy_property_success", {"s", "g"}},
        {"buy_property_short", {"d"}},
        {"login_reward_info_diamonds", {"d"}},
        {"login_reward_info_2", {"d"}},
        {"unpass_top_spaces_left", {"d"}},
        {"unpass_score_short", {"d"}},
        {"level_locked_info", {"d"}},
        {"gate_locked_info", {"d", "d"}},
        {"property_locked_info", {"d"}},
    };
    for (const auto* table : {&zh, &en}) {
        for (const auto& [key, text] : *table) {
            // A key not listed above must have no conversions. For a listed one the order matters
            // as well as the types, since printf takes its arguments by position:
            // "buy_property_no_diamong" needs g, s, g in both languages, so a translation cannot
            // swap them.
            auto it = filled.find(key);
            EXPECT_EQ(Conversions(text), it == filled.end() ? std::vector<std::string>{} : it->second)
                << (table == &zh ? "zh " : "en ") << key << " = " << text;
        }
    }
}

// The item names and descriptions are keyed by the configuration database the
// game ships, so a key renamed there must show up here.
TEST(GameStringTables, EveryConfiguredItemHasItsNameAndDescription) {
    const std::string db = std::string(BUBBLES_ASSET_DIR) + "/kqgame3config.db";
    sqlite3* conn = nullptr;
    // Read-only without the create flag: a missing database makes the open fail instead of leaving
    // a new empty file among the assets.
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << db;
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(conn, "SELECT ID, NameKey, AffectKey FROM Property", -1, &stmt, nullptr), SQLITE_OK)
        << sqlite3_errmsg(conn);
    std::vector<std::pair<int, std::string>> keys;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Columns 1 and 2 are NameKey and AffectKey, so each row adds two entries under the same
        // ID.
        for (int col : {1, 2}) {
            const auto* text = sqlite3_column_text(stmt, col);
            // SQLite's text pointer is good only until the next step or finalize, so the key is
            // copied at once. A NULL column becomes an empty key, as a std::string must not be
            // built from a null pointer.
            keys.emplace_back(sqlite3_column_int(stmt, 0), text ? reinterpret_cast<const char*>(text) : "");
        }
    }
    // The statement goes first, because sqlite3_close refuses to close a connection that still has
    // one open.
    sqlite3_finalize(stmt);
    sqlite3_close(conn);
    // 13 + 4 + 1 = 18 items with two keys each make 36 entries. Without this count a query that
    // returned no rows would let the loop below pass unnoticed.
    ASSERT_EQ(keys.size(), 2u * 18) << "items 1-13, 101-104 and 200";
    auto zh = LoadTable("zh");
    auto en = LoadTable("en");
    for (const auto& [id, key] : keys) {
        EXPECT_FALSE(zh[key].empty()) << "item " << id << ": zh lacks '" << key << "'";
        EXPECT_FALSE(en[key].empty()) << "item " << id << ": en lacks '" << key << "'";
    }
}

TEST(GameStringTables, ChineseTableIsChinese) {
    auto zh = LoadTable("zh");
    // Every text but the format-only ones carries CJK characters (UTF-8 lead bytes 0xE4..0xE9).
    for (auto& [key, text] : zh) {
        bool cjk = false;
        // The bytes are read as unsigned because a plain char may be signed, and 0xE4 would then
        // be negative and never match. UTF-8 continuation bytes stop at 0xBF, so they cannot pass
        // for lead bytes.
        for (unsigned char c : text) cjk = cjk || (c >= 0xE4 && c <= 0xE9);
        EXPECT_TRUE(cjk) << key << " = " << text;
        // Lives have one name in every dialog and the help: 体力.
        EXPECT_EQ(text.find("生命"), std::string::npos) << key << " = " << text;
    }
}

}  // namespace

// The vacancy and combo notices are drawn with a bitmap font, so every letter
// of their texts (after the number is filled in) must be one of its glyphs.
TEST(GameStringTables, NoticeFontHasEveryLetterOfTheNotices) {
    std::set<uint32_t> glyphs;
    std::istringstream fnt(testsupport::ReadFile(std::string(BUBBLES_ASSET_DIR) + "/fnt/vacant_world.fnt"));
    for (std::string line; std::getline(fnt, line);) {
        unsigned id = 0;
        // Only glyph lines match in full and return 1; a "chars count=" line fails at the "s" and
        // is passed over.
        if (std::sscanf(line.c_str(), "char id=%u", &id) == 1) glyphs.insert(id);
    }
    ASSERT_FALSE(glyphs.empty());
    for (const char* lang : {"zh", "en"}) {
        auto table = LoadTable(lang);
        for (const char* key : {"vacant_info", "lianji_count"}) {
            char filled[512];
            // The number contains each digit from 0 to 9, so one fill checks all digit glyphs. The
            // table's text serves as the format, which relies on both notices taking exactly one
            // "%d", as the format test above demands.
            std::snprintf(filled, sizeof filled, table[key].c_str(), 1234567890);
            // Glyph ids are compared as whole code points, so the UTF-8 bytes are decoded first.
            for (uint32_t cp : eng::DecodeUtf8(filled))
                EXPECT_TRUE(glyphs.count(cp)) << lang << " " << key << ": U+" << std::hex << cp;
        }
    }
}

// The lessons' lines are drawn with their own bitmap font: every letter of
// every lesson text, in both languages, must be one of its glyphs.
TEST(GameStringTables, LessonFontHasEveryLetterOfTheLessons) {
    std::set<uint32_t> glyphs;
    std::istringstream fnt(testsupport::ReadFile(std::string(BUBBLES_ASSET_DIR) + "/fnt/teach.fnt"));
    for (std::string line; std::getline(fnt, line);) {
        unsigned id = 0;
        if (std::sscanf(line.c_str(), "char id=%u", &id) == 1) glyphs.insert(id);
    }
    ASSERT_FALSE(glyphs.empty());
    for (const char* lang : {"zh", "en"}) {
        int texts = 0;
        for (const auto& [key, text] : LoadTable(lang)) {
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test.
            if (key.rfind("teach_info_", 0) != 0) continue;
            ++texts;
            // Lesson texts are checked unfilled, since none of them is listed above as taking
            // arguments.
            for (uint32_t cp : eng::DecodeUtf8(text)) {
                if (cp >= 0x20 && cp != 0x200B) {  // the marks between words are not drawn
                    EXPECT_TRUE(glyphs.count(cp)) << lang << " " << key << ": U+" << std::hex << cp;
                }
            }
        }
        // A lower bound, so lessons can be added freely, while a renamed prefix or an empty table,
        // which would leave the loop with nothing to check, still fails.
        EXPECT_GE(texts, 21) << lang << ": the eleven lesson lines and the ten props'";
    }
}
