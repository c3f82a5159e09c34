// The diamond offer, the gate offer and the prop help list, driven by touches
// and the back key on the launched game: what the player sees before buying,
// what a purchase leaves in the save, which purchases are silent, and how the
// help list fills and scrolls.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/AnalyticsLog.h"
#include "app/UmengUtil.h"
#include "board/BaseDataBoard.h"
#include "data/BaseDao.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Touch.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/GameView.h"
#include "gameplay/NumberSprite.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "progress/HealthUtil.h"
#include "progress/PropertyPurchase.h"
#include "tests/play/PlayFixture.h"
#include "ui/BuyPropertyDialog.h"
#include "ui/DialogFactory.h"
#include "ui/GameResultDialog.h"
#include "ui/LevelLayer.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/NoticeDialog.h"
#include "ui/NotificationNames.h"
#include "ui/PropertyHelpDialog.h"
#include "ui/PropertyHelpItem.h"

namespace play {
namespace {

// Long enough for the slide-in and the buttons' pop-in, or the slide-out.
constexpr unsigned long kSettle = 45;

class PropsBarRecorder : public PropsBarListener {
public:
    void UpdateProperty(int id) override { updated.push_back(id); }
    void ShowPropertyIndex(int page) override { pages.push_back(page); }
    std::vector<int> updated, pages;
};

class BuyDialogTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        HealthUtil::ResetForTest();
        UmengUtil::ResetForTest();
        BaseData::sharedBaseData()->LoadUserInfo();
        BaseData::sharedBaseData()->LoadGamePropertys();
    }
    void TearDown() override {
        BuyPropertyDialog::SetPropsBarListener(nullptr);
        eng::NotificationCenter::getInstance()->removeAllObservers(this);
        PlayFixture::TearDown();
        HealthUtil::ResetForTest();
        UmengUtil::ResetForTest();
    }
    // Not in TearDown: a relaunch in another language goes through it.
    ~BuyDialogTest() override { DataModel::SetLanguage("zh"); }

    static PropertyInfoPtr Item(int id) { return BaseData::sharedBaseData()->GetPropertyInfo(id); }
    static BuyPropertyDialog* Buy() {
        return static_cast<BuyPropertyDialog*>(DialogFactory::GetInstance()->getDialog(DialogFactory::kBuyProperty));
    }
    static PropertyHelpDialog* Help() {
        return static_cast<PropertyHelpDialog*>(DialogFactory::GetInstance()->getDialog(DialogFactory::kPropertyHelp));
    }
    static DBUserInfo Saved() {
        DBUserInfoPtr info = BaseDao::instance()->QueryUserInfo();
        return info ? *info : DBUserInfo();
    }
    // The shared close button is drawn with the information dialogs' art; a
    // build without it has no close button to tap (the back key still closes).
    static bool HaveCloseButtonArt() {
        const bool have = eng::SpriteFrameCache::getInstance()->hasSpriteFrame("dialog_close1.png");
        if (!have) std::printf("note: dialog_close1.png is not drawn in this build; close-button taps not checked\n");
        return have;
    }
    static std::string Text(const char* key) { return DataModel::sharedDataModel()->GetString(key); }
    // The dialog of a kind when it is on screen, else null.
    static CCBaseDialog* Shown(DialogFactory::DialogKind kind) {
        CCBaseDialog* d = DialogFactory::GetInstance()->getDialog(kind);
        return d && d->getParent() ? d : nullptr;
    }
    // The game screen's own question whether to leave the level is up. (A
    // level opened straight from the launched game, as here, sits beside the
    // map rather than on it, so the map answers the back key with its own
    // question; that one is not the offer's business.)
    bool QuestionOnGameScreen() const {
        CCBaseDialog* q = Shown(DialogFactory::kExitGameNotice);
        return q && Screen() && q->getShowParent() == Screen()->getGameLayer();
    }
    // The message of the notice on screen ("" when none is shown).
    static std::string NoticeShown() {
        auto* notice = static_cast<NoticeDialog*>(Shown(DialogFactory::kNotice));
        return notice && notice->getMessageLabel() ? notice->getMessageLabel()->getString() : std::string();
    }

