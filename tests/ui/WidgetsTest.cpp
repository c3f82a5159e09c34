// The loading bar with its thumb and the two actions that drive it, the
// framed two-layer panel, and the dialog factory's one-instance rule.
#include <gtest/gtest.h>

#include "board/Util.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "gameplay/GameLayerDialog.h"
#include "media/DataModel.h"
#include "tests/gameplay/GameArtFixture.h"
#include "ui/BaseLayer.h"
#include "ui/CCMyProgressTimer.h"
#include "ui/DialogFactory.h"
#include "ui/TwoLayerDialog.h"

namespace {

// Loads the bar's sheet and the thumb's animation, then hands out bars that fill from the left so
// that tests can set a percentage or run a progress action and read the result. The panel and
// factory tests further down use the same art fixture. They check how panel points map to the
// screen, what a panel does when there is no leaderboard, and that the factory keeps one game
// screen and moves it between parents. The screen scale in Util and the factory are shared
// objects, so their state matters beyond the object under test.
class ProgressBarTest : public testsupport::GameArtFixture {
protected:
    void SetUp() override {
        GameArtFixture::SetUp();
        DataModel::sharedDataModel()->LoadPlist("game/startLayer.plist");
        eng::AnimationCache::getInstance()->addAnimationsWithFile("game/anim/progress_th_animations.plist");
    }
    // A horizontal bar filling from the left, on screen.
    CCMyProgressTimer* Bar() {
        CCMyProgressTimer* bar = CCMyProgressTimer::create(eng::Sprite::createWithSpriteFrameName("startLayer_progressShow.png"));
        if (!bar) return nullptr;
        bar->setType(CCMyProgressTimer::kTypeBar);
        bar->setMidpoint(eng::Vec2(0, 0));
        // A change rate of (1, 0) lets only the width follow the percentage; the height stays
        // full.
        bar->setBarChangeRate(eng::Vec2(1, 0));
        scene()->addChild(bar);
        return bar;
    }
};

TEST_F(ProgressBarTest, StartsEmptyRadialAndClampsItsPercentage) {
    CCMyProgressTimer* bar = CCMyProgressTimer::create(eng::Sprite::createWithSpriteFrameName("startLayer_progressShow.png"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPercentage(), 0);
    EXPECT_EQ(bar->getType(), eng::ProgressTimer::Type::Radial);
    EXPECT_EQ(bar->getMidpoint(), eng::Vec2(0.5f, 0.5f));
    EXPECT_EQ(bar->getBarChangeRate(), eng::Vec2(1, 1));
    // Values outside 0 to 100 are pulled to the nearer end, not refused.
    bar->setPercentage(150);
    EXPECT_EQ(bar->getPercentage(), 100);
    bar->setPercentage(-5);
    EXPECT_EQ(bar->getPercentage(), 0);
    bar->setType(7);
    EXPECT_EQ(bar->getType(), eng::ProgressTimer::Type::Radial) << "an unknown type changes nothing";
    EXPECT_EQ(CCMyProgressTimer::create(nullptr), nullptr);
}

TEST_F(ProgressBarTest, TheThumbRidesTheFillingEdgeAndKeepsMoving) {
    CCMyProgressTimer* bar = Bar();
    ASSERT_NE(bar, nullptr);
    eng::Sprite* thumb = bar->getThumb();
    ASSERT_NE(thumb, nullptr);
    const eng::Size size = bar->getContentSize();
    ASSERT_GT(size.width, 0);
    struct Case { float percent, x; };
    // The thumb's x is the percentage of the bar's width, so 25 puts it a quarter of the way
    // along. Ending on 0 after 100 shows that it also travels back.
    for (const Case& c : {Case{25, 0.25f}, Case{60, 0.6f}, Case{100, 1}, Case{0, 0}}) {
        bar->setPercentage(c.percent);
        EXPECT_NEAR(thumb->getPositionX(), c.x * size.width, 0.01f) << c.percent;
        EXPECT_FLOAT_EQ(thumb->getPositionY(), size.height / 2) << c.percent;
    }
    EXPECT_EQ(thumb->getNumberOfRunningActions(), 1u) << "the thumb animates for ever";
}

TEST_F(ProgressBarTest, WithoutItsArtTheBarStillFills) {
    // The frame has to go before the bar is made, because the thumb is looked up while the bar is
    // being created.
    eng::SpriteFrameCache::getInstance()->removeSpriteFrameByName("startLayer_progressTh1.png");
    CCMyProgressTimer* bar = Bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getThumb(), nullptr);
    EXPECT_TRUE(Logged("startLayer_progressTh1.png"));
    bar->setPercentage(40);
    EXPECT_FLOAT_EQ(bar->getBarMax().x, 0.4f);
}

TEST_F(ProgressBarTest, ProgressToRunsFromWhereTheBarIsAndAFullBarStartsAgain) {
    CCMyProgressTimer* bar = Bar();
    ASSERT_NE(bar, nullptr);
    struct Case { float from, to, half; };
    // 0.2 s is 12 frames, so six are half way: 20 to 80 gives 50, and 90 to 10 gives 50 going
    // down. A bar already at 100 starts again from 0, so it too reads 50 and not 100.
    for (const Case& c : {Case{20, 80, 50}, Case{100, 100, 50}, Case{90, 10, 50}}) {
        bar->setPercentage(c.from);
        bar->runAction(CCMyProgressTo::create(0.2f, c.to));
        StepFrames(6);
        EXPECT_NEAR(bar->getPercentage(), c.half, 0.5f) << c.from << " -> " << c.to;
        StepFrames(7);
        EXPECT_FLOAT_EQ(bar->getPercentage(), c.to);
    }
}

TEST_F(ProgressBarTest, ProgressFromToAndItsReverse) {
    CCMyProgressTimer* bar = Bar();
    ASSERT_NE(bar, nullptr);
    bar->setPercentage(70);
    eng::RefPtr<CCMyProgressFromTo> forward(CCMyProgressFromTo::create(0.2f, 10, 90));
    // A clone is run so that forward itself stays unused and can still be reversed below.
    bar->runAction(forward->clone());
    StepFrames(1);
    // One of 12 frames adds 80 / 12, giving about 16.7. Starting from the bar's own 70 would give
    // a value above 70.
    EXPECT_NEAR(bar->getPercentage(), 10 + 80.0f / 12, 0.5f) << "starts from its own value, not the bar's";
    StepFrames(12);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 90);
    bar->runAction(forward->reverse());
    // The reverse runs from 90 to 10, and half way between them is 50 again.
    StepFrames(6);
    EXPECT_NEAR(bar->getPercentage(), 50, 0.5f);
    StepFrames(7);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 10);
}

