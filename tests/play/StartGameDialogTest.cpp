// The start dialog and the pre-level notice on a launched game, driven by taps
// through the real touch dispatcher: start items bought with coins, kept on a
// replay and reset after the game screen was left; drags that choose nothing;
// the start button spending exactly one life; the offer of lives when none is
// left; the notice's goal, its tap to skip and the 1.9 s to the level's start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BaseDataBoard.h"
#include "data/BaseDao.h"
#include "engine/Director.h"
#include "engine/KeyInput.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/GameView.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "tests/play/PlayFixture.h"
#include "ui/DialogFactory.h"
#include "ui/GamePreNoticeDialog.h"
#include "ui/LevelLayer.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/NotificationNames.h"
#include "ui/StartGameDialog.h"
#include "engine/headless/HeadlessBackend.h"

namespace {

// Used wherever a test needs a goal other than the one of level 1: its condition text is
// level_condition_2, with or without start item 3.
constexpr int kTimedLevel = 10;  // the configuration's level with pass type 2

class StartGameDialogTest : public play::PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        // What the start screen has loaded before the map takes taps.
        for (const char* sheet : {"game/bubble.plist", "game/game.plist", "game/game_up.plist", "game/game_down.plist",
                                  "game/property.plist", "game/dialog.plist", "game/base.plist"})
            DataModel::sharedDataModel()->LoadPlist(sheet);
        BaseData* profile = BaseData::sharedBaseData();
        profile->LoadUserInfo();
        profile->LoadUserLevelDatas();
        profile->setCurrentLevel(1);
        eng::NotificationCenter::getInstance()->addObserver(this, notify::kStartPlayingGame, [this] { ++started_; });
    }
    void TearDown() override {
        eng::NotificationCenter::getInstance()->removeObserver(this, notify::kStartPlayingGame);
        PlayFixture::TearDown();
        DataModel::SetLanguage("zh");
    }

    StartGameDialog* Dialog() const {
        return static_cast<StartGameDialog*>(DialogFactory::GetInstance()->getDialog(DialogFactory::kStartGame));
    }
    // Shows the start dialog of `level` over the map and lets it slide and pop in.
    StartGameDialog* Open(int level) {
        // As the map does when a level is tapped.
        BaseData::sharedBaseData()->setCurrentLevel(level);
        DialogFactory::GetInstance()->ShowStartGameDialog(map(), level);
        StepFrames(60);
        return Dialog();
    }
    static eng::Vec2 CentreOf(eng::Node* node) {
        const eng::Size& s = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
    }
    void TapNode(eng::Node* node) {
        ASSERT_NE(node, nullptr);
        eng::Vec2 p = CentreOf(node);
        Tap(p.x, p.y);
    }
    void TapItem(int i) { TapNode(Dialog()->getItem(i)->getButton()); }
    void SetCoins(float coins) {
        BaseDao* dao = BaseDao::instance();
        DBUserInfoPtr user = dao->QueryUserInfo();
        ASSERT_TRUE(user);
        dao->AddCoin(coins - user->Coin);
        BaseData::sharedBaseData()->LoadUserInfo();
    }
    void SetLives(int lives) {
        BaseDao::instance()->UpdateUserHealthInfo(lives);
        BaseData::sharedBaseData()->LoadUserInfo();
    }
    static float SavedCoins() { return BaseDao::instance()->QueryUserInfo()->Coin; }
    static int SavedLives() { return BaseDao::instance()->QueryUserInfo()->Health; }
    static bool* Flags() { return BaseDataBoard::sharedBaseDataBoard()->StartPropertyFlags; }
    static bool IsShownChosen(StartPropertyItem* item) {
        return item->getIsClick() && item->getSelectSprite() && item->getSelectSprite()->isVisible() &&
               !item->getPriceSprite()->isVisible();
    }
    // A dialog of `kind` is shown over `parent`.
    bool Asked(DialogFactory::DialogKind kind, BaseLayer* parent) const {
        CCBaseDialog* d = DialogFactory::GetInstance()->getDialog(kind);
        return d && d->getParent() && d->getShowParent() == parent;
    }
    std::string Text(const char* key) const { return DataModel::sharedDataModel()->GetString(key); }
    // Draws one more frame, so the picture shows the state just set.
    void Screenshot(const std::string& name) {
        StepFrames(1);
        EXPECT_TRUE(director()->saveScreenshot("/tmp/prelevel_" + name + ".png"));
    }

    int started_ = 0;  // "StartPlayingGame" posts seen
};