    // A finger on the middle of a node, wherever it sits in the tree.
    void TapNode(eng::Node* node) {
        ASSERT_NE(node, nullptr);
        const eng::Vec2 p = node->convertToWorldSpaceAR(eng::Vec2(0, 0));
        Tap(p.x, p.y);
    }
    void Offer(BaseLayer* parent, int id) {
        DialogFactory::GetInstance()->ShowBuyPropertyDialog(parent, Item(id));
        StepFrames(kSettle);
        ASSERT_NE(Buy(), nullptr);
    }
    void Shot(const std::string& name) { EXPECT_TRUE(director()->saveScreenshot("/tmp/buy_" + name + ".png")); }
    static void GiveStars(int stars) {
        for (int level = 1; stars > 0; ++level) {
            UserLevelInfo l;
            l.ID = level;
            l.Star = stars >= 3 ? 3 : stars;
            l.Score = 100;
            l.PassCount = 1;
            BaseDao::instance()->InsertLevelInfo(l);
            stars -= l.Star;
        }
    }
};

// A life costs 10 diamonds: with exactly 10 it is bought, with 9 the buy
// button is refused and nothing in the save moves.
TEST_F(BuyDialogTest, ALifeIsBoughtWithExactlyItsPriceAndRefusedBelowIt) {
    struct Case { float diamonds; bool affordable; };
    for (const Case c : {Case{9, false}, Case{10, true}}) {
        SCOPED_TRACE(c.diamonds);
        Relaunch();
        HealthUtil::ResetForTest();
        BaseData* profile = BaseData::sharedBaseData();
        profile->LoadUserInfo();
        profile->ReduceAndSaveHealthData();
        profile->ReduceAndSaveHealthData();
        BaseDao::instance()->AddDiamond(c.diamonds);
        const DBUserInfo before = Saved();
        ASSERT_EQ(before.Health, 3);
        Offer(map(), 1);
        BuyPropertyDialog* d = Buy();
        EXPECT_EQ(d->getShowParent(), map());
        ASSERT_NE(d->getShadowLayer(), nullptr);
        EXPECT_TRUE(d->getShadowLayer()->isVisible()) << "the screen behind the offer is dimmed";
        EXPECT_EQ(d->getShadowLayer()->getContentSize(), eng::Size(640, 960));
        EXPECT_EQ(d->getPriceText(), "10");
        EXPECT_EQ(d->getPrice()->getChildrenCount(), 2u) << "one digit image per digit of the price";
        EXPECT_EQ(d->getCountLabel()->getString(), "x5") << "written as the game writes counts";
        EXPECT_EQ(d->getDescriptionLabel()->getString(), Text("property_affect_1"));
        EXPECT_EQ(d->getNameLabel()->getString(), Text("property_name_1"));
        EXPECT_EQ(d->isNotEnough(), !c.affordable);
        const bool labelShown = d->getNotEnoughLabel() && d->getNotEnoughLabel()->isVisible();
        EXPECT_EQ(labelShown, !c.affordable);
        // Short of diamonds the panel says by how many, the button is greyed
        // and its caption says where diamonds come from.
        if (!c.affordable) {
            EXPECT_EQ(d->getNotEnoughLabel()->getString(), FormatText(Text("buy_property_short"), {1}));
        }
        EXPECT_EQ(d->getBuyButton()->getNormalImage()->getColor() == eng::Color3B(255, 255, 255), c.affordable);
        EXPECT_EQ(d->getBuyCaption()->getString(), Text(c.affordable ? "buy_diamond_sure" : "buy_how_to_earn"));
        Shot(c.affordable ? "life" : "life_short");

        TapNode(d->getBuyButton());
        StepFrames(kSettle);
        const DBUserInfo after = Saved();
        if (!c.affordable) {
            EXPECT_EQ(after.Health, before.Health);
            EXPECT_EQ(after.Diamond, before.Diamond);
            EXPECT_EQ(d->getParent(), map()) << "the offer stays open";
            EXPECT_EQ(NoticeShown(), Text("diamond_sources")) << "the tap tells how diamonds are earned";
        } else {
            EXPECT_EQ(after.Health, 8);
            EXPECT_EQ(after.Diamond, 0);
            EXPECT_EQ(HealthUtil::instance()->State().livesText, "x8") << "the lives bar was refreshed";
            EXPECT_EQ(d->getParent(), nullptr) << "the offer closes after a purchase";
            const std::string success = FormatText(Text("buy_property_success"), {Text("property_name_1"), 10.0});
            EXPECT_EQ(d->getLastNoticeText(), success);
            EXPECT_EQ(NoticeShown(), success) << "the success notice is on the map";
            EXPECT_EQ(Shown(DialogFactory::kNotice)->getParent(), map());
            EXPECT_EQ(map()->getDialogCount(), 1) << "the notice alone";
            Shot("life_bought");
        }
    }
}

