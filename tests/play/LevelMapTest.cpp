// The level map as a player meets it: built from the generated tiled map on a
// save the test prepares, driven by taps and drags through the real touch
// dispatcher, read back from the node tree, the save and screenshots
// (/tmp/map_*.png).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/BaseDao.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/NotificationCenter.h"
#include "engine/TMXTiledMap.h"
#include "engine/Touch.h"
#include "engine/Texture2D.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/NumberSprite.h"
#include "gameplay/OpenLevel.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "progress/GameClock.h"
#include "progress/HealthUtil.h"
#include "progress/PropertyPurchase.h"
#include "tests/play/PlayFixture.h"
#include "ui/BuyPropertyDialog.h"
#include "ui/DialogFactory.h"
#include "ui/ExitGameNoticeDialog.h"
#include "ui/HealthBar.h"
#include "ui/HealthHeartSprite.h"
#include "ui/InfoDialogParts.h"
#include "ui/LevelItem.h"
#include "ui/LevelLayer.h"
#include "ui/LevelLockItem.h"
#include "ui/LevelMenuSprite.h"
#include "ui/MyMenu.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/NoticeDialog.h"
#include "ui/NotificationNames.h"

namespace {

using play::PlayFixture;

// The tests fill this by position. {21, 3, 0, 0, -1, 1} means levels 1 to 20 passed with three
// stars each, no gate open, no added diamonds, lives left as they are, and one star short: 59 in
// total. A new field belongs at the end, or those lists shift.
struct Save {
    int level = 1;           // the level reached
    int starsPerLevel = 3;   // for every level below it
    // 0 while all gates are closed, then the first level behind the last opened gate: 21 after
    // gate 1, 41 after gate 2.
    int lockLevel = 0;
    float diamonds = 0;
    int health = -1;         // -1: as a new profile has it
    // Stars left off the total, taken from the last passed level.
    int starsShort = 0;
};

class LevelMapTest : public PlayFixture {
protected:
    // The language is chosen before the base SetUp starts the game, so that texts made there
    // already use it.
    void SetUp() override {
        DataModel::SetLanguage(language_);
        PlayFixture::SetUp();
    }
    // The language is set through a static call and would outlive this test, so it goes back to
    // Chinese for the ones that follow.
    void TearDown() override {
        PlayFixture::TearDown();
        DataModel::SetLanguage("zh");
    }

    // Writes the profile the way playing would have left it.
    static void Prepare(const Save& s) {
        BaseDao* dao = BaseDao::instance();
        // Counts the missing stars down from the latest passed level. With 40 levels of three
        // stars and 31 short, levels 40 to 26 lose two each, level 25 loses the last one, and 89
        // remain.
        int shortBy = s.starsShort;
        for (int level = s.level - 1; level >= 1; --level) {
            UserLevelInfo info;
            info.ID = level;
            info.Star = s.starsPerLevel;
            // The shortfall comes off the latest levels, each keeping one star.
            const int off = std::min(shortBy, info.Star - 1);
            info.Star -= off;
            shortBy -= off;
            // The score follows the reduced star count, so a level that lost stars also has a
            // lower score.
            info.Score = 1000 * info.Star;
            info.PassCount = 1;
            ASSERT_EQ(dao->InsertLevelInfo(info), 0);
        }
        // The level reached gets no row of its own, since the loop starts one below it: it is open
        // but not passed.
        ASSERT_EQ(dao->UpdateUserLevelInfo(s.level), 0);
        ASSERT_EQ(dao->UpdateUserLocklevel(s.lockLevel), 0);
        if (s.diamonds > 0) {
            ASSERT_EQ(dao->AddDiamond(s.diamonds), 0);
        }
        // A negative value leaves the lives of the new profile alone, while 0 is a real setting
        // and is written.
        if (s.health >= 0) {
            ASSERT_EQ(dao->UpdateUserHealthInfo(s.health), 0);
        }
    }

    // What the start screen does: builds the map and, at the start button, shows it.
    void Open(const Save& s = Save()) {
        // The save has to be written before CreateUI reads it. A failed ASSERT inside Prepare ends
        // only Prepare, so the map would still be built on a half-written save.
        Prepare(s);
        map()->CreateUI();
        if (map()->getLogo()) map()->getLogo()->setVisible(false);
        map()->UpdateMapItemVisible(true);
        StepFrames(30);  // the pop-in of the buttons
    }

    // Where an item of the level menu is on the screen.
    eng::Vec2 OnScreen(eng::Node* item) const {
        return map()->getTiledMap()->convertToWorldSpace(item->getPosition());
    }
    void TapItem(eng::Node* item) {
        const eng::Vec2 p = OnScreen(item);
        Tap(p.x, p.y);
    }
    void ScrollTo(eng::Node* item) {
        eng::TMXTiledMap* m = map()->getTiledMap();
        m->setPositionY(map()->GetInMapAndScreen(480 - item->getPositionY()));
    }
    float MapY() const { return map()->getTiledMap()->getPositionY(); }
    // The text of the notice on the map ("" when there is none).
    std::string NoticeText() const {
        auto* notice = dynamic_cast<NoticeDialog*>(DialogFactory::GetInstance()->getDialog(DialogFactory::kNotice));
        if (!notice || notice->getParent() != map() || !notice->getMessageLabel()) return "";
        return notice->getMessageLabel()->getString();
    }

    // A dialog the map asked for: shown on the map, or, until that dialog
    // exists in this build, the factory's log line naming it.
    bool Asked(DialogFactory::DialogKind kind, const std::string& what) const {
        CCBaseDialog* d = DialogFactory::GetInstance()->getDialog(kind);
        if (d && d->getParent() == map()) return true;
        // The log keeps its lines until ClearAsked, so an earlier request for the same dialog
        // still answers true here. Clear it before checking the answer to a new tap.
        return Logged("DialogFactory: " + what + " is not available");
    }
    // Counts log lines, not occurrences: a line holding the text twice adds one.
    int LoggedCount(const std::string& text) const {
        int n = 0;
        for (const auto& l : log_) n += l.find(text) != std::string::npos;
        return n;
    }
    // This empties only the log. A dialog still shown on the map goes on counting as asked for
    // until CloseDialogs takes it down.
    void ClearAsked() { log_.clear(); }
    // Closes every dialog shown on the map, as the player would with its close button.
    void CloseDialogs() {
        // Goes through the kinds by number, so a new kind below kDialogKindCount is covered
        // without a change here. Dialogs with another parent are left alone.
        for (int k = 0; k < DialogFactory::kDialogKindCount; ++k) {
            CCBaseDialog* d = DialogFactory::GetInstance()->getDialog(DialogFactory::DialogKind(k));
            if (d && d->getParent() == map()) d->CancelNoAnim();
        }
        StepFrames(2);
    }

    // Reads the database and not the copy in BaseData, so a check on it proves that the change was
    // stored.
    static DBUserInfoPtr StoredUser() { return BaseDao::instance()->QueryUserInfo(); }