// A finger is down on the close button when the keys open a notice over the
// start dialog (too few coins for the focused item): the finger lifts on
// nothing, and the start dialog stays under its notice.
TEST_F(StartGameDialogTest, APressThatBeganBeforeANoticeCameOverTheDialogLiftsOnNothing) {
    SetCoins(100);
    StartGameDialog* dialog = Open(1);
    ASSERT_NE(dialog, nullptr);
    const eng::Vec2 close = CentreOf(dialog->getMenu()->getChildByTag(0));
    backend()->queueEvent({director()->getTotalFrames(), eng::InputEvent::Kind::Down, close, 0});
    StepFrames(1);
    DialogFactory::GetInstance()->ShowNoticeDialog(dialog, Text("coin_shortage_notice"));
    StepFrames(1);
    backend()->queueEvent({director()->getTotalFrames(), eng::InputEvent::Kind::Up, close, 0});
    StepFrames(40);
    EXPECT_EQ(dialog->getParent(), map()) << "the start dialog closed under the notice";
    EXPECT_TRUE(Asked(DialogFactory::kNotice, dialog));
}

// Back closes the start dialog, and start sends the heart to the level; a
// press on its items after that, or one that began before and lifts after,
// buys nothing and opens nothing over it (no notice of too few coins, no
// diamond offer, no help). After back the map's back key asks to quit again
// once the dialog has gone; after start the level opens.
TEST_F(StartGameDialogTest, APressOnTheItemsOfAClosingStartDialogDoesNothing) {
    struct Case {
        const char* what;
        int item;       // 0: a coin item the player cannot afford, 3: the diamond item, -1: the help button
        bool downFirst; // the finger went down before the back key
        bool start = false;  // start pressed (the heart flies to the level) instead of back
    } cases[] = {
        {"too few coins, tapped after back", 0, false},
        {"too few coins, pressed before back", 0, true},
        {"the diamond item, tapped after back", 3, false},
        {"the diamond item, pressed before back", 3, true},
        {"the help, tapped after back", -1, false},
        {"too few coins, tapped after start", 0, false, true},
        {"the diamond item, pressed before start", 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Relaunch();
        started_ = 0;
        SetCoins(100);
        StartGameDialog* dialog = Open(1);
        ASSERT_NE(dialog, nullptr);
        eng::Node* target = c.item >= 0 ? static_cast<eng::Node*>(dialog->getItem(c.item)->getButton())
                                        : dialog->getMenu()->getChildByTag(2);
        ASSERT_NE(target, nullptr);
        const eng::Vec2 at = CentreOf(target);
        auto closeIt = [&] {
            if (c.start)
                TapNode(dialog->getStartButton());
            else
                PressBack();
        };
        if (c.downFirst) {
            backend()->queueEvent({director()->getTotalFrames(), eng::InputEvent::Kind::Down, at, 0});
            StepFrames(1);
            closeIt();
            backend()->queueEvent({director()->getTotalFrames(), eng::InputEvent::Kind::Up, at, 0});
            StepFrames(1);
        } else {
            closeIt();
            Tap(at.x, at.y);
        }
        StepFrames(c.start ? 120 : 40);
        EXPECT_EQ(dialog->getParent(), nullptr) << "the start dialog closed";
        for (auto kind : {DialogFactory::kNotice, DialogFactory::kBuyProperty, DialogFactory::kPropertyHelp}) {
            CCBaseDialog* d = DialogFactory::GetInstance()->getDialog(kind);
            EXPECT_FALSE(d && d->getParent()) << "dialog " << int(kind) << " opened over the closing start dialog";
        }
        EXPECT_FLOAT_EQ(SavedCoins(), 100);
        if (c.start) {
            EXPECT_EQ(started_, 1) << "the level opened";
            continue;
        }
        EXPECT_EQ(map()->getDialogCount(), 0);
        PressBack();
        CCBaseDialog* quit = DialogFactory::GetInstance()->getDialog(DialogFactory::kExitGameNotice);
        EXPECT_TRUE(quit && quit->getParent() == map()) << "the map's back key asks to quit again";
    }
}

TEST_F(StartGameDialogTest, NamesTheLevelItsConditionAndTheFourItemsWithTheirPrices) {
    struct Case {
        int level;
        const char* conditionKey;
    };
    // The second round shows the dialog again for another level after a cancel, so a title or
    // condition left over from the first round would be caught.
    for (const Case& c : {Case{1, "level_condition_1"}, Case{kTimedLevel, "level_condition_2"}}) {
        SCOPED_TRACE(c.level);
        StartGameDialog* dialog = Open(c.level);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getParent(), map());
        EXPECT_EQ(dialog->getTitleLabel()->getString(), "l  " + std::to_string(c.level));
        EXPECT_EQ(dialog->getConditionLabel()->getString(), Text(c.conditionKey));
        EXPECT_FALSE(dialog->getConditionLabel()->getString().empty());
        // The first three are coin prices. The last belongs to the item that goes through the buy
        // dialog and takes no coins.
        const char* prices[] = {"200", "300", "400", "3"};
        for (int i = 0; i < StartGameDialog::kItemCount; ++i) {
            StartPropertyItem* item = dialog->getItem(i);
            ASSERT_NE(item, nullptr);
            ASSERT_NE(item->getProperty(), nullptr);
            // Property IDs run with the slots: slot 0 holds 101 and slot 3 holds 104.
            EXPECT_EQ(item->getProperty()->ID, 101 + i);
            EXPECT_EQ(item->getPriceLabel()->getString(), prices[i]);
            EXPECT_TRUE(item->getPriceSprite()->isVisible());
            EXPECT_FALSE(item->getIsClick());
        }
        // Passes both when the heart has not been created and when it exists but is hidden.
        EXPECT_FALSE(dialog->getHeart() && dialog->getHeart()->isVisible());
        dialog->Cancel();
        // The dialog leaves its parent only after the closing animation, so the check needs these
        // frames.
        StepFrames(20);
        EXPECT_EQ(dialog->getParent(), nullptr);
    }
    // A slot without configuration can never be paid for with coins.
    StartPropertyItem* empty = StartPropertyItem::create();
    empty->InitData(nullptr, 0);
    EXPECT_EQ(empty->GetCoin(), StartPropertyItem::kNoPropPrice);
}