// Every picture the offers and the help list draw is on its sheet.
TEST_F(BuyDialogTest, TheOffersFindTheirPictures) {
    Offer(map(), 1);
    std::vector<std::string> frames = {"buyProperty_botton1.png", "buyProperty_botton2.png", "buy_item_icon_bg.png",
                                       "level_lock8.png", "property_1.png", "property_2.png", "property_3.png",
                                       "property_200.png", "item_background.png"};
    for (int d = 0; d <= 9; ++d) frames.push_back("buyDialog_number" + std::to_string(d) + ".png");
    for (const std::string& f : frames) {
        EXPECT_TRUE(eng::SpriteFrameCache::getInstance()->hasSpriteFrame(f)) << f;
        EXPECT_FALSE(Logged(f + " is missing")) << f;
    }
}

// The price stands beside the diamond it is counted in, however many digits
// it has (the diamond is the level map's; a stand-in of its size here).
TEST_F(BuyDialogTest, APriceNeverRunsIntoItsDiamond) {
    auto* cache = eng::SpriteFrameCache::getInstance();
    DataModel::sharedDataModel()->LoadPlist("game/dialog.plist");
    if (!cache->hasSpriteFrame("levelLayer_diamond.png")) {
        eng::SpriteFrame* any = cache->getSpriteFrameByName("buy_item_icon_bg.png");
        ASSERT_NE(any, nullptr);
        cache->addSpriteFrame(eng::SpriteFrame::create(any->getTexture(), eng::Rect(0, 0, 40, 40)),
                              "levelLayer_diamond.png");
    }
    for (int id : {3, 1, 101}) {  // prices of one, two and three digits
        SCOPED_TRACE(id);
        Offer(map(), id);
        BuyPropertyDialog* d = Buy();
        ASSERT_NE(d->getDiamondIcon(), nullptr);
        const eng::Rect diamond = d->getDiamondIcon()->boundingBox();
        const float priceLeft = d->getPrice()->getPositionX();
        const float priceRight = priceLeft + d->getPrice()->getTotalWidth() * d->getPrice()->getScaleX();
        EXPECT_GE(priceLeft, diamond.getMaxX() + 4);
        EXPECT_LE(priceRight, d->GetCCPoint(600, 0).x) << "the price stays on the panel";
        d->CancelNoAnim();
    }
}

// Short of diamonds, the button (not the purchase) is what refuses, so no
// not-enough notice comes up: the label on the panel says it.
TEST_F(BuyDialogTest, TheNotEnoughLabelFollowsTheBalanceWhenTheOfferIsRefreshed) {
    Offer(map(), 104);
    EXPECT_TRUE(Buy()->isNotEnough());
    BaseDao::instance()->AddDiamond(3);
    DialogFactory::GetInstance()->UpdateBuyPropertyDialog();
    EXPECT_FALSE(Buy()->isNotEnough());
    EXPECT_FALSE(Buy()->getNotEnoughLabel()->isVisible());
}

