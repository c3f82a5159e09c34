// Launch, going to the background and coming back, on the headless backend.
#include <gtest/gtest.h>

#include <sstream>

#include "app/AppDelegate.h"
#include "app/KTPlayUtil.h"
#include "app/UmengUtil.h"
#include "engine/Action.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Scheduler.h"
#include "engine/Texture2D.h"
#include "engine/Touch.h"
#include "engine/headless/HeadlessBackend.h"
#include "tests/data/SaveFixture.h"
#include "ui/LevelLayer.h"
#include "ui/LoginRewardDialog.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/StartLayerDialog.h"

namespace {

// Launches the real delegate on a headless window, with a recorder in place of the audio output
// and the save directory of SaveTest. The attach callback notes what is already set up at that
// moment, so the tests can check the launch order.
class AppLaunch : public savetest::SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        ResetApp();
        // The engine owns the recorder; rec only points to it and must not be used after the audio
        // engine is reset in TearDown.
        eng::AudioEngine::setBackend(std::make_unique<eng::RecordingAudio>());
        rec = eng::AudioEngine::recorder();
    }
    void TearDown() override {
        ResetApp();
        eng::AudioEngine::reset();
        SaveTest::TearDown();
    }
    // These objects and the unscramble flag live for the whole process, so they are reset before
    // and after each test; otherwise a launch could find them already set by the test before.
    static void ResetApp() {
        UmengUtil::ResetForTest();
        KTPlayUtil::ResetForTest();
        eng::Director::resetInstance();
        eng::TextureCache::resetInstance();
        eng::TextureCache::setImageUnscramble(false);
    }
    AppDelegate MakeApp() {
        // The callback runs inside applicationDidFinishLaunching and writes to the fixture's
        // members, which outlive the app each test keeps as a local.
        return AppDelegate([this](eng::Director* director) {
            unscrambleAtAttach = eng::TextureCache::isImageUnscramble();
            // The reporter is null until analytics has been started, so this tells whether that
            // happened before the window was attached.
            analyticsAtAttach = UmengUtil::GetInstance()->getReporter() != nullptr;
            std::string error;
            director->setBackend(eng::HeadlessBackend::create(640, 960, "", error));
            ++attached;
        });
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::Director::getInstance()->drawScene(1.0f / 60);
    }
    std::vector<std::string> LoggedEvents() {
        std::istringstream in(testsupport::ReadFile(dir.file("analytics.log")));
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            // The event name lies between the first and second tab: "1700000000123\tstart\tKelvo"
            // gives "start".
            size_t a = line.find('\t'), b = line.find('\t', a + 1);
            out.push_back(line.substr(a + 1, b - a - 1));
        }
        return out;
    }

    eng::RecordingAudio* rec = nullptr;
    int attached = 0;
    bool unscrambleAtAttach = false;
    // Starts as true, the opposite of what the test expects, so a callback that never ran cannot
    // pass for a correct launch order.
    bool analyticsAtAttach = true;
};

TEST_F(AppLaunch, BuildsTheOneSceneWithTheLevelMapInLaunchOrder) {
    AppDelegate app = MakeApp();
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    eng::Director* director = eng::Director::getInstance();
    EXPECT_EQ(attached, 1);
    EXPECT_TRUE(unscrambleAtAttach) << "images are unscrambled from the first one on";
    EXPECT_FALSE(analyticsAtAttach) << "analytics starts last";
    EXPECT_TRUE(eng::TextureCache::isImageUnscramble());
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_EQ(director->getAnimationInterval(), 0.016666666666666666);

    // The scene is looked up after one frame, once the director has had the chance to make it the
    // running one.
    Frames(1);
    eng::Scene* scene = director->getRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildrenCount(), 1u);
    auto* map = dynamic_cast<LevelLayer*>(scene->getChildren()[0]);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getZOrder(), 0);
    EXPECT_EQ(map->getTag(), eng::Node::INVALID_TAG);
    ASSERT_NE(map->getLogo(), nullptr) << "the start logo shows from the first frame";
    // Entering the scene opened the start screen over the map.
    auto* start = dynamic_cast<StartLayerDialog*>(map->getChildByTag(CCBaseDialog::kDialogTag));
    ASSERT_NE(start, nullptr);
    Frames(2);
    EXPECT_EQ(rec->musicState(), "playing") << "the desktop host's music switch is on";
    EXPECT_EQ(rec->currentMusic(), "music/level.mp3");

    ASSERT_NE(UmengUtil::GetInstance()->getReporter(), nullptr);
    EXPECT_EQ(UmengUtil::GetInstance()->getReporter()->getAppKey(), BUBBLES_UMENG_APPKEY);
    EXPECT_EQ(LoggedEvents(), std::vector<std::string>{"start"}) << "written by the per-frame main loop";
    EXPECT_FALSE(KTPlayUtil::GetInstance()->IsCanUseKTPlay());

    // While the start screen is up it takes every touch: the map under it does not react.
    director->getTouchDispatcher()->touchBegan(0, eng::Vec2(320, 480));
    // Red still at 255 means the logo was not tinted by the touch, which is checked while the
    // finger is still down.
    EXPECT_EQ(map->getLogo()->getColor().r, 255);
    director->getTouchDispatcher()->touchEnded(0, eng::Vec2(320, 480));

    // Loading ends with the start button; pressing it reveals the map built meanwhile.
    for (int i = 0; i < 200 && !start->isLoadingFinished(); ++i) Frames(1);
    // The wait above gives up after 200 frames, so loading that never ends fails here instead of
    // hanging the test.
    ASSERT_TRUE(start->isLoadingFinished());
    ASSERT_NE(map->getTiledMap(), nullptr) << "the world map loads (unscrambled)";
    EXPECT_EQ(map->getLevelItemCount(), 120);
    Frames(30);
    ASSERT_NE(start->getStartButton(), nullptr);
    // Drops the sounds of the launch, so the list at the end holds just those caused by the press.
    rec->clear();
    eng::Vec2 at = start->getStartButton()->getPosition();
    // Down and up at the same point make a tap. No frame runs afterwards, so the checks below see
    // what the touch handler did at once.
    director->getTouchDispatcher()->touchBegan(0, at);
    director->getTouchDispatcher()->touchEnded(0, at);
    EXPECT_EQ(map->getLogo(), nullptr);
    // The start screen is gone; on the first day the daily reward comes up in its place.
    int startScreens = 0, rewards = 0;
    // Counts by type, since looking up the dialog tag returns one child and would miss a second
    // dialog.
    for (eng::Node* child : map->getChildren()) {
        startScreens += dynamic_cast<StartLayerDialog*>(child) != nullptr;
        rewards += dynamic_cast<LoginRewardDialog*>(child) != nullptr;
    }
    EXPECT_EQ(startScreens, 0);
    EXPECT_EQ(rewards, 1);
    EXPECT_NE(dynamic_cast<LoginRewardDialog*>(map->getChildByTag(CCBaseDialog::kDialogTag)), nullptr);
    EXPECT_EQ(rec->playedEffects(), (std::vector<std::string>{"music/button.mp3", "music/dialog_in.mp3"}));
}