TEST_F(StartGameDialogTest, TheHelpButtonExplainsTheStartItemsOverTheDialog) {
    StartGameDialog* dialog = Open(1);
    eng::Node* help = dialog->getMenu()->getChildByTag(2);
    TapNode(help);
    EXPECT_EQ(Played("music/button.mp3"), 1);
    EXPECT_TRUE(Asked(DialogFactory::kPropertyHelp, dialog));
    EXPECT_EQ(dialog->getParent(), map()) << "the start dialog stays under the help";
}

TEST_F(StartGameDialogTest, ACoinItemIsPaidOnTheSpotStoredAndStaysChosen) {
    SetCoins(1000);
    Open(1);
    struct Case {
        int index;
        float coinsAfter;
    };
    // The rounds build on each other: 1000 - 200 = 800, 800 - 300 = 500, 500 - 400 = 100. Changing
    // the order or a price changes every later balance.
    for (const Case& c : {Case{0, 800}, Case{1, 500}, Case{2, 100}}) {
        SCOPED_TRACE(c.index);
        TapItem(c.index);
        EXPECT_TRUE(Flags()[c.index]);
        EXPECT_TRUE(IsShownChosen(Dialog()->getItem(c.index)));
        EXPECT_FLOAT_EQ(SavedCoins(), c.coinsAfter) << "paid in the save";
        EXPECT_FLOAT_EQ(BaseData::sharedBaseData()->getUserInfo()->Coin, c.coinsAfter) << "and in the profile";
    }
    // A chosen item cannot be chosen (or paid) twice, nor un-chosen.
    TapItem(0);
    EXPECT_FLOAT_EQ(SavedCoins(), 100);
    EXPECT_TRUE(Flags()[0]);
    EXPECT_FALSE(Flags()[3]);
}

TEST_F(StartGameDialogTest, NotEnoughCoinsShowsTheShortageNoticeAndSpendsNothing) {
    const float prices[] = {200, 300, 400};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        SetCoins(prices[i] - 1);
        log_.clear();
        StartGameDialog* dialog = Open(1);
        TapItem(i);
        EXPECT_TRUE(Asked(DialogFactory::kNotice, dialog)) << "the shortage is told";
        EXPECT_FALSE(Flags()[i]);
        EXPECT_FALSE(dialog->getItem(i)->getIsClick());
        EXPECT_TRUE(dialog->getItem(i)->getPriceSprite()->isVisible());
        EXPECT_FLOAT_EQ(SavedCoins(), prices[i] - 1);
        if (CCBaseDialog* notice = DialogFactory::GetInstance()->getDialog(DialogFactory::kNotice)) notice->CancelNoAnim();
        dialog->CancelNoAnim();
    }
    EXPECT_FALSE(Text("coin_shortage_notice").empty());
}