// Props bought in a level, lifting a curse and the diamond start item are
// silent; the props bar hears about a prop at once.
TEST_F(BuyDialogTest, PurchasesDuringALevelAndOfStartItemsShowNoSuccessNotice) {
    PropsBarRecorder bar;
    BuyPropertyDialog::SetPropsBarListener(&bar);
    UmengUtil::GetInstance()->MobClickCppStart("key", "test");
    BaseDao::instance()->AddDiamond(100);
    Offer(map(), 104);
    TapNode(Buy()->getBuyButton());
    StepFrames(kSettle);
    EXPECT_EQ(Saved().Diamond, 97);
    EXPECT_TRUE(Buy()->getLastNoticeText().empty());
    EXPECT_EQ(NoticeShown(), "");

    OpenLevel(5);
    // The level put up the real props bar as the listener; this case looks
    // at what the dialog tells a listener, so the recorder stands in again.
    BuyPropertyDialog::SetPropsBarListener(&bar);
    ASSERT_TRUE(Board()->getIsPlayingGame());
    const int owned = BaseDao::instance()->GetPropertyCount(6, 0);
    DialogFactory::GetInstance()->ShowBuyPropertyDialog(Item(6));  // over the game screen
    StepFrames(kSettle);
    EXPECT_EQ(Buy()->getShowParent(), Screen()->getGameLayer());
    Shot("prop_in_level");
    TapNode(Buy()->getBuyButton());
    StepFrames(kSettle);
    EXPECT_EQ(BaseDao::instance()->GetPropertyCount(6, 0), owned + 3);
    EXPECT_EQ(Saved().Diamond, 91);
    EXPECT_EQ(bar.updated, std::vector<int>({104, 6}));
    EXPECT_EQ(bar.pages, std::vector<int>({20, 1}));
    EXPECT_TRUE(Buy()->getLastNoticeText().empty());
    EXPECT_EQ(NoticeShown(), "");
    EXPECT_EQ(Buy()->getParent(), nullptr);

    // A curse stops play until it is lifted: the play controller offers item 3.
    Board()->CurseBubble();
    StepFrames(30 + kSettle);
    ASSERT_NE(Buy()->getBuyItem(), nullptr);
    EXPECT_EQ(Buy()->getBuyItem()->ID, 3);
    EXPECT_EQ(Buy()->getShowParent(), Screen()->getGameLayer());
    Board()->setIsPlayingGame(false);
    TapNode(Buy()->getBuyButton());
    StepFrames(kSettle);
    EXPECT_FALSE(Board()->getIsCurseing());
    EXPECT_TRUE(Board()->getIsPlayingGame());
    EXPECT_EQ(Saved().Diamond, 86);
    EXPECT_TRUE(Buy()->getLastNoticeText().empty());
    EXPECT_EQ(NoticeShown(), "");

    // Each purchase is reported with its item's name, quantity and price.
    const std::string reported = testsupport::ReadFile(dataDir() + "analytics.log");
    for (const char* line : {"\tbuy\tmfzf\t1\t3\n", "\tbuy\tzdpp\t3\t6\n", "\tbuy\tjczz\t1\t5\n"})
        EXPECT_NE(reported.find(line), std::string::npos) << line << " in\n" << reported;
}

