// The game screen opened over a map for a real level of the packaged
// configuration, with the generated art: its layers, the level starting,
// touches routed through the real dispatcher (aiming, the pause button, the
// cat), the physics step, leaving the level, and a screenshot.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "gameplay/Box2dUtil.h"
#include "gameplay/GameControl.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/GameView.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "tests/gameplay/GameArtFixture.h"
#include "ui/BaseLayer.h"
#include "ui/DialogFactory.h"
#include "ui/ExitGameNoticeDialog.h"
#include "ui/NotificationNames.h"

namespace {

// A layer that takes every touch offered to it and counts them.
class Recorder : public eng::Layer {
public:
    bool onTouchBegan(eng::Touch*) override {
        ++began;
        return true;
    }
    int began = 0;
};

class GameScreenTest : public testsupport::GameArtFixture {
protected:
    void SetUp() override {
        GameArtFixture::SetUp();
        // What the level map loads before any level is played.
        BaseData::sharedBaseData()->LoadUserInfo();
        BaseData::sharedBaseData()->LoadUserLevelDatas();
        BaseData::sharedBaseData()->setCurrentLevel(1);
        map_ = BaseLayer::create();
        scene()->addChild(map_);
    }

    GameLayerDialog* Screen() const { return DialogFactory::GetInstance()->getGameLayerDialog(); }
    BaseDataBoard* Board() const { return BaseDataBoard::sharedBaseDataBoard(); }

    // Opens level 1 and runs until its first shot is loaded and the level has begun.
    void OpenLevel() {
        DialogFactory::GetInstance()->ShowGameLayerDialog(map_);
        StepFrames(2);
        dialogSoundsAtShow_ = Played("music/dialog_in.mp3");
        RunThroughPreLevelNotice();
        ASSERT_NE(Screen(), nullptr);
        ASSERT_TRUE(Screen()->getLevelStarted()) << "the level never started";
        ASSERT_NE(Board()->getCurrentReadyBubble(), nullptr);
        DismissLessons();
    }
    // The design point of a node's centre on the screen.
    static eng::Vec2 CentreOf(eng::Node* node) {
        const eng::Size& s = node->getContentSize();
        return node->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
    }