// An item that costs exactly the coins the player has is bought and leaves
// none; a chosen item tapped again while the coins would still cover it is
// neither paid again nor un-chosen.
TEST_F(StartGameDialogTest, ExactCoinsBuyAnItemAndAChosenItemIsNeverPaidTwice) {
    const float prices[] = {200, 300, 400};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        SetCoins(prices[i]);
        StartGameDialog* dialog = Open(1);
        TapItem(i);
        EXPECT_TRUE(Flags()[i]);
        EXPECT_TRUE(IsShownChosen(dialog->getItem(i)));
        EXPECT_FLOAT_EQ(SavedCoins(), 0);
        EXPECT_FLOAT_EQ(BaseData::sharedBaseData()->getUserInfo()->Coin, 0);
        EXPECT_FALSE(Asked(DialogFactory::kNotice, dialog)) << "no shortage at the exact price";
        dialog->CancelNoAnim();
        StepFrames(2);
        Flags()[i] = false;
    }
    SetCoins(2000);
    StartGameDialog* dialog = Open(1);
    float coins = 2000;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TapItem(i);
        coins -= prices[i];
        ASSERT_FLOAT_EQ(SavedCoins(), coins);
        TapItem(i);
        EXPECT_FLOAT_EQ(SavedCoins(), coins) << "paid once";
        EXPECT_FLOAT_EQ(BaseData::sharedBaseData()->getUserInfo()->Coin, coins);
        EXPECT_TRUE(Flags()[i]);
        EXPECT_TRUE(IsShownChosen(dialog->getItem(i)));
        EXPECT_FALSE(Asked(DialogFactory::kNotice, dialog));
    }
}

// However late in the heart's flight (or as it lands and the dialog goes) the
// start button is pressed again, by a tap or by the keys, one life is spent
// and one level opens.
TEST_F(StartGameDialogTest, ASecondStartWhileTheFirstIsHandledStartsNothing) {
    struct Case { unsigned long after; bool byKey; };
    for (const Case c : {Case{24, false}, Case{47, false}, Case{52, false}, Case{30, true}}) {
        SCOPED_TRACE(std::to_string(c.after) + (c.byKey ? " frames, by key" : " frames, by tap"));
        Relaunch();
        started_ = 0;
        StartGameDialog* dialog = Open(1);
        ASSERT_EQ(SavedLives(), 5);
        const eng::Vec2 start = CentreOf(dialog->getStartButton());
        Tap(start.x, start.y);
        StepFrames(c.after);
        if (c.byKey) {
            eng::KeyRouter::clearFocus();
            for (int i = 0; i < 8 && eng::KeyRouter::getFocusedItem() != dialog->getStartButton(); ++i) {
                eng::KeyRouter::keyDown(eng::Key::Down, 0);
                eng::KeyRouter::keyUp(eng::Key::Down);
            }
            ASSERT_EQ(eng::KeyRouter::getFocusedItem(), dialog->getStartButton());
            eng::KeyRouter::keyDown(eng::Key::Confirm, 0);
            eng::KeyRouter::keyUp(eng::Key::Confirm);
        } else {
            Tap(start.x, start.y);
        }
        StepFrames(150);
        EXPECT_EQ(SavedLives(), 4);
        EXPECT_EQ(started_, 1);
        EXPECT_EQ(Played("music/uing_heart.mp3"), 1);
        ASSERT_NE(Screen(), nullptr);
        EXPECT_EQ(map()->getDialogCount(), 1) << "the game screen alone";
    }
}

TEST_F(StartGameDialogTest, ADragOverAnItemChoosesItOnlyWhenItStaysWithin19Points) {
    SetCoins(1000);
    StartGameDialog* dialog = Open(1);
    eng::Vec2 p = CentreOf(dialog->getItem(0)->getButton());
    // The three drags share one dialog, and the one that chooses comes last, because a chosen item
    // cannot be un-chosen.
    Drag(p.x, p.y, p.x, p.y + 25, 6);
    EXPECT_FALSE(Flags()[0]) << "a drag of 25 points chooses nothing";
    EXPECT_FLOAT_EQ(SavedCoins(), 1000);
    // World y grows upwards: the finger goes from 20 above the centre to 5 below it, 25 points in
    // all, although it ends close to the centre.
    Drag(p.x, p.y + 20, p.x, p.y - 5, 6);
    EXPECT_FALSE(Flags()[0]) << "nor one of 25 points downwards";
    // 3 across and 15 up is a distance of about 15.3 points, inside the limit of 19.
    Drag(p.x, p.y, p.x + 3, p.y + 15, 6);
    EXPECT_TRUE(Flags()[0]) << "a wobble of 15 points is a tap";
    EXPECT_FLOAT_EQ(SavedCoins(), 800);
}