// Turning down the offer to lift a curse loses the level; turning down any
// other offer only closes it. Both the close button and the back key.
TEST_F(BuyDialogTest, DecliningToLiftTheCurseShowsTheFailedResult) {
    struct Case { int item; bool backKey; bool fails; };
    for (const Case c : {Case{3, false, true}, Case{3, true, true}, Case{1, false, false}, Case{1, true, false}}) {
        SCOPED_TRACE(std::to_string(c.item) + (c.backKey ? " back key" : " close button"));
        Relaunch();
        OpenLevel(5);
        Offer(Screen()->getGameLayer(), c.item);
        if (c.backKey) {
            PressBack();
        } else if (!HaveCloseButtonArt()) {
            continue;
        } else {
            ASSERT_NE(Buy()->getCloseButton(), nullptr);
            TapNode(Buy()->getCloseButton());
        }
        StepFrames(kSettle);
        EXPECT_EQ(Buy()->getParent(), nullptr);
        CCBaseDialog* result = Shown(DialogFactory::kGameResult);
        EXPECT_EQ(result != nullptr, c.fails);
        if (result) {
            EXPECT_EQ(result->getParent(), Screen()->getGameLayer());
        }
        EXPECT_FALSE(QuestionOnGameScreen()) << "the back key was the offer's alone";
        EXPECT_EQ(Buy()->getBuyItem(), nullptr);
    }

    // The offer the play controller makes when a curse falls, declined.
    Relaunch();
    OpenLevel(5);
    Board()->CurseBubble();
    StepFrames(30 + kSettle);
    ASSERT_EQ(Buy()->getShowParent(), Screen()->getGameLayer());
    PressBack();
    StepFrames(kSettle);
    EXPECT_EQ(Buy()->getParent(), nullptr);
    EXPECT_NE(Shown(DialogFactory::kGameResult), nullptr);
    EXPECT_FALSE(QuestionOnGameScreen());
}

// The relief offered when a curse strikes, turned down by its close button,
// by the back key, or by the back key when the offer has no close button (its
// pictures missing): the level is lost once, its failed result shown once and
// reported once, nothing stored; the next back key leaves the level.
TEST_F(BuyDialogTest, DecliningTheCurseReliefLosesTheLevelOnceByEveryWay) {
    enum Way { kCloseButton, kBackKey, kBackKeyNoCloseArt };
    for (const Way way : {kCloseButton, kBackKey, kBackKeyNoCloseArt}) {
        SCOPED_TRACE(way == kCloseButton ? "close button" : way == kBackKey ? "back key" : "back key, no close art");
        Relaunch();
        UmengUtil::GetInstance()->MobClickCppStart("key", "test");
        OpenLevel(5);
        if (way == kBackKeyNoCloseArt) eng::SpriteFrameCache::getInstance()->removeSpriteFrameByName("dialog_close1.png");
        Board()->CurseBubble();
        StepFrames(30 + kSettle);
        ASSERT_NE(Shown(DialogFactory::kBuyProperty), nullptr);
        ASSERT_EQ(Buy()->getBuyItem()->ID, 3);
        if (way == kCloseButton) {
            if (!HaveCloseButtonArt()) continue;
            TapNode(Buy()->getCloseButton());
        } else {
            if (way == kBackKeyNoCloseArt) {
                ASSERT_EQ(Buy()->getCloseButton(), nullptr);
            }
            PressBack();
        }
        StepFrames(120);
        EXPECT_EQ(Shown(DialogFactory::kBuyProperty), nullptr);
        auto* result = static_cast<GameResultDialog*>(Shown(DialogFactory::kGameResult));
        ASSERT_NE(result, nullptr);
        EXPECT_FALSE(result->getPassed());
        EXPECT_FALSE(Board()->getIsPlayingGame());
        EXPECT_EQ(GameView::sharedGameView()->getResultRequestCount(), 1);
        EXPECT_EQ(Played("music/unpassLevel.mp3"), 1);
        UserLevelDictPtr saved = BaseDao::instance()->QueryLevelInfo();
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->count(5), 0u) << "nothing stored";
        PressBack();
        StepFrames(kSettle);
        EXPECT_EQ(Screen()->getParent(), nullptr) << "the back key on the result leaves the level";
        UmengUtil::GetInstance()->Flush();
        const std::string log = testsupport::ReadFile(dataDir() + AnalyticsLog::kFileName);
        size_t fails = 0;
        for (size_t at = log.find("\tfailLevel\tLevel5\t"); at != std::string::npos; at = log.find("\tfailLevel\tLevel5\t", at + 1))
            ++fails;
        EXPECT_EQ(fails, 1u) << log;
    }
}