    // Read once by SetUp, so a derived fixture has to change it before calling the base SetUp.
    std::string language_ = "zh";
};

class LevelMapEnglishTest : public LevelMapTest {
protected:
    void SetUp() override {
        language_ = "en";
        LevelMapTest::SetUp();
    }
};

// ---- building ---------------------------------------------------------------------

TEST_F(LevelMapTest, NewProfileShowsLevelOneCurrentWithTheMarkerAndEverythingElseLocked) {
    Open();
    ASSERT_NE(map()->getTiledMap(), nullptr);
    EXPECT_EQ(map()->getLevelItemCount(), 120);
    EXPECT_EQ(map()->getFrontierLevel(), 1);
    LevelItem* first = map()->getLevelItem(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getStatus(), kLevelCurrent);
    ASSERT_NE(first->getPassNumber(), nullptr);
    EXPECT_TRUE(first->getPassNumber()->isVisible());
    for (int level = 2; level <= 120; ++level) {
        LevelItem* item = map()->getLevelItem(level);
        ASSERT_NE(item, nullptr) << level;
        EXPECT_EQ(item->getStatus(), kLevelLocked) << level;
        ASSERT_NE(item->getLockNumber(), nullptr) << level;
        EXPECT_TRUE(item->getLockNumber()->isVisible());
        EXPECT_EQ(item->getLockNumber()->getLength(), level >= 100 ? 3 : level >= 10 ? 2 : 1);
    }
    ASSERT_NE(map()->getMarker(), nullptr);
    EXPECT_FALSE(map()->getMarker()->isEnabled());
    EXPECT_NEAR(map()->getMarker()->getPositionX(), first->getPositionX(), 0.5f);
    for (int gate = 1; gate <= 4; ++gate) EXPECT_NE(map()->getGateItem(gate), nullptr) << gate;
    EXPECT_NE(map()->getCloud(), nullptr) << "the cloud after level 120";
    // Level 1 sits at the bottom: the map cannot go lower than its start.
    EXPECT_EQ(MapY(), 0);

    // A locked level says which pass opens it; level 1 opens its start dialog.
    TapItem(map()->getLevelItem(2));
    EXPECT_FALSE(Asked(DialogFactory::kStartGame, "the start dialog"));
    EXPECT_EQ(NoticeText(), infodialog::FillNumber(DataModel::sharedDataModel()->GetString("level_locked_info"), 1));
    DialogFactory::GetInstance()->getDialog(DialogFactory::kNotice)->CancelNoAnim();
    TapItem(first);
    EXPECT_TRUE(Asked(DialogFactory::kStartGame, "the start dialog"));
    EXPECT_EQ(BaseData::sharedBaseData()->getCurrentLevel(), 1);
    EXPECT_EQ(BaseData::sharedBaseData()->getEnterLevel(), 1);
    EXPECT_EQ(Played("music/button.mp3"), 2) << "every tap on a level answers with the button sound";
    EXPECT_TRUE(director()->saveScreenshot("/tmp/map_start.png"));
}

TEST_F(LevelMapTest, ManyPassedLevelsShowTheirStarsAndNumbersAndOpenWhereTapped) {
    // Stars 1, 2, 3, 1, 2, 3 ... on the passed levels.
    Prepare({45, 3, 41});
    // Prepare gave each level three stars. The loop overwrites those rows before the map exists,
    // which is why this test cannot use Open: it would prepare and build in one go.
    BaseDao* dao = BaseDao::instance();
    for (int level = 1; level < 45; ++level) {
        UserLevelInfo info;
        info.ID = level;
        // Level 1 gets one star, level 2 two, level 3 three, and level 4 starts again with one.
        info.Star = 1 + (level - 1) % 3;
        info.Score = 100;
        ASSERT_EQ(dao->UpdateLevelInfo(info), 0);
    }
    // From here on these are the steps of Open, run on the changed rows.
    map()->CreateUI();
    map()->getLogo()->setVisible(false);
    map()->UpdateMapItemVisible(true);
    StepFrames(30);
    EXPECT_EQ(map()->getFrontierLevel(), 45);
    for (int level = 1; level < 45; ++level) {
        LevelItem* item = map()->getLevelItem(level);
        EXPECT_EQ(item->getStatus(), kLevelPassed) << level;
        EXPECT_EQ(item->getShownStars(), 1 + (level - 1) % 3) << level;
    }
    EXPECT_EQ(map()->getGateItem(1), nullptr) << "opened gates are not made";
    EXPECT_EQ(map()->getGateItem(2), nullptr);
    EXPECT_NE(map()->getGateItem(3), nullptr);
    // Where the beach meets the forest (an open gate): the road runs on.
    ScrollTo(map()->getLevelItem(40));
    StepFrames(1);
    EXPECT_TRUE(director()->saveScreenshot("/tmp/map_seam.png"));
    ScrollTo(map()->getLevelItem(45));
    StepFrames(1);
    // The map opens centred on the frontier.
    EXPECT_NEAR(OnScreen(map()->getLevelItem(45)).y, 480, 1);
    EXPECT_TRUE(director()->saveScreenshot("/tmp/map_passed.png"));

    // Level 43 lies just below the centred frontier, so it can be tapped without another scroll.
    LevelItem* passed = map()->getLevelItem(43);
    TapItem(passed);
    EXPECT_TRUE(Asked(DialogFactory::kStartGame, "the start dialog"));
    // Both numbers must follow the tapped level and not the frontier, 45.
    EXPECT_EQ(BaseData::sharedBaseData()->getCurrentLevel(), 43);
    EXPECT_EQ(BaseData::sharedBaseData()->getEnterLevel(), 43);
}

// ---- gates ---------------------------------------------------------------------------

struct GateCase {
    const char* what;
    int gate;
    Save save;
    enum Outcome { Told, DiamondOffer, Opens } outcome;
};

class LevelMapGateTest : public LevelMapTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(LevelMapGateTest, GateAnswersByStarsAndProgress) {
    const GateCase& c = GetParam();
    Open(c.save);
    LevelLockItem* gate = map()->getGateItem(c.gate);
    ASSERT_NE(gate, nullptr);
    ScrollTo(gate);
    StepFrames(1);
    if (c.gate == 1 && c.outcome == GateCase::DiamondOffer) {
        EXPECT_TRUE(director()->saveScreenshot("/tmp/map_gate.png"));
    }
    ClearAsked();
    eng::AudioEngine::recorder()->clear();
    TapItem(gate);
    StepFrames(2);
    const int gateLevel = BaseData::GateLevel(c.gate);
    // Away from its door a gate says what opens it: the level before it, then stars or diamonds.
    const std::string told = FormatText(DataModel::sharedDataModel()->GetString("gate_locked_info"),
                                        {gateLevel - 1, MakeUnlockOffer(c.gate).starsRequired});
    EXPECT_EQ(NoticeText(), c.outcome == GateCase::Told ? told : "");
    EXPECT_EQ(Asked(DialogFactory::kBuyProperty, "the unlock dialog"), c.outcome == GateCase::DiamondOffer);
    if (c.outcome == GateCase::Opens) {
        EXPECT_EQ(Played("music/uplock_level.mp3"), 1);
        EXPECT_EQ(StoredUser()->LockLevel, gateLevel);
        EXPECT_EQ(BaseData::sharedBaseData()->getUserInfo()->LockLevel, gateLevel);
        StepFrames(120);
        EXPECT_FALSE(gate->isVisible()) << "the cloud has drifted away";
    } else {
        EXPECT_EQ(StoredUser()->LockLevel, c.save.lockLevel);
        EXPECT_TRUE(gate->isVisible());
    }
}

// Thresholds 60, 90, 120 and 150 stars; a gate is asked only from its door.
INSTANTIATE_TEST_SUITE_P(
    Gates, LevelMapGateTest,
    ::testing::Values(
        GateCase{"gate1_far", 1, {20, 3, 0, 0, -1, 3}, GateCase::Told},  // level 20 not passed
        GateCase{"gate1_59", 1, {21, 3, 0, 0, -1, 1}, GateCase::DiamondOffer},
        GateCase{"gate1_60", 1, {21, 3, 0}, GateCase::Opens},
        GateCase{"gate2_89", 2, {41, 3, 21, 0, -1, 31}, GateCase::DiamondOffer},
        GateCase{"gate2_90", 2, {41, 3, 21, 0, -1, 30}, GateCase::Opens},
        GateCase{"gate3_119", 3, {61, 2, 41, 0, -1, 1}, GateCase::DiamondOffer},
        GateCase{"gate3_120", 3, {61, 2, 41}, GateCase::Opens},
        GateCase{"gate4_149", 4, {81, 2, 61, 0, -1, 11}, GateCase::DiamondOffer},
        GateCase{"gate4_150", 4, {81, 2, 61, 0, -1, 10}, GateCase::Opens},
        GateCase{"gate4_far", 4, {70, 3, 61}, GateCase::Told}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.what); });