TEST_F(StartGameDialogTest, TheStartButtonSpendsExactlyOneLifeAndEntersTheLevelOnce) {
    StartGameDialog* dialog = Open(1);
    ASSERT_EQ(SavedLives(), 5);
    TapNode(dialog->getStartButton());
    EXPECT_EQ(SavedLives(), 4) << "the life is spent when the button is pressed";
    EXPECT_TRUE(dialog->getIsStarting());
    EXPECT_FALSE(GameControl::sharedGameControl()->getIsCouldClick());
    ASSERT_NE(dialog->getHeart(), nullptr);
    EXPECT_TRUE(dialog->getHeart()->isVisible()) << "the heart flies from the lives bar";
    EXPECT_EQ(Played("music/uing_heart.mp3"), 1);
    // Pressed again, and the back key, while the heart is in the air.
    TapNode(dialog->getStartButton());
    PressBack();
    TapNode(dialog->getCloseButton());
    EXPECT_EQ(SavedLives(), 4);
    EXPECT_EQ(Played("music/uing_heart.mp3"), 1);
    EXPECT_EQ(dialog->getParent(), map()) << "nothing closes the dialog under the heart";
    EXPECT_EQ(started_, 0);
    StepFrames(48);  // 0.8 s from the press
    EXPECT_EQ(started_, 1) << "the level is asked for once the heart has landed";
    StepFrames(30);
    EXPECT_EQ(dialog->getParent(), nullptr);
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Screen()->getParent(), map()) << "the map answered with the game screen";
    EXPECT_EQ(map()->getDialogCount(), 1) << "and nothing else is open on it";
    EXPECT_EQ(started_, 1);
    EXPECT_EQ(SavedLives(), 4);
}

TEST_F(StartGameDialogTest, WithNoLifeLeftLivesAreOfferedAndStartWorksAgain) {
    SetLives(0);
    StartGameDialog* dialog = Open(1);
    TapNode(dialog->getStartButton());
    EXPECT_TRUE(Asked(DialogFactory::kBuyProperty, map())) << "lives are offered over the map";
    EXPECT_FALSE(dialog->getIsStarting());
    EXPECT_EQ(SavedLives(), 0);
    EXPECT_FALSE(dialog->getHeart() && dialog->getHeart()->isVisible());
    if (CCBaseDialog* buy = DialogFactory::GetInstance()->getDialog(DialogFactory::kBuyProperty)) buy->CancelNoAnim();
    // A life came back in the meantime: the same dialog starts the level.
    SetLives(1);
    TapNode(dialog->getStartButton());
    EXPECT_EQ(SavedLives(), 0);
    StepFrames(50);
    EXPECT_EQ(started_, 1);
}

// A dialog shown over the map after the start dialog, as the offer of lives is.
class OfferDialog : public CCBaseDialog {
public:
    static OfferDialog* create() { return eng::CreateWithInit<OfferDialog>(); }
};

TEST_F(StartGameDialogTest, TheBackKeyClosesTheOfferOverTheMapFirstThenTheDialog) {
    StartGameDialog* dialog = Open(1);
    eng::RefPtr<OfferDialog> offer(OfferDialog::create());
    offer->Show(map());
    StepFrames(30);
    PressBack();
    StepFrames(20);
    EXPECT_EQ(offer->getParent(), nullptr) << "the offer on top closes";
    EXPECT_EQ(dialog->getParent(), map()) << "the start dialog under it stays";
    PressBack();
    StepFrames(20);
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_EQ(map()->getDialogCount(), 0);
}

TEST_F(StartGameDialogTest, TheDiamondItemGoesThroughTheBuyDialogAndIsMarkedWhenBought) {
    SetCoins(1000);
    StartGameDialog* dialog = Open(1);
    TapItem(3);
    EXPECT_TRUE(Asked(DialogFactory::kBuyProperty, dialog)) << "offered over the start dialog";
    EXPECT_FALSE(Flags()[3]) << "nothing is chosen before it is paid";
    EXPECT_FLOAT_EQ(SavedCoins(), 1000) << "and no coins are taken for it";
    if (CCBaseDialog* buy = DialogFactory::GetInstance()->getDialog(DialogFactory::kBuyProperty)) buy->CancelNoAnim();
    // What the buy dialog does after a purchase.
    DialogFactory::GetInstance()->UpdateStartGameDialogProperty();
    EXPECT_TRUE(Flags()[3]);
    EXPECT_TRUE(IsShownChosen(dialog->getItem(3)));
    EXPECT_EQ(dialog->getConditionLabel()->getString(), Text("level_condition_easy_1"))
        << "the condition now asks for six top spaces";
    Screenshot("start_item_chosen_zh");
}