class PlainDialog : public CCBaseDialog {
public:
    static PlainDialog* create() { return eng::CreateWithInit<PlainDialog>(); }
};

// A notice after a purchase sits beside the offer on the same layer: the back
// key closes the notice alone. A second offer while one is up replaces it
// without leaving the layer counting a dialog that is gone.
TEST_F(BuyDialogTest, TheBackKeyAndRepeatedOffersKeepTheDialogStackRight) {
    Offer(map(), 1);
    eng::RefPtr<PlainDialog> notice(PlainDialog::create());
    notice->Show(map());
    StepFrames(kSettle);
    EXPECT_EQ(map()->getDialogCount(), 2);
    PressBack();
    StepFrames(kSettle);
    EXPECT_EQ(notice->getParent(), nullptr);
    EXPECT_EQ(Buy()->getParent(), map()) << "the offer under the notice stays";
    EXPECT_EQ(map()->getDialogCount(), 1);

    Offer(map(), 104);
    EXPECT_EQ(map()->getDialogCount(), 1);
    EXPECT_EQ(Buy()->getBuyItem()->ID, 104);
    PressBack();
    StepFrames(5);  // still sliding out when the next offer comes
    Offer(map(), 1);
    EXPECT_EQ(Buy()->getParent(), map());
    EXPECT_EQ(map()->getDialogCount(), 1);
    PressBack();
    StepFrames(kSettle);
    EXPECT_EQ(Buy()->getParent(), nullptr);
    EXPECT_EQ(map()->getDialogCount(), 0);

    // The start dialog offers its diamond item on itself: the back key closes
    // the offer and leaves the start dialog open.
    eng::RefPtr<PlainDialog> start(PlainDialog::create());
    start->Show(map());
    StepFrames(kSettle);
    Offer(start.get(), 104);
    EXPECT_EQ(start->getDialogCount(), 1);
    PressBack();
    StepFrames(kSettle);
    EXPECT_EQ(Buy()->getParent(), nullptr);
    EXPECT_EQ(start->getDialogCount(), 0);
    EXPECT_EQ(start->getParent(), map());
}