// Level numbers are drawn smaller as they grow longer: one digit at full
// size, two at 0.8, three at 0.7, on passed and locked buttons alike; checked
// by the size the digits take on screen, centred on their button.
TEST_F(LevelMapTest, LevelNumbersShrinkWithTheirDigits) {
    struct Drawn { float height = 0, left = 1e9f, right = -1e9f; int digits = 0; };
    auto drawn = [this](int level) {
        Drawn d;
        LevelItem* item = map()->getLevelItem(level);
        if (!item) return d;
        NumberSprite* n = item->getPassNumber() && item->getPassNumber()->isVisible() ? item->getPassNumber()
                                                                                      : item->getLockNumber();
        if (!n || !n->isVisible()) return d;
        for (eng::Node* digit : n->getChildren()) {
            const eng::Size sz = digit->getContentSize();
            const eng::Vec2 lo = digit->convertToWorldSpace(eng::Vec2(0, 0));
            const eng::Vec2 hi = digit->convertToWorldSpace(eng::Vec2(sz.width, sz.height));
            d.height = std::max(d.height, hi.y - lo.y);
            d.left = std::min(d.left, lo.x);
            d.right = std::max(d.right, hi.x);
            ++d.digits;
        }
        return d;
    };
    struct Case { int level; float scale; };
    for (int reached : {1, 110}) {
        SCOPED_TRACE(reached == 1 ? "locked" : "passed");
        Relaunch();
        Open(Save{reached, 3, reached > 1 ? reached : 0});
        const float full = drawn(9).height;
        ASSERT_GT(full, 0);
        for (const Case c : {Case{9, 1.0f}, Case{10, 0.8f}, Case{99, 0.8f}, Case{100, 0.7f}, Case{101, 0.7f}}) {
            SCOPED_TRACE(c.level);
            const Drawn d = drawn(c.level);
            EXPECT_EQ(d.digits, int(std::to_string(c.level).size()));
            EXPECT_NEAR(d.height / full, c.scale, 0.01f);
            eng::Node* item = map()->getLevelItem(c.level);
            const float centre = item->convertToWorldSpace(eng::Vec2(item->getContentSize().width / 2, 0)).x;
            EXPECT_NEAR((d.left + d.right) / 2, centre, 1.0f) << "centred on the button";
        }
    }
}

TEST_F(LevelMapTest, GateOpensForThirtyDiamondsThroughItsOffer) {
    // The 45 diamonds cover the price of 30 and leave 15, so the check on the remainder can tell a
    // single payment from a double one.
    Open({21, 3, 0, 45, -1, 1});  // 59 stars: one short
    LevelLockItem* gate = map()->getGateItem(1);
    ASSERT_NE(gate, nullptr);
    TapItem(gate);  // the gate is below the centred frontier, on screen
    ASSERT_TRUE(Asked(DialogFactory::kBuyProperty, "the unlock dialog"));
    EXPECT_EQ(map()->getOpeningGate(), 1);
    // The offer's buy button pays and posts "UnlockNewLevel"; the offer closes.
    auto* offer = static_cast<BuyPropertyDialog*>(DialogFactory::GetInstance()->getDialog(DialogFactory::kBuyProperty));
    ASSERT_NE(offer, nullptr);
    StepFrames(45);  // slid in, buttons popped in
    ASSERT_NE(offer->getBuyButton(), nullptr);
    // Offset (0, 0) relative to the anchor is the button's anchor point, converted through its
    // parents to the screen. It is read after the slide, because the button moves with the dialog.
    const eng::Vec2 buy = offer->getBuyButton()->convertToWorldSpaceAR(eng::Vec2(0, 0));
    Tap(buy.x, buy.y);
    StepFrames(30);
    EXPECT_EQ(offer->getParent(), nullptr);
    EXPECT_EQ(StoredUser()->LockLevel, 21);
    EXPECT_FLOAT_EQ(StoredUser()->Diamond, 15) << "the gate costs 30 diamonds";
    // Takes down whatever dialog the purchase left on the map, so that the tap on level 21 is not
    // caught by it.
    CloseDialogs();
    StepFrames(120);
    EXPECT_FALSE(gate->isVisible());
    // The level behind it now opens its start dialog.
    ClearAsked();
    TapItem(map()->getLevelItem(21));
    EXPECT_TRUE(Asked(DialogFactory::kStartGame, "the start dialog"));
    EXPECT_EQ(BaseData::sharedBaseData()->getCurrentLevel(), 21);
}

TEST_F(LevelMapTest, LevelBehindAClosedGateGoesToTheGateAndTheCloudAfterTheLastLevelHasItsNotice) {
    Open({120, 3, 81});
    ClearAsked();
    ASSERT_NE(map()->getCloud(), nullptr);
    EXPECT_NEAR(map()->getCloud()->getPositionX(), map()->getLevelItem(120)->getPositionX() + 130, 0.5f);
    EXPECT_TRUE(director()->saveScreenshot("/tmp/map_level120.png"));
    TapItem(map()->getCloud());
    EXPECT_TRUE(Asked(DialogFactory::kNotice, "the notice dialog"));

    Relaunch();
    Open({21, 3, 0, 0, -1, 1});
    ClearAsked();
    TapItem(map()->getLevelItem(21));
    EXPECT_FALSE(Asked(DialogFactory::kStartGame, "the start dialog")) << "the gate is still closed";
    EXPECT_TRUE(Asked(DialogFactory::kBuyProperty, "the unlock dialog"));
}

// ---- the map file ----------------------------------------------------------------------

TEST_F(LevelMapTest, BrokenObjectsInTheMapFileAreSkippedWithALogLine) {
    testsupport::TempDir dir;
    const std::string tmx =
        "<?xml version=\"1.0\"?>\n"
        "<map version=\"1.10\" orientation=\"orthogonal\" width=\"1\" height=\"2\" tilewidth=\"640\" tileheight=\"960\">\n"
        " <objectgroup name=\"object1\">\n"
        "  <object id=\"1\" x=\"100\" y=\"1800\"><properties><property name=\"level\" value=\"1\"/></properties><point/></object>\n"
        "  <object id=\"2\" x=\"200\" y=\"1700\"><properties><property name=\"level\" value=\"2b\"/></properties><point/></object>\n"
        "  <object id=\"3\" y=\"1600\"><properties><property name=\"level\" value=\"3\"/></properties><point/></object>\n"
        "  <object id=\"4\" x=\"300\"><properties><property name=\"level\" value=\"4\"/></properties><point/></object>\n"
        "  <object id=\"5\" x=\"300\" y=\"1500\"><properties><property name=\"level\" value=\"0\"/></properties><point/></object>\n"
        "  <object id=\"6\" x=\"300\" y=\"1400\"><properties><property name=\"level\" value=\"-5\"/></properties><point/></object>\n"
        "  <object id=\"7\" x=\"320\" y=\"1000\"><properties><property name=\"lock\" value=\"one\"/></properties><point/></object>\n"
        "  <object id=\"8\" x=\"320\" y=\"900\"><properties><property name=\"lock\" value=\"1\"/></properties><point/></object>\n"
        "  <object id=\"9\" x=\"abc\" y=\"900\"><properties><property name=\"level\" value=\"5\"/></properties><point/></object>\n"
        "  <object id=\"10\" x=\"200\" y=\"800\"><properties><property name=\"level\" value=\"1\"/></properties><point/></object>\n"
        " </objectgroup>\n"
        "</map>\n";
    // Of these objects only 1 and 8 are usable, a level and a gate. Object 10 is well formed but
    // names level 1 a second time.
    ASSERT_TRUE(testsupport::WriteFile(dir.path() + "level.tmx", tmx));
    eng::FileUtils* files = eng::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    // The broken map shadows the generated one.
    ASSERT_EQ(::mkdir((dir.path() + "map").c_str(), 0755), 0);
    // The file has to sit under map/ inside the temporary folder, because the game asks for it by
    // that relative path.
    ASSERT_EQ(::rename((dir.path() + "level.tmx").c_str(), (dir.path() + "map/level.tmx").c_str()), 0);
    // Search paths are tried in order, so the folder goes to the front. The old paths stay behind
    // it for all other assets.
    paths.insert(paths.begin(), dir.path());
    files->setSearchPaths(paths);
    Open();
    EXPECT_EQ(map()->getLevelItemCount(), 1);
    ASSERT_NE(map()->getLevelItem(1), nullptr);
    // The first placement of level 1 wins: x is 100 from object 1, not 200 from object 10.
    EXPECT_EQ(map()->getLevelItem(1)->getPositionX(), 100);
    EXPECT_NE(map()->getGateItem(1), nullptr);
    // Object 3 has no x, object 4 has no y, and object 9 has letters for its x.
    EXPECT_EQ(LoggedCount("has no usable position; skipped"), 3);
    // The values "2b", "0" and "-5". The first shows that a number followed by other characters is
    // refused as a whole and not read as 2.
    EXPECT_EQ(LoggedCount("not a level 1 to 120; skipped"), 3);
    EXPECT_EQ(LoggedCount("not a gate 1 to 4; ignored"), 1);
    EXPECT_EQ(LoggedCount("level 1 is placed twice"), 1);
    StepFrames(5);  // and the map runs on
}