    BaseLayer* map_ = nullptr;
    // Dialog sounds heard when the screen itself came up (the pre-level notice
    // that follows has its own).
    int dialogSoundsAtShow_ = -1;
};

TEST_F(GameScreenTest, OpensOverTheMapWithItsLayersAndStartsTheLevel) {
    OpenLevel();
    GameLayerDialog* screen = Screen();
    EXPECT_EQ(screen->getParent(), map_);
    EXPECT_EQ(screen->getZOrder(), 1000);
    EXPECT_EQ(map_->getDialogCount(), 1);
    EXPECT_FALSE(screen->getShadowLayer()->isVisible()) << "the game screen does not dim the map";
    EXPECT_EQ(dialogSoundsAtShow_, 0) << "nor does it play the dialog sound";
    ASSERT_NE(screen->getGameLayer(), nullptr);
    EXPECT_EQ(screen->getGamePageLayer()->getParent(), screen->getGameLayer());
    EXPECT_EQ(screen->getGamePageLayer()->getZOrder(), 3);
    EXPECT_EQ(screen->getTopLayer()->getZOrder(), 4);
    EXPECT_EQ(screen->getEffectLayer()->getZOrder(), 5);
    EXPECT_EQ(screen->getButtonMenu()->getZOrder(), 6);
    EXPECT_EQ(screen->getCatMenu()->getZOrder(), 1);
    EXPECT_EQ(GameView::sharedGameView()->getGamePageLayer(), screen->getGamePageLayer());
    EXPECT_TRUE(Board()->getIsPlayingGame());
    // The same screen is used for every level.
    EXPECT_EQ(DialogFactory::GetInstance()->getGameLayerDialog(), screen);
}

TEST_F(GameScreenTest, TouchesAreTakenOnlyWhileTheLevelHasStarted) {
    OpenLevel();
    // The map's own handler sits right under the dialogs.
    auto* mapHandler = eng::CreateWithInit<Recorder>();
    mapHandler->setTouchPriority(-129);
    mapHandler->setTouchEnabled(true);
    scene()->addChild(mapHandler);
    Tap(320, 700);
    EXPECT_EQ(mapHandler->began, 0) << "a running level swallows every touch";
    Screen()->setLevelStarted(false);
    BaseBubble* loaded = Board()->getCurrentReadyBubble();
    Tap(320, 700);
    EXPECT_EQ(mapHandler->began, 1) << "an unstarted screen lets touches through";
    EXPECT_EQ(Board()->getCurrentReadyBubble(), loaded) << "and does not aim or fire";
}

TEST_F(GameScreenTest, ADragAimsTheCannonAndLiftingFires) {
    OpenLevel();
    GameControl* control = GameControl::sharedGameControl();
    ASSERT_TRUE(control->getIsCouldClick());
    // Held: a shot that bursts a group leaves the board.
    eng::RefPtr<BaseBubble> shot(Board()->getCurrentReadyBubble());
    const eng::Vec2 cannon = shot->getPosition();
    const int shotsBefore = BaseData::sharedBaseData()->getLevelData()->getShootBubbleCount();
    Drag(200, 600, 260, 650, 10);
    EXPECT_EQ(Played("music/shoot_bubble.mp3"), 1);
    EXPECT_FALSE(control->getIsCouldClick()) << "the turn is locked while the shot flies";
    EXPECT_EQ(BaseData::sharedBaseData()->getLevelData()->getShootBubbleCount(), shotsBefore - 1);
    EXPECT_NE(Board()->getCurrentReadyBubble(), nullptr);
    StepFrames(240);
    EXPECT_GT(shot->getPosition().distance(cannon), 100) << "the shot left the cannon for the board";
    EXPECT_TRUE(shot->getRow() >= 0 || !shot->getParent()) << "and came to rest there or burst";
    EXPECT_TRUE(control->getIsCouldClick()) << "the next turn is open";
}

// With one shot left the waiting bubble still hops into the cannon and the turn
// opens; the last shot has no successor, and only its own landing decides the level.
TEST_F(GameScreenTest, WithOneShotLeftTheWaitingBubbleStillComesIntoTheCannon) {
    OpenLevel();
    LevelDataPtr level = BaseData::sharedBaseData()->getLevelData();
    level->setShootBubbleCount(2);
    eng::RefPtr<BaseBubble> waiting(Board()->getWaiteBubble());
    ASSERT_TRUE(waiting);
    Drag(200, 600, 260, 650, 10);
    ASSERT_EQ(level->getShootBubbleCount(), 1);
    StepFrames(240);
    EXPECT_EQ(Board()->getCurrentReadyBubble(), waiting.get());
    EXPECT_EQ(waiting->getPosition(), Util::sharedUtil()->GetCCPoint(320, 200) - Screen()->getGamePageLayer()->getPosition());
    EXPECT_TRUE(Board()->getIsPlayingGame()) << "play goes on";
    EXPECT_TRUE(GameControl::sharedGameControl()->getIsCouldClick()) << "the last shot can be aimed";
    ASSERT_NE(Board()->getWaiteBubble(), nullptr);
    EXPECT_EQ(Board()->getWaiteBubble()->getbubbleType(), BubbleType::None) << "and it has no successor";
    EXPECT_FALSE(Logged("the result dialog"));
    Drag(200, 600, 260, 650, 10);
    EXPECT_EQ(level->getShootBubbleCount(), 0);
    EXPECT_EQ(Played("music/shoot_bubble.mp3"), 2);
}

TEST_F(GameScreenTest, AnAimBeyondTheConeFiresNothing) {
    OpenLevel();
    // Low and to the far left of the cannon: about 80 degrees off vertical.
    Tap(20, 250);
    EXPECT_EQ(Played("music/shoot_bubble.mp3"), 0);
    EXPECT_TRUE(GameControl::sharedGameControl()->getIsCouldClick());
}

TEST_F(GameScreenTest, ThePauseButtonIsServedByTheScreenNotByTheAim) {
    OpenLevel();
    eng::Menu* buttons = Screen()->getButtonMenu();
    ASSERT_NE(buttons, nullptr);
    eng::Node* pause = buttons->getChildByTag(0);
    ASSERT_NE(pause, nullptr);
    eng::Vec2 p = CentreOf(pause);
    Tap(p.x, p.y);
    EXPECT_EQ(Played("music/button.mp3"), 1);
    CCBaseDialog* pauseDialog = DialogFactory::GetInstance()->getDialog(DialogFactory::kPause);
    ASSERT_NE(pauseDialog, nullptr) << "the pause dialog was asked for";
    EXPECT_EQ(pauseDialog->getParent(), Screen()->getGameLayer()) << "it opens over the level";
    EXPECT_EQ(Played("music/shoot_bubble.mp3"), 0) << "a button press never fires";
    EXPECT_TRUE(GameControl::sharedGameControl()->getIsCouldClick());
}

TEST_F(GameScreenTest, TheCatSwapsTheBubblesOnTouchDown) {
    OpenLevel();
    eng::MenuItemSprite* cat = GameView::sharedGameView()->getCatMneuItem();
    ASSERT_NE(cat, nullptr);
    BaseBubble* loaded = Board()->getCurrentReadyBubble();
    BaseBubble* waiting = Board()->getWaiteBubble();
    ASSERT_NE(waiting, nullptr);
    eng::Vec2 p = CentreOf(cat);
    Tap(p.x, p.y);
    EXPECT_EQ(Played("music/exchange_bubble.mp3"), 1);
    EXPECT_EQ(Played("music/shoot_bubble.mp3"), 0) << "a touch on the cat never fires";
    StepFrames(60);
    EXPECT_EQ(Board()->getCurrentReadyBubble(), waiting);
    EXPECT_EQ(Board()->getWaiteBubble(), loaded);
}

TEST_F(GameScreenTest, ATouchThatSlidesOffTheCatAimsAndFiresAsUsual) {
    OpenLevel();
    eng::Vec2 p = CentreOf(GameView::sharedGameView()->getCatMneuItem());
    // Slowly enough for the swap to finish before the finger reaches the board.
    Drag(p.x, p.y, 330, 650, 60);
    EXPECT_EQ(Played("music/exchange_bubble.mp3"), 1);
    EXPECT_EQ(Played("music/shoot_bubble.mp3"), 1);
}

TEST_F(GameScreenTest, TheBackKeyAsksToLeaveUnlessADialogIsOpenOnTheLevel) {
    OpenLevel();
    PressBack();
    auto* question = static_cast<ExitGameNoticeDialog*>(DialogFactory::GetInstance()->getDialog(DialogFactory::kExitGameNotice));
    ASSERT_NE(question, nullptr) << "the back key asks";
    EXPECT_EQ(question->getParent(), Screen()->getGameLayer());
    EXPECT_EQ(question->getKind(), ExitGameNoticeDialog::kLeaveLevel);
    EXPECT_TRUE(Screen()->getParent() == map_) << "the screen stays until the player chooses";
    DialogFactory::GetInstance()->CancelExitGameNoticeDialog();
    Screen()->getGameLayer()->ShowDialog();  // something is shown over the level
    PressBack();
    EXPECT_EQ(question->getParent(), nullptr) << "no question while something else is open";
    Screen()->getGameLayer()->CloseDialog();
}

TEST_F(GameScreenTest, ThePhysicsStepRunsUntilTheFallHasSettled) {
    OpenLevel();
    GameLayerDialog* screen = Screen();
    DialogFactory::GetInstance()->UpdateBox2d();
    EXPECT_TRUE(screen->isPhysicsScheduled());
    // Nothing is falling: the first step finds the world settled and stops.
    StepFrames(2);
    EXPECT_FALSE(screen->isPhysicsScheduled());
    EXPECT_TRUE(Board()->getIsPlayingGame()) << "a settled fall during play does not end the level";
}

TEST_F(GameScreenTest, LeavingTheLevelClosesTheScreenAndTellsTheMap) {
    OpenLevel();
    int refreshed = 0;
    eng::NotificationCenter::getInstance()->addObserver(this, notify::kUpdateLevelLayerItem, [&refreshed] { ++refreshed; });
    Board()->StartPropertyFlags[0] = true;
    GameLayerDialog* screen = Screen();
    DialogFactory::GetInstance()->UpdateBox2d();
    DialogFactory::GetInstance()->CancelGameLayerDialog();
    EXPECT_EQ(screen->getParent(), nullptr);
    EXPECT_EQ(map_->getDialogCount(), 0);
    EXPECT_FALSE(screen->getLevelStarted());
    EXPECT_FALSE(screen->isPhysicsScheduled());
    EXPECT_FALSE(Board()->getIsPlayingGame());
    EXPECT_FALSE(Board()->StartPropertyFlags[0]);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(screen->getGamePageLayer()->getChildrenCount(), 0u) << "the board is cleared for the next level";
    EXPECT_EQ(eng::AudioEngine::recorder()->currentMusic(), "music/level.mp3");
    eng::NotificationCenter::getInstance()->removeObserver(this, notify::kUpdateLevelLayerItem);

    // The same screen comes back for the next level.
    DialogFactory::GetInstance()->ShowGameLayerDialog(map_);
    RunThroughPreLevelNotice();
    EXPECT_EQ(Screen(), screen);
    EXPECT_TRUE(screen->getLevelStarted());
    EXPECT_EQ(screen->getGamePageLayer()->getPosition(), eng::Vec2(0, 0));
}

TEST_F(GameScreenTest, AWonLevelIsRecordedWithItsScoreAndStars) {
    OpenLevel();
    BaseData* profile = BaseData::sharedBaseData();
    // Judged on stars alone, as a timed level is.
    profile->getLevelData()->setPassType(2);
    const float second = Board()->GetStarScore(2);
    Board()->setAllScore(second);
    GameView::sharedGameView()->ShowGameResultDialog();
    StepFrames(120);  // the cat's verdict plays first
    EXPECT_EQ(Played("music/success.mp3"), 1);
    UserLevelInfoPtr result = profile->GetUserLevleInfo(1);
    ASSERT_NE(result, nullptr) << "the pass was stored";
    EXPECT_EQ(result->Score, int(second));
    EXPECT_EQ(result->Star, 2);
    EXPECT_EQ(profile->getCurrentLevel(), 2) << "the next level opens";
}

TEST_F(GameScreenTest, ALostLevelStoresNothing) {
    OpenLevel();
    BaseData* profile = BaseData::sharedBaseData();
    profile->getLevelData()->setPassType(2);
    Board()->setAllScore(0);
    Board()->StartPropertyFlags[2] = true;
    GameView::sharedGameView()->ShowGameResultDialog();
    StepFrames(120);
    EXPECT_EQ(Played("music/failure.mp3"), 1);
    EXPECT_EQ(profile->GetUserLevleInfo(1), nullptr);
    EXPECT_EQ(profile->getCurrentLevel(), 1);
    EXPECT_FALSE(Board()->StartPropertyFlags[2]) << "the chosen start items are spent";
}

TEST_F(GameScreenTest, ScreenshotOfLevelOne) {
    OpenLevel();
    StepFrames(30);
    EXPECT_TRUE(director()->saveScreenshot("/tmp/game_screen_level1.png"));
    // The finger held to the upper right: the cannon turned, the dotted line drawn.
    const unsigned long f = director()->getTotalFrames();
    backend()->queueEvent({f, eng::InputEvent::Kind::Down, eng::Vec2(420, 500), 0});
    backend()->queueEvent({f + 1, eng::InputEvent::Kind::Move, eng::Vec2(480, 520), 0});
    StepFrames(20);
    EXPECT_TRUE(GameControl::sharedGameControl()->getAimValid());
    EXPECT_TRUE(director()->saveScreenshot("/tmp/game_screen_level1_aiming.png"));
}

// The screen on windows whose two factors differ: where the board's bubbles
// hang, where the top bar's touches end and the cone the finger aims in, all
// through the real dispatcher with touches scaled to the window.
struct ScreenWindow {
    const char* name;
    int width, height;
    friend void PrintTo(const ScreenWindow& w, std::ostream* os) { *os << w.name; }
};

class GameScreenOnWindow : public GameScreenTest, public ::testing::WithParamInterface<ScreenWindow> {
protected:
    GameScreenOnWindow() {
        windowWidth_ = GetParam().width;
        windowHeight_ = GetParam().height;
    }
    // Finger down at a design point for one frame; whether the aim took it.
    // The finger then slides out of the cone before it lifts, so nothing fires.
    bool DownTakenByTheAim(const eng::Vec2& design) {
        const unsigned long f = director()->getTotalFrames();
        backend()->queueEvent({f, eng::InputEvent::Kind::Down, design, 0});
        StepFrames(1);
        const bool taken = GameControl::sharedGameControl()->getTouchActive();
        valid_ = GameControl::sharedGameControl()->getAimValid();
        backend()->queueEvent({f + 1, eng::InputEvent::Kind::Move, eng::Vec2(2, 205), 0});
        backend()->queueEvent({f + 2, eng::InputEvent::Kind::Up, eng::Vec2(2, 205), 0});
        StepFrames(2);
        return taken;
    }
    bool valid_ = false;
};

TEST_P(GameScreenOnWindow, BoardTopBarAndConeFollowTheWindow) {
    OpenLevel();
    EXPECT_TRUE(director()->saveScreenshot(std::string("/tmp/game_screen_") + GetParam().name + ".png"));
    const float sx = GetParam().width / 640.0f, sy = GetParam().height / 960.0f;
    ASSERT_FLOAT_EQ(Util::sharedUtil()->getScaleX(), sx);
    ASSERT_FLOAT_EQ(Util::sharedUtil()->getScaleY(), sy);
    // Every bubble of the level on its cell: across and down in horizontal
    // units, below a margin of 60 design pixels of height.
    const double k = 0.8657598394923444;
    ASSERT_GT(Board()->getBubbleDictionary()->count(), 0u);
    for (const auto& e : Board()->getBubbleDictionary()->entries()) {
        auto* b = static_cast<BaseBubble*>(e.value);
        const int r = b->getRow(), c = b->getCol();
        EXPECT_NEAR(b->getPosition().x, (58 * c + 29 * (r % 2) + 30) * sx, 1e-2) << r << "," << c;
        EXPECT_NEAR(b->getPosition().y, GetParam().height - 60 * sy - (r * 58 * k + 29) * sx, 1e-2) << r << "," << c;
    }
    // The top bar keeps what lies above 890 design pixels of height.
    EXPECT_FALSE(DownTakenByTheAim(eng::Vec2(320, 892)));
    EXPECT_TRUE(DownTakenByTheAim(eng::Vec2(320, 880)));
    // The cone is 70 degrees either side on the screen itself, from the cannon.
    const eng::Vec2 cannon(320 * sx, 200 * sy);
    struct Case {
        float degrees;
        bool valid;
    };
    for (Case c : {Case{30, true}, Case{69, true}, Case{71, false}, Case{-69, true}, Case{-71, false}}) {
        const float a = eng::DegreesToRadians(c.degrees);
        const eng::Vec2 onScreen = cannon + eng::Vec2(std::sin(a), std::cos(a)) * (250 * sx);
        ASSERT_TRUE(DownTakenByTheAim(eng::Vec2(onScreen.x / sx, onScreen.y / sy))) << c.degrees;
        EXPECT_EQ(valid_, c.valid) << c.degrees << " degrees";
    }
    EXPECT_EQ(Played("music/shoot_bubble.mp3"), 0) << "a finger slid out of the cone fires nothing";
    // A drag inside the cone fires.
    const float a = eng::DegreesToRadians(30);
    const eng::Vec2 aim = cannon + eng::Vec2(std::sin(a), std::cos(a)) * (250 * sx);
    Drag(aim.x / sx - 20, aim.y / sy, aim.x / sx, aim.y / sy, 4);
    EXPECT_EQ(Played("music/shoot_bubble.mp3"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, GameScreenOnWindow,
    ::testing::Values(ScreenWindow{"design_640x960", 640, 960}, ScreenWindow{"phone_720x1280", 720, 1280},
                      ScreenWindow{"phone_1080x1920", 1080, 1920}, ScreenWindow{"small_480x800", 480, 800},
                      ScreenWindow{"wide_1280x1440", 1280, 1440}),
    [](const ::testing::TestParamInfo<ScreenWindow>& info) { return std::string(info.param.name); });

// A level won early: the shots left fly off as bonus bubbles that fall through
// the bumpers into the baskets, then the cat gives its verdict. Screenshots of
// the fall and of the result are kept for review.
TEST_F(GameScreenTest, TheBonusShotsFallIntoTheBasketsBeforeTheResult) {
    OpenLevel();
    BaseData* profile = BaseData::sharedBaseData();
    profile->getLevelData()->setPassType(2);
    Board()->setAllScore(Board()->GetStarScore(3));
    // As after the winning shot: the line went with the shot, the score is on the bar.
    GameView::sharedGameView()->HideLineDot();
    GameView::sharedGameView()->UpdateScore();
    Board()->setIsPlayingGame(false);
    const int shots = profile->getLevelData()->getShootBubbleCount();
    ASSERT_GT(shots, 4);
    GameView::sharedGameView()->GameResultHandle();
    StepFrames(50);
    EXPECT_TRUE(Screen()->isPhysicsScheduled()) << "the bonus bubbles are falling";
    EXPECT_LT(profile->getLevelData()->getShootBubbleCount(), shots);
    EXPECT_TRUE(director()->saveScreenshot("/tmp/game_screen_level1_fall.png"));
    StepFrames(1200);
    EXPECT_EQ(profile->getLevelData()->getShootBubbleCount(), 0);
    EXPECT_FALSE(Screen()->isPhysicsScheduled());
    EXPECT_GT(Board()->getAllScore(), Board()->GetStarScore(3)) << "the baskets paid for the bonus bubbles";
    ASSERT_NE(profile->GetUserLevleInfo(1), nullptr) << "the result was taken and the pass stored";
    EXPECT_EQ(profile->GetUserLevleInfo(1)->Star, 3);
    EXPECT_EQ(Screen()->getScoreLabel()->getString(), std::to_string(std::lround(Board()->getAllScore())));
    EXPECT_TRUE(director()->saveScreenshot("/tmp/game_screen_level1_result.png"));
}

// Levels 3 to 10 each bring a special kind of bubble (ice, fog, stone, curse,
// blast, venom, deduction, time and animals). One after another on the same
// screen: every cell of the map gets its bubble, no picture is missing, the
// score plate starts from 0, and a screenshot of each is kept for review.
TEST_F(GameScreenTest, EachSpecialLevelOpensWithAllItsBubblesDrawn) {
    BaseData* profile = BaseData::sharedBaseData();
    for (int level = 3; level <= 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        log_.clear();
        profile->setCurrentLevel(level);
        OpenLevel();
        StepFrames(30);
        ASSERT_NE(profile->getLevelData(), nullptr);
        EXPECT_EQ(profile->getLevelData()->getLevel(), level);
        size_t cells = 0;
        for (const auto& a : profile->getLevelData()->getBubbleAtArray()) cells += a != nullptr;
        EXPECT_EQ(Board()->getBubbleDictionary()->count(), cells);
        for (const std::string& line : log_) {
            EXPECT_EQ(line.find("not found"), std::string::npos) << line;
            EXPECT_EQ(line.find("missing"), std::string::npos) << line;
        }
        ASSERT_NE(Screen()->getScoreLabel(), nullptr);
        EXPECT_EQ(Screen()->getScoreLabel()->getString(), "0");
        const std::string shot = "/tmp/review_level" + std::to_string(level) + ".png";
        EXPECT_TRUE(director()->saveScreenshot(shot));
        Screen()->ExitDialog();
        StepFrames(2);
        EXPECT_EQ(Screen()->getGamePageLayer()->getChildrenCount(), 0u) << "the board is cleared on leaving";
    }
}

TEST_F(GameScreenTest, TheTopBarShowsTheScoreAsItChanges) {
    OpenLevel();
    eng::LabelBMFont* score = Screen()->getScoreLabel();
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->getParent(), Screen()->getTopLayer());
    EXPECT_EQ(score->getString(), "0");
    GameView::sharedGameView()->UpdateScore(1250);
    StepFrames(1);
    EXPECT_EQ(score->getString(), "1250");
}

}  // namespace