// Gate 2 (before level 41) asks for 90 stars; a player with 70 reads "70 / 90"
// and is told 20 more are missing. Buying it opens the gate without a notice.
TEST_F(BuyDialogTest, TheUnlockOfferCountsTheMissingStarsAndOpensTheGate) {
    GiveStars(70);
    ASSERT_EQ(BaseDao::instance()->GetSumStar(), 70);
    int unlocked = 0;
    eng::NotificationCenter::getInstance()->addObserver(this, notify::kUnlockNewLevel, [&] { ++unlocked; });
    BaseDao::instance()->AddDiamond(30);
    DialogFactory::GetInstance()->ShowBuyUnlockPropertyDialog(map(), 2);
    StepFrames(kSettle);
    BuyPropertyDialog* d = Buy();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getDescriptionLabel()->getString(), "70 / 90");
    EXPECT_TRUE(d->getUnlockInfoLabel()->isVisible());
    EXPECT_EQ(d->getUnlockInfoLabel()->getString(), FormatText(Text("buy_unlock_info"), {20, 90}));
    EXPECT_FALSE(d->getCountLabel() && d->getCountLabel()->isVisible());
    EXPECT_FALSE(d->getNameLabel() && d->getNameLabel()->isVisible());
    EXPECT_EQ(d->getBuyCaption()->getString(), Text("buy_unlock_button"));
    EXPECT_EQ(d->getPriceText(), "30");
    EXPECT_FALSE(d->isNotEnough());
    // The star count, its star and the price's diamond side by side, apart.
    ASSERT_NE(d->getDiamondIcon(), nullptr);
    ASSERT_NE(d->getStarIcon(), nullptr);
    const eng::Rect count = d->getDescriptionLabel()->boundingBox();
    EXPECT_LT(count.getMaxX(), d->getDiamondIcon()->boundingBox().getMinX());
    EXPECT_LT(d->getStarIcon()->boundingBox().getMaxX(), count.getMinX());
    EXPECT_TRUE(d->getStarIcon()->isVisible());
    EXPECT_TRUE(d->getStarIcon()->isFrameDisplayed(
        eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("levelLayer_star.png")));
    Shot("unlock");

    TapNode(d->getBuyButton());
    StepFrames(kSettle);
    EXPECT_EQ(unlocked, 1);
    EXPECT_EQ(Saved().Diamond, 0);
    EXPECT_EQ(testsupport::ReadFile(dataDir() + "analytics.log").find("\tbuy\t"), std::string::npos)
        << "opening a gate is not reported as a purchase";
    EXPECT_TRUE(d->getLastNoticeText().empty());
    EXPECT_EQ(NoticeShown(), "");
    EXPECT_EQ(d->getParent(), nullptr);

    // A gate the game does not have is not offered at all.
    DialogFactory::GetInstance()->ShowBuyUnlockPropertyDialog(map(), 7);
    StepFrames(kSettle);
    EXPECT_EQ(d->getParent(), nullptr);
    EXPECT_TRUE(Logged("no offer to open gate 7"));

    // The next offer of an item shows the item again, not the padlock.
    Offer(map(), 1);
    EXPECT_TRUE(d->getCountLabel()->isVisible());
    EXPECT_FALSE(d->getUnlockInfoLabel()->isVisible());
    // The gate took every diamond: the life's button says where more come from.
    EXPECT_EQ(d->getBuyCaption()->getString(), Text("buy_how_to_earn"));
}

std::vector<int> ListedIds(const PropertyHelpDialog* help) {
    std::vector<int> ids;
    if (help && help->getItems())
        for (const PropertyInfoPtr& p : *help->getItems()) ids.push_back(p->ID);
    return ids;
}

// The start items are all listed; the props only as far as the player has
// met them: in level 3 that is the de-icer alone (its lesson is level 3).
TEST_F(BuyDialogTest, ThePropHelpListsStartItemsOrThePropsMetSoFar) {
    DialogFactory::GetInstance()->ShowPropertyHelpDialog(map(), kPropertyHelpStartItems);
    StepFrames(kSettle);
    EXPECT_EQ(ListedIds(Help()), std::vector<int>({101, 102, 103, 104}));
    ASSERT_NE(Help()->getEmptyLabel(), nullptr);
    EXPECT_FALSE(Help()->getEmptyLabel()->isVisible());
    ASSERT_EQ(Help()->getTableView()->getCellsUsed().size(), 4u);
    for (eng::TableViewCell* cell : Help()->getTableView()->getCellsUsed()) {
        auto* row = dynamic_cast<PropertyHelpItem*>(cell);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->getNameLabel()->getString(), Text(row->getItem()->NameKey.c_str()));
    }
    Shot("help_start_items");
    PressBack();
    StepFrames(kSettle);
    EXPECT_EQ(Help()->getParent(), nullptr);

    // Level 1 comes before every prop's lesson.
    OpenLevel(1);
    DialogFactory::GetInstance()->ShowPropertyHelpDialog(Screen()->getGameLayer(), kPropertyHelpProps);
    StepFrames(kSettle);
    EXPECT_TRUE(ListedIds(Help()).empty());
    EXPECT_TRUE(Help()->getEmptyLabel()->isVisible());
    EXPECT_EQ(Help()->getEmptyLabel()->getString(), Text("property_help_empty"));
    Shot("help_props_level1");
    PressBack();
    StepFrames(kSettle);
    DialogFactory::GetInstance()->CancelGameLayerDialog();

    OpenLevel(3);
    DialogFactory::GetInstance()->ShowPropertyHelpDialog(Screen()->getGameLayer(), kPropertyHelpProps);
    StepFrames(kSettle);
    EXPECT_EQ(ListedIds(Help()), std::vector<int>({10}));
    EXPECT_FALSE(Help()->getEmptyLabel()->isVisible());
    Shot("help_props_level3");
    if (HaveCloseButtonArt()) {
        ASSERT_NE(Help()->getCloseButton(), nullptr);
        TapNode(Help()->getCloseButton());
    } else {
        PressBack();
    }
    StepFrames(kSettle);
    EXPECT_EQ(Help()->getParent(), nullptr);
}