TEST_F(ProgressBarTest, ProgressActionsOnAnotherNodeDoNothing) {
    eng::Sprite* plain = eng::Sprite::create();
    scene()->addChild(plain);
    plain->runAction(CCMyProgressTo::create(0.1f, 50));
    // Eight frames cover the whole 0.1 s action (six frames), so its start, its steps and its end
    // all meet a node that is no progress bar.
    StepFrames(8);
    EXPECT_TRUE(Logged("not a CCMyProgressTimer"));
}

class TwoLayerDialogTest : public testsupport::GameArtFixture {
protected:
    // Adds nothing but create(), so the tests see TwoLayerDialog's own behaviour.
    class Panel : public TwoLayerDialog {
    public:
        static Panel* create() { return eng::CreateWithInit<Panel>(); }
    };
};

TEST_F(TwoLayerDialogTest, PanelPointsAreCentredOnTheScreenAtAnyScale) {
    Panel* panel = Panel::create();
    ASSERT_NE(panel, nullptr);
    // The panel's centre (320, 317) is the screen's centre.
    EXPECT_EQ(panel->GetCCPoint(320, 317), eng::Vec2(320, 480));
    // On a 640 x 960 screen the scale is 1, so the panel's origin lies 317 below the middle: 480 -
    // 317 = 163.
    EXPECT_EQ(panel->GetCCPoint(0, 0), eng::Vec2(0, 480 - 317));
    Util* u = Util::sharedUtil();
    // The same panel is asked again after the screen size changes, so GetCCPoint must read the
    // scale at each call and not keep the one it was built with.
    u->InitData(eng::Size(320, 480));
    const float s = u->getScale();
    EXPECT_EQ(panel->GetCCPoint(320, 317), eng::Vec2(160, 240));
    EXPECT_EQ(panel->GetCCPoint(0, 0), eng::Vec2(160 - 320 * s, 240 - 317 * s));
    // Util is shared by the whole program, so the full size is put back for the tests that follow.
    u->InitData(eng::Size(640, 960));
}