// The whole loop: items chosen, the level played and left, the dialog opened again.
TEST_F(StartGameDialogTest, ItemsStayChosenOnAReplayAndResetOnceTheGameScreenWasLeft) {
    SetCoins(1000);
    StartGameDialog* dialog = Open(1);
    TapItem(0);
    TapItem(2);
    ASSERT_TRUE(Flags()[0] && Flags()[2]);

    // Closed and reopened before playing (as the replay button does).
    dialog->Cancel();
    StepFrames(20);
    Open(1);
    for (int i : {0, 2}) EXPECT_TRUE(IsShownChosen(dialog->getItem(i))) << i;
    for (int i : {1, 3}) EXPECT_FALSE(dialog->getItem(i)->getIsClick()) << i;

    TapNode(dialog->getStartButton());
    StepFrames(50);
    GameLayerDialog* screen = Screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->getParent(), map()) << "the map opened the game screen";
    RunThroughPreLevelNotice();
    EXPECT_EQ(map()->getDialogCount(), 1) << "the start dialog has closed under it";
    EXPECT_TRUE(Flags()[0] && Flags()[2]) << "the play controller reads them during the level";
    DialogFactory::GetInstance()->CancelGameLayerDialog();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Flags()[i]);

    Open(1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(dialog->getItem(i)->getIsClick()) << i;
        EXPECT_TRUE(dialog->getItem(i)->getPriceSprite()->isVisible()) << i;
    }
    EXPECT_FLOAT_EQ(SavedCoins(), 400) << "paid once, when chosen";
}

class PreLevelNoticeTest : public StartGameDialogTest {
protected:
    GamePreNoticeDialog* Notice() const {
        return static_cast<GamePreNoticeDialog*>(DialogFactory::GetInstance()->getDialog(DialogFactory::kGamePreNotice));
    }
    // The game screen of `level`, up to the moment the notice is shown over it.
    GamePreNoticeDialog* OpenScreen(int level) {
        BaseData::sharedBaseData()->setCurrentLevel(level);
        DialogFactory::GetInstance()->ShowGameLayerDialog(map());
        StepFrames(59);
        EXPECT_FALSE(Shown()) << "the notice waits one second";
        // A board taller than the view has its top row shown first and
        // glides down to where play starts before the notice comes.
        for (int i = 0; i < 120 && !Shown(); ++i) StepFrames(1);
        EXPECT_TRUE(Shown());
        return Notice();
    }
    bool Shown() const {
        GamePreNoticeDialog* n = Notice();
        return n && n->getParent() && n->isVisible();
    }
    bool Started() const { return GameControl::sharedGameControl()->getIsCouldClick() && !Notice()->getParent(); }
};

TEST_F(PreLevelNoticeTest, StatesTheGoalOfTheLevelItself) {
    struct Case {
        int level;
        bool easierTop;
        const char* key;
    };
    for (const Case& c : {Case{1, false, "level_condition_1"}, Case{17, false, "level_condition_2"},
                          Case{1, true, "level_condition_easy_1"}, Case{17, true, "level_condition_2"}}) {
        SCOPED_TRACE(c.key);
        Flags()[3] = c.easierTop;
        GamePreNoticeDialog* notice = OpenScreen(c.level);
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->getParent(), Screen()->getGameLayer());
        EXPECT_EQ(notice->getZOrder(), 500);
        EXPECT_TRUE(notice->getShadowLayer()->isVisible());
        EXPECT_EQ(notice->getTextLabel()->getString(), Text(c.key));
        EXPECT_FALSE(notice->getTextLabel()->getString().empty());
        DialogFactory::GetInstance()->CancelGameLayerDialog();
    }
}