// Ten props do not fit: dragging scrolls the list, rows that leave the view
// come back refilled with the prop of their new place.
TEST_F(BuyDialogTest, ThePropHelpScrollsAndReusesItsRows) {
    BaseData::sharedBaseData()->setCurrentLevel(120);
    DialogFactory::GetInstance()->ShowPropertyHelpDialog(map(), kPropertyHelpProps);
    StepFrames(kSettle);
    PropertyHelpDialog* help = Help();
    ASSERT_EQ(help->getItems()->size(), 10u);
    eng::TableView* list = help->getTableView();
    std::set<eng::TableViewCell*> rows;
    unsigned int deepest = 0;
    for (int drag = 0; drag < 4; ++drag) {
        Drag(320, 200, 320, 560, 12);
        StepFrames(60);
        for (eng::TableViewCell* cell : list->getCellsUsed()) {
            rows.insert(cell);
            deepest = std::max(deepest, cell->getIdx());
            auto* row = dynamic_cast<PropertyHelpItem*>(cell);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->getItem(), (*help->getItems())[cell->getIdx()]) << "row " << cell->getIdx();
        }
    }
    EXPECT_EQ(deepest, 9u) << "the list reached its last row";
    EXPECT_LE(rows.size(), 6u) << "rows are reused, not made per prop";
    Shot("help_props_scrolled");
    EXPECT_EQ(help->getParent(), map()) << "dragging the list is not a tap on the close button";
}

// What the player sees, in both languages, written to /tmp/buy_*_{zh,en}.png.
TEST_F(BuyDialogTest, Screenshots) {
    for (const char* lang : {"zh", "en"}) {
        SCOPED_TRACE(lang);
        DataModel::SetLanguage(lang);
        Relaunch();
        HealthUtil::ResetForTest();
        const std::string sfx = std::string("_") + lang;
        BaseDao::instance()->AddDiamond(5);
        Offer(map(), 1);
        Shot("life_short" + sfx);
        BaseDao::instance()->AddDiamond(20);
        Offer(map(), 104);
        Shot("start_item" + sfx);
        GiveStars(70);
        DialogFactory::GetInstance()->ShowBuyUnlockPropertyDialog(map(), 2);
        StepFrames(kSettle);
        Shot("unlock" + sfx);
        Buy()->CancelNoAnim();
        DialogFactory::GetInstance()->ShowPropertyHelpDialog(map(), kPropertyHelpStartItems);
        StepFrames(kSettle);
        Shot("help_start_items" + sfx);
        Help()->CancelNoAnim();
        OpenLevel(5);
        DialogFactory::GetInstance()->ShowBuyPropertyDialog(Item(6));
        StepFrames(kSettle);
        Shot("prop_in_level" + sfx);
        Buy()->CancelNoAnim();
        Board()->CurseBubble();
        StepFrames(30 + kSettle);
        Shot("curse" + sfx);
        Buy()->CancelNoAnim();
        BaseData::sharedBaseData()->setCurrentLevel(40);
        DialogFactory::GetInstance()->ShowPropertyHelpDialog(Screen()->getGameLayer(), kPropertyHelpProps);
        StepFrames(kSettle);
        Shot("help_props" + sfx);
    }
}

}  // namespace
}  // namespace play