// Needs no running game: it parses the map in the asset folder directly and checks only where its
// objects stand.
TEST(LevelMapFile, GeneratedMapPlacesEveryLevelOnceAndTheGatesBetweenTheirLevels) {
    const std::string xml = testsupport::ReadFile(testsupport::AssetDir() + "map/level.tmx");
    ASSERT_FALSE(xml.empty());
    eng::RefPtr<eng::TMXTiledMap> m(eng::TMXTiledMap::createWithXML(xml, "map/level.tmx"));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getLayers().size(), 1u);
    EXPECT_EQ(m->getTilesets().size(), 6u) << "one tileset per world map picture";
    eng::TMXObjectGroup* g = m->objectGroupNamed("object1");
    ASSERT_NE(g, nullptr);
    // Indexed by number, with entry 0 unused. -1 marks what was not placed, and at() throws on a
    // number past the end, which fails the test.
    std::vector<float> levelY(121, -1), gateY(5, -1);
    for (const eng::TMXObject& o : g->getObjects()) {
        if (o.properties.has("level")) levelY.at(std::stoi(o.valueForKey("level"))) = o.y;
        if (o.properties.has("lock")) gateY.at(std::stoi(o.valueForKey("lock"))) = o.y;
    }
    for (int level = 1; level <= 120; ++level) {
        EXPECT_GE(levelY[level], 0) << level;
        if (level > 1) {
            // Heights grow upwards here, so each level must stand strictly higher than the one
            // before.
            EXPECT_GT(levelY[level], levelY[level - 1]) << "the path climbs";
        }
    }
    for (int gate = 1; gate <= 4; ++gate) {
        // Gate 1 must lie between levels 20 and 21, gate 4 between levels 80 and 81.
        EXPECT_GT(gateY[gate], levelY[gate * 20]) << gate;
        EXPECT_LT(gateY[gate], levelY[gate * 20 + 1]) << gate;
    }
}

// ---- scrolling -------------------------------------------------------------------------

TEST_F(LevelMapTest, SlowDragFollowsTheFingerFlickGlidesAndTheMapStaysInItsLimits) {
    Open({60, 3, 41});
    eng::TouchDispatcher* touches = director()->getTouchDispatcher();
    const float y0 = MapY();
    ASSERT_LT(y0, 0);
    // Slow: 100 points in 0.6 s, exactly with the finger.
    touches->touchBegan(1, eng::Vec2(320, 300));
    for (int i = 1; i <= 10; ++i) {
        GameClock::AdvanceForTest(60);
        touches->touchMoved(1, eng::Vec2(320, 300 + 10 * i));
    }
    touches->touchEnded(1, eng::Vec2(320, 400));
    EXPECT_FLOAT_EQ(MapY(), y0 + 100);
    StepFrames(60);
    EXPECT_FLOAT_EQ(MapY(), y0 + 100) << "a slow drag does not glide";

    // Flick: 50 points in 100 ms glides on 125 more in one second.
    const float y1 = MapY();
    touches->touchBegan(1, eng::Vec2(320, 300));
    GameClock::AdvanceForTest(50);
    touches->touchMoved(1, eng::Vec2(320, 325));
    GameClock::AdvanceForTest(50);
    touches->touchMoved(1, eng::Vec2(320, 350));
    touches->touchEnded(1, eng::Vec2(320, 350));
    EXPECT_NE(map()->getScrollAction(), nullptr);
    StepFrames(70);
    EXPECT_NEAR(MapY(), y1 + 50 + 125, 0.5f);

    // A new touch stops a glide where it is.
    touches->touchBegan(1, eng::Vec2(320, 500));
    GameClock::AdvanceForTest(40);
    touches->touchMoved(1, eng::Vec2(320, 300));
    touches->touchEnded(1, eng::Vec2(320, 300));
    StepFrames(10);
    touches->touchBegan(2, eng::Vec2(320, 500));
    const float held = MapY();
    StepFrames(20);
    EXPECT_FLOAT_EQ(MapY(), held);
    touches->touchEnded(2, eng::Vec2(320, 500));
    // That touch was a tap on a locked level, which says what opens it: put away.
    if (CCBaseDialog* notice = DialogFactory::GetInstance()->getDialog(DialogFactory::kNotice)) notice->CancelNoAnim();

    // Limits: never above 0, never below the window height minus the map's height.
    const float lowest = 960 - map()->getTiledMap()->getContentSize().height;
    for (float dy : {-20000.f, 20000.f}) {
        GameClock::AdvanceForTest(1000);
        touches->touchBegan(1, eng::Vec2(320, 480));
        GameClock::AdvanceForTest(500);
        touches->touchMoved(1, eng::Vec2(320, 480 + dy));
        touches->touchEnded(1, eng::Vec2(320, 480 + dy));
        StepFrames(70);
        EXPECT_GE(MapY(), lowest);
        EXPECT_LE(MapY(), 0);
        EXPECT_FLOAT_EQ(MapY(), dy > 0 ? 0 : lowest);
    }
}

// ---- after a level -----------------------------------------------------------------------