// The words drawn into pictures and fonts (the level title, the ready and go
// signs) come in the game's language: Chinese ones, with English twins.
TEST_F(PreLevelNoticeTest, TheLevelTitleAndTheReadyAndGoSignsAreInTheGamesLanguage) {
    struct Case {
        const char* lang;
        const char* titleFont;
        const char* ready;
        const char* go;
    };
    for (const Case& c : {Case{"zh", "fnt/dialog_title_number.fnt", "game_ready.png", "game_go.png"},
                          Case{"en", "fnt/dialog_title_number_en.fnt", "game_ready_en.png", "game_go_en.png"}}) {
        SCOPED_TRACE(c.lang);
        TearDown();
        DataModel::SetLanguage(c.lang);
        SetUp();
        GamePreNoticeDialog* notice = OpenScreen(1);
        ASSERT_NE(notice, nullptr);
        eng::LabelBMFont* title = GameView::sharedGameView()->getLevelLabel();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getConfiguration(), eng::BMFontConfiguration::getCached(c.titleFont));
        Tap(320, 480);
        StepFrames(12);
        auto* frames = eng::SpriteFrameCache::getInstance();
        ASSERT_NE(notice->getReadySprite(), nullptr);
        EXPECT_TRUE(notice->getReadySprite()->isFrameDisplayed(frames->getSpriteFrameByName(c.ready)));
        StepFrames(60);
        ASSERT_NE(notice->getGoSprite(), nullptr);
        EXPECT_TRUE(notice->getGoSprite()->isFrameDisplayed(frames->getSpriteFrameByName(c.go)));
        DialogFactory::GetInstance()->CancelGameLayerDialog();
    }
    TearDown();
    DataModel::SetLanguage("zh");
    SetUp();
}

// The first level of a chapter that brings a kind of bubble back (and level
// 10, the first timed one, with the first animals) says what it does below the goal.
TEST_F(PreLevelNoticeTest, TheFirstLevelOfAReturningKindRemindsWhatItDoes) {
    for (int level : {10, 21, 31, 41, 51, 61, 102, 22}) {
        SCOPED_TRACE(level);
        GamePreNoticeDialog* notice = OpenScreen(level);
        ASSERT_NE(notice, nullptr);
        const std::string goal = Text(level == kTimedLevel ? "level_condition_2" : "level_condition_1");
        const std::string key = "level_reminder_" + std::to_string(level);
        EXPECT_EQ(notice->getTextLabel()->getString(), level == 22 ? goal : goal + "\n" + Text(key.c_str()));
        DialogFactory::GetInstance()->CancelGameLayerDialog();
    }
}

TEST_F(PreLevelNoticeTest, ATapSkipsToReadyAndTheLevelStarts1Point9SecondsLater) {
    GamePreNoticeDialog* notice = OpenScreen(1);
    // Half a second in, far from the three seconds after which the goal goes by itself, so what
    // follows is the work of the tap.
    StepFrames(30);
    EXPECT_TRUE(notice->getBackground()->isVisible());
    EXPECT_TRUE(notice->getTextLabel()->isVisible());
    PressBack();
    EXPECT_FALSE(Logged("the exit notice")) << "the back key does nothing while the notice is up";
    EXPECT_EQ(notice->getParent(), Screen()->getGameLayer());

    Tap(320, 480);  // down on this frame, up on the next
    EXPECT_EQ(Played("music/shoot_bubble.mp3"), 0) << "the tap is the notice's, not a shot";
    EXPECT_TRUE(notice->getIsWordShown());
    EXPECT_FALSE(notice->getBackground()->isVisible());
    EXPECT_FALSE(notice->getTextLabel()->isVisible());
    // The tap took 2 frames, so this ends at frame 14 after the finger went down.
    StepFrames(12);
    ASSERT_NE(notice->getReadySprite(), nullptr);
    EXPECT_TRUE(notice->getReadySprite()->isVisible());
    EXPECT_EQ(Played("music/readygo.mp3"), 1);
    Tap(320, 480);  // a second tap changes nothing
    EXPECT_EQ(Played("music/readygo.mp3"), 1);
    // Frames since the tap went down: 16. The ready sign is full size from 0.7 s.
    StepFrames(30);
    EXPECT_FLOAT_EQ(notice->getReadySprite()->getScale(), 1);
    Screenshot("ready");
    // Go replaces it at 0.9 s and is full size from 1.4 s to 1.7 s.
    StepFrames(46);
    EXPECT_FALSE(notice->getReadySprite()->isVisible());
    ASSERT_NE(notice->getGoSprite(), nullptr);
    EXPECT_TRUE(notice->getGoSprite()->isVisible());
    EXPECT_FLOAT_EQ(notice->getGoSprite()->getScale(), 1);
    Screenshot("go");
    // The level starts 1.9 s (114 frames) after the tap.
    StepFrames(111 - 94);  // each screenshot drew a frame
    EXPECT_FALSE(Started());
    StepFrames(5);
    EXPECT_TRUE(Started());
    EXPECT_EQ(Screen()->getGameLayer()->getDialogCount(), 0);
    // Still one: neither the second tap nor the change from ready to go may play the sound again.
    EXPECT_EQ(Played("music/readygo.mp3"), 1);
}