TEST_F(AppLaunch, BackgroundFreezesEverythingAndForegroundGoesOnWhereItStood) {
    AppDelegate app = MakeApp();
    app.applicationDidFinishLaunching();
    eng::Director* director = eng::Director::getInstance();
    Frames(1);
    eng::Node* mover = eng::Node::create();
    director->getRunningScene()->addChild(mover);
    // The move covers 60 units in a second, one unit per frame, so 30 frames should bring it to
    // about 30. The tolerance of 1.5 allows for one frame more or less.
    mover->runAction(eng::MoveBy::create(1.0f, eng::Vec2(60, 0)));
    int ticks = 0;
    mover->schedule([&](float) { ++ticks; }, "tick");
    Frames(30);
    const float x = mover->getPositionX();
    const int ticksBefore = ticks;
    EXPECT_NEAR(x, 30, 1.5);

    app.applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    EXPECT_TRUE(director->isPaused());
    EXPECT_EQ(rec->musicState(), "paused");
    // Frames are still asked for here, so it is the paused director that must hold back both
    // actions and scheduled callbacks.
    Frames(30);
    EXPECT_EQ(mover->getPositionX(), x) << "nothing moves in the background";
    EXPECT_EQ(ticks, ticksBefore);

    app.applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    EXPECT_FALSE(director->isPaused());
    EXPECT_EQ(rec->musicState(), "playing");
    // These 30 frames are the second half of the move. Had the time away been counted, or the move
    // restarted, the position or the comparison above would be off.
    Frames(30);
    EXPECT_NEAR(mover->getPositionX(), 60, 1.5) << "the move finished from where it stood";
    EXPECT_EQ(LoggedEvents(), (std::vector<std::string>{"start", "background", "foreground"}));
}

TEST_F(AppLaunch, TheBackendsBackgroundEventsReachTheDelegate) {
    AppDelegate app = MakeApp();
    eng::Director* director = eng::Director::getInstance();
    // Passes the window's events on to the delegate, as a host program would. The handlers refer
    // to app, so it has to stay alive while the loop runs.
    director->setLifecycleHandlers([&] { app.applicationDidEnterBackground(); },
                                   [&] { app.applicationWillEnterForeground(); });
    app.applicationDidFinishLaunching();
    // The cast is valid because the attach callback of MakeApp installed a HeadlessBackend, and
    // only after launching is there one to fetch.
    auto* headless = static_cast<eng::HeadlessBackend*>(director->getBackend());
    headless->queueEvent({2, eng::InputEvent::Kind::Background, {}, 0});
    headless->queueEvent({5, eng::InputEvent::Kind::Foreground, {}, 0});
    // The first four frames reach the background event queued for frame 2 but not the foreground
    // event queued for frame 5; the next four do. This also shows that events are still read while
    // the director is paused.
    director->mainLoop(4);
    EXPECT_TRUE(director->isPaused());
    director->mainLoop(4);
    EXPECT_FALSE(director->isPaused());
    // Writes what is still queued, so the check does not depend on which frame ran the reporter's
    // loop last.
    UmengUtil::GetInstance()->Flush();
    EXPECT_EQ(LoggedEvents(), (std::vector<std::string>{"start", "background", "foreground"}));
}

}  // namespace