TEST_F(LevelMapTest, MarkerTravelsToTheNextLevelAndLevelTapsWaitForIt) {
    Open({5, 3, 0});
    BaseData* data = BaseData::sharedBaseData();
    // Level 5 is won with two stars: the result dialog stores it and moves the frontier.
    UserLevelInfo won;
    won.ID = 5;
    won.Star = 2;
    won.Score = 100;
    ASSERT_EQ(BaseDao::instance()->InsertLevelInfo(won), 0);
    ASSERT_EQ(BaseDao::instance()->UpdateUserLevelInfo(6), 0);
    // The writes above went straight to the database. Without these two loads the map would answer
    // the notification from the old copies in BaseData.
    data->LoadUserInfo();
    data->LoadUserLevelDatas();
    data->setCurrentLevel(6);
    ClearAsked();
    eng::NotificationCenter::getInstance()->postNotification(notify::kEnterNextLevelGame);
    // No frame has run since the post, so the handler itself must have changed both items and
    // started the marker.
    EXPECT_TRUE(map()->isBusy());
    LevelItem* from = map()->getLevelItem(5);
    LevelItem* to = map()->getLevelItem(6);
    EXPECT_EQ(to->getStatus(), kLevelCurrent);
    EXPECT_EQ(from->getStatus(), kLevelPassed);
    EXPECT_EQ(from->getShownStars(), 2);
    StepFrames(30);  // half way
    const float x = map()->getMarker()->getPositionX();
    // The next level can lie to either side, hence min and max. Strictly between them means that
    // the marker has left but not arrived.
    EXPECT_TRUE((x > std::min(from->getPositionX(), to->getPositionX())) &&
                (x < std::max(from->getPositionX(), to->getPositionX())));
    // Level 3 is passed and would open its dialog at any other time, so only the travelling marker
    // can hold the tap back.
    TapItem(map()->getLevelItem(3));
    EXPECT_FALSE(Asked(DialogFactory::kStartGame, "the start dialog")) << "taps wait for the marker";
    StepFrames(100);
    EXPECT_FALSE(map()->isBusy());
    EXPECT_NEAR(map()->getMarker()->getPositionX(), to->getPositionX(), 0.5f);
    // The request shows either as a log line or as a dialog that exists. The sum must be 1: the
    // arrival asks for the start dialog once, and the tap on level 3 added nothing.
    EXPECT_EQ(LoggedCount("DialogFactory: the start dialog is not available") +
                  (DialogFactory::GetInstance()->getDialog(DialogFactory::kStartGame) ? 1 : 0),
              1);
    EXPECT_EQ(data->getEnterLevel(), 6);
    EXPECT_EQ(map()->getFrontierLevel(), 6);
}

// Level 20 won with the stars for gate 1, then "next": the gate opens, and
// only then does the marker walk from 20 to 21. Nothing on the map answers a
// tap or the back key while either moves.
TEST_F(LevelMapTest, AfterAGateOpensOnNextTheMarkerWalksFromTheLevelPassedAndTapsWait) {
    Open({20, 3, 0});  // 57 stars
    BaseData* data = BaseData::sharedBaseData();
    UserLevelInfo won;
    won.ID = 20;
    won.Star = 3;
    ASSERT_EQ(BaseDao::instance()->InsertLevelInfo(won), 0);
    ASSERT_EQ(BaseDao::instance()->UpdateUserLevelInfo(21), 0);
    data->LoadUserInfo();
    data->LoadUserLevelDatas();
    data->setCurrentLevel(21);
    ClearAsked();
    // What the result's next button posts, in its order.
    eng::NotificationCenter::getInstance()->postNotification(notify::kEnterNextLevelGame);
    eng::NotificationCenter::getInstance()->postNotification(notify::kUpdateLevelLayerItem);
    LevelItem* from = map()->getLevelItem(20);
    LevelItem* to = map()->getLevelItem(21);
    MyMenuItemSprite* marker = map()->getMarker();
    ASSERT_NE(marker, nullptr);
    // Taps on level 21, the help button and the lives bar, and the back key,
    // at moments spread over the gate's opening and the marker's walk.
    struct Poke { int frame; const char* what; };
    const Poke pokes[] = {{5, "level 21"}, {20, "back"}, {40, "help"}, {70, "level 21"}, {100, "level 21"},
                          {130, "lives"}, {150, "back"}};
    int frame = 0;
    int walkedFrom = -1;
    for (const Poke& p : pokes) {
        while (frame < p.frame) {
            StepFrames(1);
            ++frame;
            // The marker jumps on the spot (20 points up and down) wherever it stands.
            const eng::Vec2 off = marker->getPosition() - from->getPosition();
            const bool atFrom = std::abs(off.x) < 0.5f && off.y > -0.5f && off.y < 20.5f;
            if (walkedFrom < 0 && !atFrom) walkedFrom = frame;
        }
        SCOPED_TRACE(std::string(p.what) + " at frame " + std::to_string(p.frame));
        if (std::string(p.what) == "back") PressBack();
        else if (std::string(p.what) == "help") Tap(550, 650);
        else if (std::string(p.what) == "lives") Tap(195 - 20, 925);
        else TapItem(to);
        frame += std::string(p.what) == "back" ? 1 : 2;
        for (auto kind : {DialogFactory::kStartGame, DialogFactory::kExitGameNotice, DialogFactory::kGameHelp,
                          DialogFactory::kBuyProperty}) {
            CCBaseDialog* d = DialogFactory::GetInstance()->getDialog(kind);
            EXPECT_FALSE(d && d->getParent()) << "dialog " << kind << " opened while the map moved";
        }
    }
    EXPECT_GE(walkedFrom, 75) << "the marker stays at level 20 while the gate opens (1.3 s)";
    StepFrames(60);
    EXPECT_FALSE(map()->isBusy());
    EXPECT_NEAR(marker->getPositionX(), to->getPositionX(), 0.5f);
    CCBaseDialog* start = DialogFactory::GetInstance()->getDialog(DialogFactory::kStartGame);
    EXPECT_TRUE(start && start->getParent() == map()) << "the start dialog of 21 opens when the marker arrives";
    EXPECT_EQ(map()->getDialogCount(), 1);
}

TEST_F(LevelMapTest, PassingTheLastLevelBeforeAGateWithTooFewStarsHidesTheMarker) {
    // 19 levels with two stars give 38, and the single star for level 20 makes 39, well under the
    // 60 that gate 1 asks for.
    Open({20, 2, 0});  // 38 stars
    BaseData* data = BaseData::sharedBaseData();
    UserLevelInfo won;
    won.ID = 20;
    won.Star = 1;
    ASSERT_EQ(BaseDao::instance()->InsertLevelInfo(won), 0);
    ASSERT_EQ(BaseDao::instance()->UpdateUserLevelInfo(21), 0);
    data->LoadUserInfo();
    data->setCurrentLevel(21);
    eng::NotificationCenter::getInstance()->postNotification(notify::kEnterNextLevelGame);
    EXPECT_FALSE(map()->getMarker()->isVisible());
    // With the gate shut there is no journey to wait for, so the map must stay ready for taps.
    EXPECT_FALSE(map()->isBusy());
    EXPECT_NE(map()->getGateItem(1), nullptr);
}

TEST_F(LevelMapTest, StartingALevelHidesTheMapAndItsEndBringsTheStarsBack) {
    Open({8, 1, 0});
    LevelMenuSprite* settings = map()->getSettings();
    settings->ShowControl();
    StepFrames(30);
    ASSERT_TRUE(settings->isOpen());
    BaseData* data = BaseData::sharedBaseData();
    data->setCurrentLevel(8);
    data->setEnterLevel(8);
    eng::NotificationCenter::getInstance()->postNotification(notify::kStartPlayingGame);
    EXPECT_FALSE(map()->getTiledMap()->isVisible()) << "the game screen is over a hidden map";
    EXPECT_FALSE(settings->isOpen());
    ASSERT_NE(DialogFactory::GetInstance()->getGameLayerDialog(), nullptr);
    EXPECT_EQ(DialogFactory::GetInstance()->getDialog(DialogFactory::kGameLayer)->getParent(), map());

    // Level 3 is replayed for three stars, then the game screen closes.
    UserLevelInfo better;
    better.ID = 3;
    better.Star = 3;
    better.Score = 5000;
    ASSERT_EQ(BaseDao::instance()->UpdateLevelInfo(better), 0);
    data->LoadUserLevelDatas();
    data->setCurrentLevel(3);
    eng::NotificationCenter::getInstance()->postNotification(notify::kUpdateLevelLayerItem);
    EXPECT_TRUE(map()->getTiledMap()->isVisible());
    EXPECT_EQ(map()->getLevelItem(3)->getShownStars(), 3);
    EXPECT_EQ(map()->getLevelItem(2)->getShownStars(), 1);
    EXPECT_EQ(map()->getFrontierLevel(), 8) << "a replay does not move the frontier";

    ClearAsked();
    eng::NotificationCenter::getInstance()->postNotification(notify::kRePlayGame);
    EXPECT_TRUE(Asked(DialogFactory::kStartGame, "the start dialog"));
}