TEST_F(PreLevelNoticeTest, WithoutATapTheGoalStaysThreeSeconds) {
    GamePreNoticeDialog* notice = OpenScreen(1);
    StepFrames(30);
    Screenshot("notice_zh");
    // With the 30 frames and the screenshot before it, this comes to 178, just under the 180 of
    // three seconds. The next 6 cross that limit.
    StepFrames(180 - 30 - 3);
    EXPECT_TRUE(notice->getTextLabel()->isVisible());
    StepFrames(6);
    EXPECT_FALSE(notice->getTextLabel()->isVisible()) << "gone at the third second";
    // 184 + 100 = 284 frames, ten short of the 294 that make 4.9 s. The last 16 bring it to 300.
    StepFrames(100);  // 4.7 s since it came
    EXPECT_FALSE(Started());
    StepFrames(16);
    EXPECT_TRUE(Started()) << "4.9 s: three of goal, 1.9 of ready and go";
}

TEST_F(PreLevelNoticeTest, ALevelLeftUnderTheNoticeDoesNotStartAndTheNextOneDoes) {
    OpenScreen(1);
    // The screen is left while the notice is still up, so its pending steps must not start a level
    // that is no longer shown.
    DialogFactory::GetInstance()->CancelGameLayerDialog();
    EXPECT_EQ(Screen()->getParent(), nullptr);
    // OpenScreen also checks that the notice waits its full second again, so one left over from
    // the first screen would fail there.
    GamePreNoticeDialog* notice = OpenScreen(1);
    EXPECT_EQ(Screen()->getGameLayer()->getDialogCount(), 1) << "the old notice is not counted twice";
    RunThroughPreLevelNotice();
    EXPECT_TRUE(Started());
    EXPECT_EQ(notice->getParent(), nullptr);
    EXPECT_EQ(Screen()->getGameLayer()->getDialogCount(), 0) << "so the back key works on the level again";
}

// The start dialog and the notice in both languages, written to /tmp/prelevel_*.png.
class PreLevelScreenshotTest : public StartGameDialogTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        // The language is chosen before the base SetUp runs, so that the game and its dialogs are
        // built with it from the start. The inherited TearDown puts "zh" back.
        DataModel::SetLanguage(GetParam());
        StartGameDialogTest::SetUp();
    }
};

TEST_P(PreLevelScreenshotTest, StartDialogsAndNotice) {
    const std::string lang = GetParam();
    SetCoins(1000);
    StartGameDialog* dialog = Open(1);
    StepFrames(30);
    Screenshot("start_level1_" + lang);
    TapItem(1);
    StepFrames(10);
    Screenshot("start_item_" + lang);
    dialog->CancelNoAnim();
    Open(kTimedLevel);
    StepFrames(30);
    Screenshot("start_timed_" + lang);
    TapNode(dialog->getStartButton());
    StepFrames(20);
    Screenshot("start_heart_" + lang);
    // The map opens the game screen once the heart has landed; its notice
    // comes a second later.
    StepFrames(140);
    auto* notice = static_cast<GamePreNoticeDialog*>(DialogFactory::GetInstance()->getDialog(DialogFactory::kGamePreNotice));
    ASSERT_NE(notice, nullptr);
    ASSERT_NE(notice->getParent(), nullptr);
    Screenshot("notice_timed_" + lang);
    // Level 10 is also the first with time bubbles and animals: its reminder
    // stands below the goal, in at most four lines.
    EXPECT_EQ(notice->getTextLabel()->getString(), Text("level_condition_2") + "\n" + Text("level_reminder_10"));
    EXPECT_LE(notice->getTextLabel()->getLines().size(), 4u);
    // The longest goal.
    DialogFactory::GetInstance()->CancelGameLayerDialog();
    BaseData::sharedBaseData()->setCurrentLevel(1);
    DialogFactory::GetInstance()->ShowGameLayerDialog(map());
    StepFrames(100);
    Screenshot("notice_level1_" + lang);
    EXPECT_LE(notice->getTextLabel()->getLines().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Languages, PreLevelScreenshotTest, ::testing::Values("zh", "en"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return testsupport::CaseName(info.param); });

}  // namespace
