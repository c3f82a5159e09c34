// A level's life cycle on the real game screen, driven through the touch
// dispatcher and the keys at the unlucky moments: a prop tapped while the
// level is busy, a button over the props bar, the first second of a level, a
// back press during the cat's verdict, and a level left half way, after which
// the next visit starts from nothing left over.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/AnalyticsLog.h"
#include "app/UmengUtil.h"
#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "data/BaseDao.h"
#include "engine/Director.h"
#include "engine/KeyInput.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/GameView.h"
#include "gameplay/LevelLifeCycle.h"
#include "gameplay/OpenLevel.h"
#include "progress/BaseData.h"
#include "tests/play/LevelBot.h"
#include "tests/play/PlayFixture.h"
#include "ui/DialogFactory.h"
#include "ui/ExitGameNoticeDialog.h"
#include "ui/GamePropertySprite.h"
#include "ui/GameResultDialog.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/PropertyItem.h"
#include "ui/PropertyUtil.h"

namespace play {
namespace {

using Phase = LevelLifeCycle::Phase;

constexpr int kRainbow = 5, kBomb = 6, kTelescope = 9, kLongLine = 4;
const eng::Vec2 kCat(170, 230);

class LevelLifeCycleTest : public PlayFixture {
protected:
    // Lessons hand out and use props of their own; these cases are about the moments.
    bool WithLessons() const override { return false; }
    bool WithAnalytics() const override { return true; }
    void TearDown() override {
        // Every move the game made was one the life cycle knows.
        for (const std::string& line : log_)
            if (line.find("level life cycle: no move") != std::string::npos) ADD_FAILURE() << line;
        PlayFixture::TearDown();
    }

    static GameView* View() { return GameView::sharedGameView(); }
    static LevelLifeCycle* Life() { return LevelLifeCycle::shared(); }
    static DialogFactory* Factory() { return DialogFactory::GetInstance(); }
    static int Owned(int id) { return BaseDao::instance()->GetPropertyCount(id, -1); }
    static bool Up(DialogFactory::DialogKind kind) {
        CCBaseDialog* d = Factory()->getDialog(kind);
        return d && d->getParent();
    }