TEST_F(TwoLayerDialogTest, TheTitleWaitsForItsLevelAndTheLeaderboardStaysAway) {
    Panel* panel = Panel::create();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->getTitleLabel(), nullptr);
    EXPECT_EQ(panel->getTitleLabel()->getString(), "");
    EXPECT_EQ(panel->getTitleLabel()->getParent(), panel->getContentLayer());
    EXPECT_EQ(panel->getTitleLabel()->getPosition(), panel->GetCCPoint(320, 600 + 90));
    panel->ShowLearderboard();
    EXPECT_EQ(panel->getLeaderboardLayer(), nullptr) << "the social service cannot be used";
    // A swipe up over a shown panel moves nothing: there is no second layer.
    BaseLayer* map = BaseLayer::create();
    scene()->addChild(map);
    panel->ShowNoAnim(map);
    // The finger moves 300 points upwards, so a panel that followed it would be visibly off (0,
    // 0).
    Drag(320, 300, 320, 600, 6);
    EXPECT_EQ(panel->getContentLayer()->getPosition(), eng::Vec2(0, 0));
    EXPECT_FALSE(panel->isLeaderboardShown());
}

class DialogFactoryTest : public testsupport::GameArtFixture {};

TEST_F(DialogFactoryTest, NothingHappensToADialogNotYetMade) {
    DialogFactory* factory = DialogFactory::GetInstance();
    // The test depends on no game screen existing yet; the last check repeats this one to show
    // that none of the calls in between made it.
    EXPECT_EQ(factory->getGameLayerDialog(), nullptr);
    factory->CancelGameLayerDialog();
    factory->UpdateBox2d();
    factory->SetGameLayerStart();
    factory->CancelPauseGameDialog();
    factory->CancelExitGameNoticeDialog();
    factory->CancelGameResultDialog();
    EXPECT_FALSE(factory->GetGameLayerIsStart());
    EXPECT_EQ(factory->GetGameLayer(), nullptr);
    EXPECT_EQ(factory->getGameLayerDialog(), nullptr) << "asking about a dialog never makes it";
}

TEST_F(DialogFactoryTest, TheGameScreenIsMadeOnceAndMovesBetweenParents) {
    DialogFactory* factory = DialogFactory::GetInstance();
    BaseLayer* first = BaseLayer::create();
    BaseLayer* second = BaseLayer::create();
    scene()->addChild(first);
    scene()->addChild(second);
    factory->ShowGameLayerDialog(first);
    GameLayerDialog* screen = factory->getGameLayerDialog();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getParent(), first);
    EXPECT_EQ(eng::AudioEngine::recorder()->currentMusic(), "music/game.mp3");
    // Shown elsewhere, it is taken off the first parent without closing there.
    factory->ShowGameLayerDialog(second);
    // The second call reuses the same object, so whatever the game screen holds goes with it to
    // the new parent.
    EXPECT_EQ(factory->getGameLayerDialog(), screen);
    EXPECT_EQ(screen->getParent(), second);
    // The first parent's count stays at 1 although the screen has gone, because moving it is not a
    // close. Code that reads the count must allow for that.
    EXPECT_EQ(first->getDialogCount(), 1) << "a plain removal lowers no count";
    EXPECT_EQ(second->getDialogCount(), 1);
    EXPECT_EQ(factory->GetGameLayer(), screen->getGameLayer());
}

}  // namespace