// The levels after 100 are played like the others; only a pass of the last
// level the configuration ships brings the notice that more are being built.
TEST_F(LevelMapTest, AfterAGameTheStarsRefreshOnEveryLevelAndOnlyTheLastOneBringsTheBuildingNotice) {
    struct Case {
        const char* what;
        int reached, played, stars;  // stars stored for `played` when the game screen closes (0: none)
        bool notice;
    } cases[] = {
        {"level 101 replayed from 1 to 3 stars", 110, 101, 3, false},
        {"level 101 passed at the frontier, next is 102", 102, 102, 0, false},
        {"level 119 replayed for 2 stars", 120, 119, 2, false},
        {"level 120 lost at the frontier", 120, 120, 0, false},
        {"level 120 passed with 2 stars", 120, 120, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Relaunch();
        Open({c.reached, 1, 81});
        ASSERT_EQ(map()->getLastLevel(), 120);
        BaseData* data = BaseData::sharedBaseData();
        if (c.stars > 0) {
            UserLevelInfo result;
            result.ID = c.played;
            result.Star = c.stars;
            result.Score = 5000 * c.stars;
            BaseDao* dao = BaseDao::instance();
            ASSERT_EQ(c.played < c.reached ? dao->UpdateLevelInfo(result) : dao->InsertLevelInfo(result), 0);
        }
        data->LoadUserLevelDatas();
        data->setCurrentLevel(c.played);
        data->setEnterLevel(c.played);
        eng::NotificationCenter::getInstance()->postNotification(notify::kStartPlayingGame);
        ClearAsked();
        eng::NotificationCenter::getInstance()->postNotification(notify::kUpdateLevelLayerItem);
        EXPECT_TRUE(map()->getTiledMap()->isVisible());
        EXPECT_EQ(Asked(DialogFactory::kNotice, "the notice dialog"), c.notice);
        if (c.stars > 0) {
            EXPECT_EQ(map()->getLevelItem(c.played)->getShownStars(), c.stars);
        }
        EXPECT_EQ(map()->getLevelItem(c.reached)->getStatus(), kLevelCurrent);
    }
}

// The six map pictures are not seen under a level: their pixels go while it
// is played, and they are back before the map is drawn again, whichever way
// the level was opened and however the map comes back.
TEST_F(LevelMapTest, UnderALevelTheMapsPicturesAreLetGoAndBackBeforeTheMapShows) {
    Open({8, 1, 0});
    ASSERT_TRUE(map()->HasMapPictures());
    // The pointer is kept for a later comparison: the texture object stays the same while its
    // pixels go and come back, so sprites that refer to it remain valid.
    eng::Texture2D* picture = eng::TextureCache::getInstance()->textureForKey("map/world_map1.png");
    ASSERT_NE(picture, nullptr);
    BaseData::sharedBaseData()->setCurrentLevel(8);
    BaseData::sharedBaseData()->setEnterLevel(8);
    eng::NotificationCenter::getInstance()->postNotification(notify::kStartPlayingGame);
    EXPECT_FALSE(map()->HasMapPictures());
    EXPECT_FALSE(picture->hasPixels());
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    // The flag is set by hand in place of the game screen, since the map decides by it whether the
    // level is still on.
    BaseData::sharedBaseData()->setIsPlayingGame(true);
    StepFrames(10);
    EXPECT_FALSE(map()->HasMapPictures()) << "nothing brings them back while the level is on";
    EXPECT_FALSE(cache->isPrefetching());
    // The level is decided: while its result shows, the pictures are decoded aside.
    BaseData::sharedBaseData()->setIsPlayingGame(false);
    // One frame is enough for the map to see the change and begin decoding, but the pictures are
    // not yet in place.
    StepFrames(1);
    EXPECT_TRUE(cache->isPrefetching());
    EXPECT_FALSE(map()->HasMapPictures());
    // The decoding may still be under way at this point. The handler has to finish the job itself,
    // because the map is drawn next.
    eng::NotificationCenter::getInstance()->postNotification(notify::kUpdateLevelLayerItem);
    EXPECT_TRUE(map()->HasMapPictures()) << "back in the same call that shows the map";
    EXPECT_FALSE(cache->isPrefetching());
    EXPECT_EQ(cache->textureForKey("map/world_map1.png"), picture);

    // Replayed without the map showing in between: what was decoded aside goes again.
    eng::NotificationCenter::getInstance()->postNotification(notify::kStartPlayingGame);
    BaseData::sharedBaseData()->setIsPlayingGame(true);
    StepFrames(1);
    BaseData::sharedBaseData()->setIsPlayingGame(false);
    StepFrames(1);
    ASSERT_TRUE(cache->isPrefetching());
    // Hiding the map again drops the pending decoding, so no pictures arrive under the replayed
    // level.
    map()->UpdateMapItemVisible(false);
    EXPECT_FALSE(cache->isPrefetching());
    EXPECT_FALSE(map()->HasMapPictures());

    // Left to run, the pictures decoded aside are back while the map is still
    // hidden. Only the map's frames run here: the game screen behind would
    // start its level meanwhile, which would rightly send them away again.
    BaseData::sharedBaseData()->setIsPlayingGame(true);
    // One map frame with the level on comes first, so that the next one sees it end.
    map()->update(1 / 60.0f);
    BaseData::sharedBaseData()->setIsPlayingGame(false);
    // The first round runs unconditionally, since decoding starts only in that update. 2000 rounds
    // of 5 ms bound the wait to about ten seconds.
    for (int i = 0; i < 2000 && (i == 0 || cache->isPrefetching()); ++i) {
        map()->update(1 / 60.0f);
        SDL_Delay(5);  // the decoding runs on helper threads
    }
    EXPECT_FALSE(cache->isPrefetching());
    EXPECT_FALSE(map()->getTiledMap()->isVisible());
    EXPECT_TRUE(map()->HasMapPictures());
    map()->UpdateMapItemVisible(true);
    EXPECT_TRUE(map()->HasMapPictures());

    // Shown some other way, the map gets them back before its next frame is drawn.
    map()->UpdateMapItemVisible(false);
    ASSERT_FALSE(map()->HasMapPictures());
    // Goes past UpdateMapItemVisible, so no call fetches the pictures and the map has to notice by
    // itself in its next frame.
    map()->getTiledMap()->setVisible(true);
    StepFrames(1);
    EXPECT_TRUE(map()->HasMapPictures());

    // A level opened straight away hides the whole map layer.
    std::string error;
    ASSERT_TRUE(OpenLevelDirectly(3, error)) << error;
    RunThroughPreLevelNotice();
    StepFrames(1);
    // Here the whole layer is hidden, not just the tiled map in it, so the notification below has
    // to bring back both the layer and the pictures.
    EXPECT_FALSE(map()->isVisible());
    EXPECT_FALSE(map()->HasMapPictures());
    eng::NotificationCenter::getInstance()->postNotification(notify::kUpdateLevelLayerItem);
    StepFrames(1);
    EXPECT_TRUE(map()->isVisible());
    EXPECT_TRUE(map()->HasMapPictures());

    // Paused, the level may be left at any moment: the pictures are decoded
    // aside; played on, they go again.
    ASSERT_TRUE(OpenLevelDirectly(3, error)) << error;
    RunThroughPreLevelNotice();
    StepFrames(1);
    ASSERT_FALSE(map()->HasMapPictures());
    BaseLayer* level = DialogFactory::GetInstance()->getGameLayerDialog()->getGameLayer();
    DialogFactory::GetInstance()->ShowPauseGameDialog(level);
    StepFrames(30);
    // How far the helper threads get in 30 frames depends on the machine, so pictures still being
    // decoded and pictures already back are both accepted.
    EXPECT_TRUE(cache->isPrefetching() || map()->HasMapPictures());
    DialogFactory::GetInstance()->CancelPauseGameDialog();
    StepFrames(2);
    // Playing on must end both states allowed above, whichever one the pause had reached.
    EXPECT_FALSE(cache->isPrefetching());
    EXPECT_FALSE(map()->HasMapPictures());
}

// ---- the settings corner, the buttons and the back key -------------------------------------

TEST_F(LevelMapTest, SettingsPanelSlidesOutAndItsSwitchesStoreMusicAndSound) {
    Open();
    LevelMenuSprite* settings = map()->getSettings();
    ASSERT_NE(settings, nullptr);
    const eng::Vec2 gear = settings->getSetupButton()->getPosition();
    // The gear's own position is used as a screen point, while the switches below sit in a moving
    // panel and need converting.
    Tap(gear.x, gear.y);
    EXPECT_TRUE(settings->isOpen());
    StepFrames(30);
    EXPECT_FALSE(settings->isMoving());
    // The open panel rests at 610 and the closed one at 994, beyond the right edge of the
    // 640-point window.
    EXPECT_FLOAT_EQ(settings->getPanel()->getPositionX(), 610);
    EXPECT_TRUE(director()->saveScreenshot("/tmp/map_settings.png"));
    // The music switch: off in the save, its image crossed out.
    const eng::Vec2 music =
        settings->getMusicButton()->getParent()->convertToWorldSpace(settings->getMusicButton()->getPosition());
    // The point was converted after the slide ended; read earlier it would lie off the screen.
    Tap(music.x, music.y);
    // The setting is checked twice, in BaseData for the running game and in the database for the
    // next start.
    EXPECT_EQ(BaseData::sharedBaseData()->GetMusic(), 0);
    EXPECT_EQ(BaseDao::instance()->QuerySetting()->Music, 0);
    const eng::Vec2 sound =
        settings->getSoundButton()->getParent()->convertToWorldSpace(settings->getSoundButton()->getPosition());
    Tap(sound.x, sound.y);
    EXPECT_EQ(BaseDao::instance()->QuerySetting()->Sound, 0);
    StepFrames(5);
    EXPECT_TRUE(director()->saveScreenshot("/tmp/map_settings_off.png"));
    // A touch on the map closes the panel.
    Tap(300, 500);
    StepFrames(30);
    EXPECT_FALSE(settings->isOpen());
    EXPECT_FLOAT_EQ(settings->getPanel()->getPositionX(), 994);
}

TEST_F(LevelMapTest, BackKeyAsksToLeaveOnlyWithoutADialogAndTheButtonsOpenTheirDialogs) {
    Open();
    ClearAsked();
    map()->ShowDialog();  // a dialog is up
    // While a dialog is up, the back key must not bring the exit notice. CloseDialog then takes
    // that state back, so the second press can show it.
    PressBack();
    EXPECT_FALSE(Asked(DialogFactory::kExitGameNotice, "the exit notice"));
    map()->CloseDialog();
    PressBack();
    EXPECT_TRUE(Asked(DialogFactory::kExitGameNotice, "the exit notice"));
    // Each dialog is closed before the next tap, as one left open would lie over the buttons.
    CloseDialogs();
    Tap(550, 650);
    EXPECT_TRUE(Asked(DialogFactory::kGameHelp, "the help dialog"));
    CloseDialogs();
    Tap(80, 800);
    EXPECT_TRUE(Asked(DialogFactory::kLoginReward, "the login reward dialog"));
}

// The back key closes a dialog whatever frame of its slide a tap comes in:
// a button tapped while it slides out does nothing (the player said no by
// pressing back), a second back takes it away at once, and the map counts it
// closed, so its own back key asks to quit again.
TEST_F(LevelMapTest, BackThenATapWhileADialogSlidesOutClosesItAndTheTapDoesNothing) {
    enum Which { kQuit, kLivesOffer };
    struct Case {
        const char* what;
        Which dialog;
        int tapAfter;  // frames after the back key
        bool secondBack;
    } cases[] = {
        {"quit question, yes at once", kQuit, 0, false},
        {"quit question, yes half way out", kQuit, 5, false},
        {"quit question, yes then back", kQuit, 2, true},
        {"lives offer, buy at once", kLivesOffer, 0, false},
        {"lives offer, buy half way out", kLivesOffer, 5, false},
        {"lives offer, back, buy, back", kLivesOffer, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Relaunch();
        Open({1, 3, 0, 100});
        CCBaseDialog* dialog = nullptr;
        MyMenuItemSprite* button = nullptr;
        if (c.dialog == kQuit) {
            PressBack();
            auto* q = static_cast<ExitGameNoticeDialog*>(DialogFactory::GetInstance()->getDialog(DialogFactory::kExitGameNotice));
            ASSERT_NE(q, nullptr);
            dialog = q;
            button = q->getButton(ExitGameNoticeDialog::kYes);
        } else {
            Tap(175, 925);
            auto* offer = static_cast<BuyPropertyDialog*>(DialogFactory::GetInstance()->getDialog(DialogFactory::kBuyProperty));
            ASSERT_NE(offer, nullptr);
            dialog = offer;
            button = offer->getBuyButton();
        }
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(dialog->getParent(), map());
        StepFrames(60);  // slid in, buttons popped in
        const int lives = StoredUser()->Health;
        PressBack();
        if (c.tapAfter > 0) StepFrames(c.tapAfter);
        const eng::Vec2 at = button->convertToWorldSpaceAR(eng::Vec2(0, 0));
        Tap(at.x, at.y);
        if (c.secondBack) {
            PressBack();
            EXPECT_EQ(dialog->getParent(), nullptr) << "a second back takes it away at once";
        }
        StepFrames(30);
        EXPECT_EQ(dialog->getParent(), nullptr);
        EXPECT_EQ(map()->getDialogCount(), 0);
        EXPECT_FALSE(director()->isQuitRequested());
        EXPECT_FLOAT_EQ(StoredUser()->Diamond, 100) << "nothing bought";
        EXPECT_EQ(StoredUser()->Health, lives);
        PressBack();
        CCBaseDialog* quit = DialogFactory::GetInstance()->getDialog(DialogFactory::kExitGameNotice);
        EXPECT_TRUE(quit && quit->getParent() == map()) << "the map's back key asks to quit again";
    }
}

// The start dialog asked for again while it slides out (the replay of a level
// just closed): one dialog up, counted once, and the map's back key works
// again once it is closed.
TEST_F(LevelMapTest, TheStartDialogAskedForAgainWhileItSlidesOutIsCountedOnce) {
    Open();
    TapItem(map()->getLevelItem(1));
    CCBaseDialog* start = DialogFactory::GetInstance()->getDialog(DialogFactory::kStartGame);
    ASSERT_TRUE(start && start->getParent() == map());
    StepFrames(60);
    PressBack();
    StepFrames(4);
    ASSERT_TRUE(start->isClosing());
    BaseData::sharedBaseData()->setCurrentLevel(1);
    eng::NotificationCenter::getInstance()->postNotification(notify::kRePlayGame);
    StepFrames(60);
    EXPECT_EQ(start->getParent(), map());
    EXPECT_EQ(map()->getDialogCount(), 1);
    PressBack();
    StepFrames(30);
    EXPECT_EQ(start->getParent(), nullptr);
    EXPECT_EQ(map()->getDialogCount(), 0);
    PressBack();
    CCBaseDialog* quit = DialogFactory::GetInstance()->getDialog(DialogFactory::kExitGameNotice);
    EXPECT_TRUE(quit && quit->getParent() == map());
}

// ---- the lives bar -------------------------------------------------------------------------

TEST_F(LevelMapTest, LivesBarCountsDownEverySecondAndShowsTheCurrencies) {
    // 1500 diamonds show the shortened form. The lives are left to the new profile, which has the
    // full five.
    Open({1, 3, 0, 1500});
    HealthBar* bar = HealthBar::instance();
    ASSERT_NE(bar->getLivesLabel(), nullptr);
    EXPECT_EQ(bar->getLivesLabel()->getString(), "x5");
    EXPECT_FALSE(bar->getCountdownLabel()->isVisible());
    EXPECT_TRUE(bar->getHeart()->isFull());
    // The thousands are cut, not rounded: 1500 becomes one thousand and a plus.
    EXPECT_EQ(bar->getDiamondsLabel()->getString(), "1千+") << "the word from the string table";
    EXPECT_FLOAT_EQ(bar->getDiamondsLabel()->getPositionX(), 533);
    // Starting a level spends a life; closing the game screen refreshes the bar.
    BaseData::sharedBaseData()->ReduceAndSaveHealthData();
    // Spending a life changes only the data. The labels follow when UpdateHealth runs, here and
    // again after the last lives are spent.
    HealthUtil::instance()->UpdateHealth();
    EXPECT_EQ(bar->getLivesLabel()->getString(), "x4");
    EXPECT_TRUE(bar->getCountdownLabel()->isVisible());
    EXPECT_EQ(bar->getCountdownLabel()->getString(), "10:00");
    for (int s = 1; s <= 3; ++s) {
        // Clock and frames both have to move: the clock sets the time left, and the frames let the
        // bar redraw it. Three rounds lead from 10:00 to 9:57.
        GameClock::AdvanceForTest(1000);
        StepFrames(60);
    }
    EXPECT_EQ(bar->getCountdownLabel()->getString(), "9:57");
    EXPECT_TRUE(director()->saveScreenshot("/tmp/map_lives.png"));
    // The buy button asks for item 1.
    ClearAsked();
    const eng::Vec2 buy = bar->getBuyButton()->getParent()->convertToWorldSpace(bar->getBuyButton()->getPosition());
    Tap(buy.x - 20, buy.y);
    EXPECT_TRUE(Asked(DialogFactory::kBuyProperty, "the buy dialog"));
    // Spending the last life empties the heart.
    for (int i = 0; i < 4; ++i) BaseData::sharedBaseData()->ReduceAndSaveHealthData();
    HealthUtil::instance()->UpdateHealth();
    // Four lives were left after the first one was spent, and the loop takes all four.
    EXPECT_EQ(bar->getLivesLabel()->getString(), "x0");
    EXPECT_FALSE(bar->getHeart()->isFull());
}

TEST_F(LevelMapTest, DiamondsAndCoinsMoveTheirLabelsByTheirSize) {
    Open({1, 3, 0, 25000});
    HealthBar* bar = HealthBar::instance();
    // From ten thousand on the unit changes: 25000 is cut to two ten-thousands.
    EXPECT_EQ(bar->getDiamondsLabel()->getString(), "2万+");
    BaseDao::instance()->AddCoin(1000000);
    // AddCoin writes to the database, LoadUserInfo brings the sum into BaseData, and
    // UpdateCoinCount draws it. In another order the label would show the old amount.
    BaseData::sharedBaseData()->LoadUserInfo();
    HealthUtil::instance()->UpdateCoinCount();
    // Coins are written out in full even at seven digits, unlike the diamonds, and the longer text
    // moves its label.
    EXPECT_EQ(bar->getCoinsLabel()->getString(), "1000000");
    EXPECT_FLOAT_EQ(bar->getCoinsLabel()->getPositionX(), 360);
}

// There is no shop: a tap on the diamond counter tells how diamonds are earned.
TEST_F(LevelMapTest, TheDiamondCounterTellsHowDiamondsAreEarned) {
    Open({1, 3, 0, 0});
    MyMenuItemSprite* counter = HealthBar::instance()->getDiamondsButton();
    ASSERT_NE(counter, nullptr);
    const eng::Vec2 at = counter->getParent()->convertToWorldSpace(counter->getPosition());
    ClearAsked();
    Tap(at.x + 40, at.y);
    EXPECT_TRUE(Asked(DialogFactory::kNotice, "the notice"));
    auto* notice = static_cast<NoticeDialog*>(DialogFactory::GetInstance()->getDialog(DialogFactory::kNotice));
    ASSERT_NE(notice, nullptr);
    ASSERT_NE(notice->getMessageLabel(), nullptr);
    EXPECT_EQ(notice->getMessageLabel()->getString(), DataModel::sharedDataModel()->GetString("diamond_sources"));
}

TEST_F(LevelMapTest, BuyingSpeaksTheStringTableWithoutALookupOfItsOwn) {
    Open({1, 3, 0, 100, 2});
    PurchaseOutcome bought = BuyPropertyFlow(1, false);
    ASSERT_EQ(bought.Status, 0);
    // Finding the key itself in the text would mean that its lookup in the string table had
    // failed.
    EXPECT_EQ(bought.NoticeText.find("buy_property"), std::string::npos) << bought.NoticeText;
    EXPECT_NE(bought.NoticeText.find("钻石"), std::string::npos) << bought.NoticeText;
    // The bar was refreshed by the purchase: more lives, fewer diamonds.
    EXPECT_NE(HealthBar::instance()->getLivesLabel()->getString(), "x2");
    // stoi reads the whole amount only because it stays under a thousand; a shortened text such as
    // the one for 1500 would give 1.
    EXPECT_LT(std::stoi(HealthBar::instance()->getDiamondsLabel()->getString()), 100);
    UnlockOffer offer = MakeUnlockOffer(1);
    ASSERT_TRUE(offer.available);
    EXPECT_EQ(offer.infoText.find("buy_unlock_info"), std::string::npos) << offer.infoText;
}

TEST_F(LevelMapEnglishTest, EnglishMapAndBar) {
    // Three lives are below the full five, so the countdown shows at once, and the 1500 diamonds
    // need the English unit.
    Open({33, 2, 21, 1500, 3});
    HealthBar* bar = HealthBar::instance();
    EXPECT_EQ(bar->getDiamondsLabel()->getString(), "1K+");
    EXPECT_TRUE(bar->getCountdownLabel()->isVisible());
    EXPECT_TRUE(director()->saveScreenshot("/tmp/map_en.png"));
    const eng::Vec2 gear = map()->getSettings()->getSetupButton()->getPosition();
    Tap(gear.x, gear.y);
    StepFrames(30);
    EXPECT_TRUE(director()->saveScreenshot("/tmp/map_en_settings.png"));
}

}  // namespace

// Back on the map after a level, the pictures only that level showed (its
// lessons' font) leave the memory once its screen has gone; the map's stay.
TEST_F(LevelMapTest, BackFromALevelItsOwnPicturesGo) {
    Open();
    eng::TextureCache* cache = eng::TextureCache::getInstance();
    OpenLevel(1);
    ASSERT_NE(cache->textureForKey("fnt/teach.png"), nullptr) << "level 1's lesson was shown";
    BaseData::sharedBaseData()->setIsPlayingGame(false);
    eng::NotificationCenter::getInstance()->postNotification(notify::kUpdateLevelLayerItem);
    StepFrames(10);
    ASSERT_TRUE(map()->isVisible() && map()->getTiledMap()->isVisible());
    EXPECT_NE(cache->textureForKey("fnt/teach.png"), nullptr) << "not while the level's screen may still go";
    StepFrames(60);
    EXPECT_EQ(cache->textureForKey("fnt/teach.png"), nullptr);
    EXPECT_TRUE(map()->HasMapPictures());
    EXPECT_NE(cache->textureForKey("map/level.png"), nullptr);
}