    // Every prop of the bar unlocked for the level, `stock` of each in the save.
    void OpenWithProps(int level, int stock) {
        BaseData* data = BaseData::sharedBaseData();
        data->LoadGamePropertys();
        for (int id = 4; id <= 13; ++id) {
            ASSERT_NE(data->GetPropertyInfo(id), nullptr) << id;
            data->GetPropertyInfo(id)->MinLevel = 1;
            if (stock > 0) BaseDao::instance()->AddProperty(stock, id);
        }
        OpenLevel(level);
        StepFrames(45);  // the bar has slid in
    }
    // The level's screen up, its lesson dropped, nothing run yet.
    void OpenUnplayed(int level) {
        std::string error;
        ASSERT_TRUE(OpenLevelDirectly(level, error)) << error;
        BaseData::sharedBaseData()->getLevelData()->setTeachId(0);
    }
    void TapProp(int id) {
        GamePropertySprite* bar = PropertyUtil::instance()->getPropertySprite();
        const auto& props = bar->getProps();
        auto it = std::find_if(props.begin(), props.end(), [id](const PropertyInfoPtr& p) { return p->ID == id; });
        ASSERT_NE(it, props.end()) << "prop " << id << " is not on the bar";
        PropertyUtil::instance()->ShowPropertyIndex(int(it - props.begin()) / 4 + 1);
        PropertyItem* cell = bar->ItemFor(id);
        ASSERT_NE(cell, nullptr);
        const eng::Vec2 p = cell->convertToWorldSpace(eng::Vec2(0, 0));
        Tap(p.x, p.y);
    }
    void TapNode(eng::Node* node) {
        ASSERT_NE(node, nullptr);
        const eng::Size& s = node->getContentSize();
        const eng::Vec2 p = node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
        Tap(p.x, p.y);
    }
    void FireUp() { Shoot(PointOnRay(-8, 260), PointOnRay(-8, 400)); }
    bool WaitFor(const std::function<bool()>& done, int frames = 900) {
        for (int i = 0; i < frames && !done(); ++i) StepFrames(1);
        return done();
    }
    // Back, then yes on the question, as a player leaving the level does.
    void LeaveByBack() {
        PressBack();
        StepFrames(30);
        auto* question = static_cast<ExitGameNoticeDialog*>(Factory()->getDialog(DialogFactory::kExitGameNotice));
        ASSERT_TRUE(question && question->getParent()) << "back asked nothing";
        TapNode(question->getButton(ExitGameNoticeDialog::kYes));
        StepFrames(2);
        ASSERT_EQ(Screen()->getParent(), nullptr) << "the level was not left";
    }
    std::string Analytics() const {
        UmengUtil::GetInstance()->Flush();
        return testsupport::ReadFile(dataDir() + AnalyticsLog::kFileName);
    }
};

int RunningActions(eng::Node* node) {
    int n = int(node->getNumberOfRunningActions());
    for (eng::Node* c : node->getChildren()) n += RunningActions(c);
    return n;
}

// Bubbles drawn in the bubble batch that are neither on the board nor in the
// cannon nor waiting: what a second loading of the cannon leaves behind.
int StrayBubbles() {
    BaseDataBoard* board = BaseDataBoard::sharedBaseDataBoard();
    eng::SpriteBatchNode* batch = GameView::sharedGameView()->getBubbleBatch();
    if (!batch) return 0;
    int n = 0;
    for (eng::Node* c : batch->getChildren()) {
        auto* b = dynamic_cast<BaseBubble*>(c);
        if (!b || b == board->getCurrentReadyBubble() || b == board->getWaiteBubble()) continue;
        if (board->GetBubble(b->getRow(), b->getCol()) != b) ++n;
    }
    return n;
}

// ---- props at the wrong moment ------------------------------------------------

// A cannon prop or the telescope tapped while the level is busy with
// something else (a shot in the air, the telescope's look, the cat's swap) is
// not used and costs nothing; afterwards the turn comes back whole: the
// cannon bubble at the cannon and in sight, a bubble waiting, every board
// bubble drawn, the cat able to swap.
TEST_F(LevelLifeCycleTest, APropTappedWhileTheLevelIsBusyIsNotUsed) {
    struct Case {
        const char* moment;
        int level, prop;
        std::function<void()> busy;
    };
    const Case cases[] = {
        {"rainbow while a shot flies", 12, kRainbow, [this] { FireUp(); }},
        {"telescope just after a shot", 15, kTelescope, [this] { FireUp(); }},
        {"rainbow during the telescope's look", 15, kRainbow,
         [this] {
             TapProp(kTelescope);
             StepFrames(10);
         }},
        {"bomb during the cat's swap", 12, kBomb, [this] { Tap(kCat.x, kCat.y); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        Relaunch();
        OpenWithProps(c.level, 2);
        ASSERT_TRUE(TurnOpen());
        c.busy();
        const int owned = Owned(c.prop);
        TapProp(c.prop);
        StepFrames(2);
        EXPECT_EQ(Owned(c.prop), owned) << "the prop was used";
        ASSERT_TRUE(WaitFor([this] { return TurnOpen() && !Board()->getIsUsedTelescopeProperty(); }));
        StepFrames(20);

        BaseBubble* cannon = Board()->getCurrentReadyBubble();
        ASSERT_NE(cannon, nullptr);
        const eng::Vec2 page = View()->getGamePageLayer()->getPosition();
        EXPECT_LT((cannon->getPosition() + page).distance(Util::sharedUtil()->GetCCPoint(320, 200)), 1.0f)
            << "the cannon bubble is not at the cannon";
        EXPECT_TRUE(cannon->isVisible() && cannon->getParent());
        ASSERT_NE(Board()->getWaiteBubble(), nullptr) << "the cat's slot is empty";
        EXPECT_TRUE(Board()->getWaiteBubble()->getParent());
        for (const auto& e : Board()->getBubbleDictionary()->entries())
            EXPECT_NE(static_cast<BaseBubble*>(e.value)->getParent(), nullptr) << "a board bubble is not drawn";
        // The cat swaps again.
        Tap(kCat.x, kCat.y);
        EXPECT_NE(Board()->getCurrentReadyBubble(), cannon) << "the cat would not swap";
    }
}

// A tap on the "?" button opens the help and uses nothing (with none left:
// no diamond offer), wherever the button stands against the bar; a tap on
// the bar's first cell uses the prop and opens no help.
TEST_F(LevelLifeCycleTest, ATapOnTheHelpButtonIsTheButtonsAlone) {
    struct Case { int stock; bool onHelp; };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{1, false}}) {
        SCOPED_TRACE("stock " + std::to_string(c.stock) + (c.onHelp ? " on the help button" : " on the first cell"));
        Relaunch();
        OpenWithProps(5, c.stock);
        PropertyUtil::instance()->ShowPropertyIndex(1);
        ASSERT_EQ(PropertyUtil::instance()->getPropertySprite()->getProps().front()->ID, kLongLine);
        eng::Node* help = Screen()->getButtonMenu()->getChildByTag(1);
        ASSERT_NE(help, nullptr);
        const eng::Vec2 at = c.onHelp ? help->convertToWorldSpace(eng::Vec2(help->getContentSize().width / 2,
                                                                               help->getContentSize().height / 2))
                                      : eng::Vec2(90, 50);
        const int owned = Owned(kLongLine);
        Tap(at.x, at.y);
        StepFrames(40);
        EXPECT_EQ(Up(DialogFactory::kPropertyHelp), c.onHelp);
        EXPECT_FALSE(Up(DialogFactory::kBuyProperty)) << "the prop's diamond offer opened";
        EXPECT_EQ(Board()->getIsUsedLineProperty(), !c.onHelp);
        EXPECT_EQ(Owned(kLongLine), c.onHelp ? owned : owned - 1);
    }
}

// The cat swapped on the very frame the turn opens, while the new waiting
// bubble is still hopping over to the cat: the two bubbles change places
// between the cannon and the cat's slot, not the spot the hop had reached.
TEST_F(LevelLifeCycleTest, ASwapAsTheWaitingBubbleArrivesEndsWithBothInTheirPlaces) {
    OpenLevel(16);
    Shoot(PointOnRay(-15, 260), PointOnRay(-15, 420));
    int waited = 0;
    while (TurnOpen() && waited++ < 30) StepFrames(1);
    for (waited = 0; !TurnOpen() && waited < 600; ++waited) StepFrames(1);
    ASSERT_TRUE(TurnOpen());
    Tap(kCat.x, kCat.y);
    StepFrames(60);
    ASSERT_TRUE(TurnOpen()) << "the swap is over";
    Util* u = Util::sharedUtil();
    eng::Layer* page = GameView::sharedGameView()->getGamePageLayer();
    const eng::Vec2 layer = page ? page->getPosition() : eng::Vec2();
    ASSERT_NE(Board()->getWaiteBubble(), nullptr);
    ASSERT_NE(Board()->getCurrentReadyBubble(), nullptr);
    const eng::Vec2 cat = u->GetCCPoint(190, 200) - layer, cannon = u->GetCCPoint(320, 200) - layer;
    EXPECT_NEAR(Board()->getWaiteBubble()->getPositionX(), cat.x, 0.5f);
    EXPECT_NEAR(Board()->getWaiteBubble()->getPositionY(), cat.y, 0.5f);
    EXPECT_NEAR(Board()->getCurrentReadyBubble()->getPositionX(), cannon.x, 0.5f);
    EXPECT_NEAR(Board()->getCurrentReadyBubble()->getPositionY(), cannon.y, 0.5f);
}

// The cat swaps (the swap key) while a finger is aiming: the finger lifts on
// nothing, the swap ends with both bubbles in their places and the turn open.
TEST_F(LevelLifeCycleTest, ASwapWhileAimingFiresNothingWhenTheFingerLifts) {
    OpenLevel(16);
    const int fired = GameView::sharedGameView()->getShotsFired();
    const eng::Vec2 from = PointOnRay(-15, 260), to = PointOnRay(-15, 420);
    backend()->queueEvent({director()->getTotalFrames(), eng::InputEvent::Kind::Down, from, 0});
    StepFrames(2);
    eng::KeyRouter::keyDown(eng::Key::Swap, 0);
    eng::KeyRouter::keyUp(eng::Key::Swap);
    StepFrames(1);
    backend()->queueEvent({director()->getTotalFrames(), eng::InputEvent::Kind::Move, to, 0});
    StepFrames(1);
    backend()->queueEvent({director()->getTotalFrames(), eng::InputEvent::Kind::Up, to, 0});
    StepFrames(60);
    EXPECT_EQ(GameView::sharedGameView()->getShotsFired(), fired) << "a shot flew during the swap";
    ASSERT_TRUE(TurnOpen());
    ASSERT_NE(Board()->getCurrentReadyBubble(), nullptr);
    EXPECT_LT(Board()->getCurrentReadyBubble()->getRow(), 0) << "the cannon holds a bubble not yet fired";
}

// ---- the first second -----------------------------------------------------------

// Nothing is played before the pre-level notice has gone: the cat and a shot
// in the first second, or while a tall board glides into place, do nothing. A
// dialog opened then (pause, or back) holds the notice back and stays
// closable; the notice comes once it is closed and the level starts after it,
// with one bubble loaded and the board where play starts.
TEST_F(LevelLifeCycleTest, TheFirstSecondPlaysNothingAndADialogOpenedThenHoldsTheNoticeBack) {
    struct Case {
        const char* what;
        int level;
        unsigned long at;  // frames after the screen opened
        std::function<void()> act;
        DialogFactory::DialogKind dialog;  // the dialog it opens, or the count of kinds for none
    };
    const auto catAndShot = [this] {
        Tap(kCat.x, kCat.y);
        FireUp();
    };
    const auto pause = [this] { TapNode(Screen()->getButtonMenu()->getChildByTag(0)); };
    // Level 100's board is taller than the view: from 0.6 s to about 1.5 s it
    // glides from its top row down to where play starts.
    const Case cases[] = {
        {"the cat and a shot", 1, 20, catAndShot, DialogFactory::kDialogKindCount},
        {"pause at 0.6 s", 1, 36, pause, DialogFactory::kPause},
        {"back at 0.3 s", 1, 18, [this] { PressBack(); }, DialogFactory::kExitGameNotice},
        {"the cat and a shot as a tall board glides", 100, 60, catAndShot, DialogFactory::kDialogKindCount},
        {"turn, fire and swap keys as a tall board glides", 100, 60,
         [this] {
             for (eng::Key key : {eng::Key::Left, eng::Key::Fire, eng::Key::Swap, eng::Key::Confirm}) {
                 eng::KeyRouter::keyDown(key, 0);
                 eng::KeyRouter::keyUp(key);
                 StepFrames(1);
             }
         },
         DialogFactory::kDialogKindCount},
        {"pause as a tall board glides", 100, 60, pause, DialogFactory::kPause},
        {"back as a tall board glides", 100, 75, [this] { PressBack(); }, DialogFactory::kExitGameNotice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Relaunch();
        OpenUnplayed(c.level);
        StepFrames(c.at);
        const int shots = BaseData::sharedBaseData()->getLevelData()->getShootBubbleCount();
        BaseBubble* loaded = Board()->getCurrentReadyBubble();
        c.act();
        EXPECT_EQ(View()->getShotsFired(), 0);
        EXPECT_EQ(BaseData::sharedBaseData()->getLevelData()->getShootBubbleCount(), shots);
        EXPECT_EQ(Board()->getCurrentReadyBubble(), loaded) << "the cat swapped before the notice";
        if (c.dialog != DialogFactory::kDialogKindCount) {
            StepFrames(240);
            EXPECT_TRUE(Up(c.dialog));
            EXPECT_FALSE(Up(DialogFactory::kGamePreNotice)) << "the notice came under the dialog";
            EXPECT_FALSE(Life()->PlayStarted()) << "the level started under the dialog";
            PressBack();
            StepFrames(30);
            EXPECT_FALSE(Up(c.dialog)) << "the dialog cannot be closed";
        }
        RunThroughPreLevelNotice();
        EXPECT_TRUE(WaitFor([this] { return TurnOpen(); }, 60));
        EXPECT_EQ(StrayBubbles(), 0) << "the cannon was loaded twice";
        const int beyond = std::max(Board()->getCurrentRow() - 10, 0);
        EXPECT_NEAR(Screen()->getGamePageLayer()->getPositionY(), beyond * 50.17f, 0.01f)
            << "play starts off its place";
    }
}

// ---- leaving -----------------------------------------------------------------

// A level left at any moment leaves nothing running (no action on the screen
// or on what it keeps for the next level: the cat, the board layer, the bar),
// reports no lost level it never started, and the next visit (level 10, which
// opens with a scroll) shows its notice once, loads its cannon once and shows
// no result before anything is played.
TEST_F(LevelLifeCycleTest, ALevelLeftAtAnyMomentLeavesNothingForTheNextVisit) {
    struct Case {
        const char* moment;
        int level;
        std::function<void()> reach;
        bool started;  // the level had begun: its loss is reported
    };
    const Case cases[] = {
        {"in the first second", 1, [this] { StepFrames(20); }, false},
        {"during the opening scroll", 10, [this] { StepFrames(15); }, false},
        {"while a shot flies", 1,
         [this] {
             RunThroughPreLevelNotice();
             FireUp();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        Relaunch();
        OpenUnplayed(c.level);
        c.reach();
        GameLayerDialog* screen = Screen();
        LeaveByBack();
        EXPECT_EQ(RunningActions(screen), 0) << "the level goes on after it was left";
        EXPECT_EQ(Life()->phase(), Phase::Left);
        const bool reported = Analytics().find("failLevel") != std::string::npos;
        EXPECT_EQ(reported, c.started);
        StepFrames(60);

        const int dialogsIn = Played("music/dialog_in.mp3");
        OpenUnplayed(10);
        StepFrames(100);  // the notice has come and slid in
        EXPECT_EQ(Played("music/dialog_in.mp3") - dialogsIn, 1) << "the notice came more than once";
        RunThroughPreLevelNotice();
        StepFrames(30);
        EXPECT_EQ(StrayBubbles(), 0) << "the cannon was loaded twice";
        EXPECT_FALSE(Up(DialogFactory::kGameResult)) << "a result before anything was played";
        EXPECT_TRUE(TurnOpen());
    }
}

// Back during the cat's verdict on a won level does nothing: the result comes,
// the win is recorded, and the next level opens clean.
TEST_F(LevelLifeCycleTest, BackDuringTheCatsVerdictWaitsForTheResult) {
    OpenLevel(1);
    BaseData::sharedBaseData()->getLevelData()->setPassType(2);
    Board()->setAllScore(Board()->GetStarScore(3));
    View()->ShowGameResultDialog();
    StepFrames(2);
    PressBack();
    StepFrames(24);  // a question would have slid in
    if (Up(DialogFactory::kExitGameNotice)) {
        auto* question = static_cast<ExitGameNoticeDialog*>(Factory()->getDialog(DialogFactory::kExitGameNotice));
        TapNode(question->getButton(ExitGameNoticeDialog::kYes));
    }
    ASSERT_TRUE(WaitFor([] { return Up(DialogFactory::kGameResult); }, 300)) << "no result after the verdict";
    auto* result = static_cast<GameResultDialog*>(Factory()->getDialog(DialogFactory::kGameResult));
    EXPECT_TRUE(result->getPassed());
    BaseData::sharedBaseData()->LoadUserLevelDatas();
    EXPECT_NE(BaseData::sharedBaseData()->GetUserLevleInfo(1), nullptr) << "the won level was not recorded";

    StepFrames(4 * 60);
    if (CCBaseDialog* flop = Factory()->getDialog(DialogFactory::kFlopReward)) flop->CancelNoAnim();
    TapNode(result->getButton(GameResultDialog::kClose));
    StepFrames(30);
    OpenUnplayed(10);
    for (int i = 0; i < 120; ++i) {
        StepFrames(1);
        ASSERT_FALSE(Up(DialogFactory::kGameResult)) << "a result " << i << " frames into the next level";
    }
}

// The phases one level goes through, as a test reads them after each frame.
TEST_F(LevelLifeCycleTest, OneShotGoesThroughThePhasesInOrder) {
    std::vector<std::string> seen;
    auto note = [&seen] {
        const std::string name = LevelLifeCycle::shared()->phaseName();
        if (seen.empty() || seen.back() != name) seen.push_back(name);
    };
    EXPECT_STREQ(Life()->phaseName(), "left");
    OpenUnplayed(1);
    note();
    for (int i = 0; i < 600 && !TurnOpen(); ++i) {
        StepFrames(1);
        note();
    }
    FireUp();
    note();
    for (int i = 0; i < 600 && !TurnOpen(); ++i) {
        StepFrames(1);
        note();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"opening", "notice", "ready-go", "aiming", "in flight", "resolving",
                                              "aiming"}));
}

}  // namespace
}  // namespace play
