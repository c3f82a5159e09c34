// The dialog framework driven through the real touch and back-key dispatchers:
// stacking and counts, the slide timing, swallowing at -130 ahead of the map
// (-129) and menus (-128), the back key closing only the top dialog, and
// MyMenu's drag rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/Util.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "ui/BaseLayer.h"
#include "ui/CCBaseDialog.h"
#include "ui/MyMenu.h"

namespace {
// Sends touches, back presses and frames to the real director, then reads parents, dialog counts
// and log lines to see what the dialogs did. Each test starts with an on-screen scene holding a
// BaseLayer, and a dialog shown on that layer or on another dialog raises the count of the parent
// it was given. Time moves only when a test calls Frames, so a slide can be read midway, while the
// NoAnim calls take effect at once. The menu tests reuse the same scene with a MyMenu added and
// note which item fired.
constexpr float kFrame = 1.0f / 60.0f;

class TestDialog : public CCBaseDialog {
public:
    static TestDialog* create() { return eng::CreateWithInit<TestDialog>(); }
};

// A handler at a fixed priority that records the touches it was offered.
class Recorder : public eng::Layer {
public:
    static Recorder* create(int priority) {
        auto* r = eng::CreateWithInit<Recorder>();
        r->setTouchPriority(priority);
        r->setTouchEnabled(true);
        return r;
    }
    // Claiming the touch keeps it from handlers with a higher priority number, which is how a test
    // sees who was served first.
    bool onTouchBegan(eng::Touch*) override {
        ++began;
        return true;
    }
    int began = 0;
};

// Both halves are needed: the pause test counts scheduler callbacks, and the slides are followed
// through the action manager.
void Frames(int n) {
    auto* d = eng::Director::getInstance();
    for (int i = 0; i < n; ++i) {
        d->getScheduler()->update(kFrame);
        d->getActionManager()->update(kFrame);
    }
}

void Tap(const eng::Vec2& p) {
    auto* t = eng::Director::getInstance()->getTouchDispatcher();
    t->touchBegan(1, p);
    t->touchEnded(1, p);
}

class DialogFrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::SetLogQuiet(true);
        // The sink captures this fixture, so TearDown has to replace it before log_ is destroyed.
        eng::SetLogSink([this](const std::string& line) { log_.push_back(line); });
        scene_ = eng::Scene::create();
        scene_->retain();
        scene_->onEnter();
        map_ = BaseLayer::create();
        scene_->addChild(map_);
        Util::sharedUtil()->InitData(eng::Size(640, 960));
    }
    void TearDown() override {
        // The scene leaves the screen before its children are removed and its reference is
        // dropped. The sink is cleared after that, so lines logged on the way out still reach a
        // live log_.
        scene_->onExit();
        scene_->removeAllChildrenWithCleanup(true);
        scene_->release();
        eng::SetLogSink({});
        eng::SetLogQuiet(false);
    }
    bool Logged(const std::string& line) const {
        for (const auto& l : log_) if (l.find(line) != std::string::npos) return true;
        return false;
    }
    eng::Scene* scene_ = nullptr;
    BaseLayer* map_ = nullptr;
    std::vector<std::string> log_;
};

TEST_F(DialogFrameworkTest, ShowAttachesAtZ1000Tag1CountsAndSlidesInForPointFourSeconds) {
    // The RefPtr keeps the dialog alive once it has left its parent, so that it can still be asked
    // for its parent at the end.
    eng::RefPtr<TestDialog> dialog(TestDialog::create());
    dialog->Show(map_);
    EXPECT_EQ(dialog->getParent(), map_);
    EXPECT_EQ(dialog->getZOrder(), 1000);
    EXPECT_EQ(dialog->getTag(), 1);
    EXPECT_EQ(map_->getDialogCount(), 1);
    EXPECT_TRUE(Logged("===ShowDialog=======: 1"));
    EXPECT_TRUE(dialog->getShadowLayer()->isVisible());
    float sy = Util::sharedUtil()->getScaleY();
    EXPECT_FLOAT_EQ(dialog->getContentLayer()->getPositionY(), 960 * sy);
    // The slide overshoots: from 960 * sy it reaches -100 * sy after 12 frames (0.2 s) and settles
    // at 0 after 24 (0.4 s).
    Frames(12);
    EXPECT_NEAR(dialog->getContentLayer()->getPositionY(), -100 * sy, 0.5f);
    Frames(12);
    EXPECT_FLOAT_EQ(dialog->getContentLayer()->getPositionY(), 0);

    dialog->Cancel();
    // Closing is quicker than opening: the dialog is still attached after 6 frames (0.1 s) and
    // gone by 13 (about 0.22 s).
    Frames(6);
    EXPECT_EQ(dialog->getParent(), map_) << "still sliding out";
    Frames(7);
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_EQ(map_->getDialogCount(), 0);
    EXPECT_TRUE(Logged("===CloseDialog=======: 0"));
}

TEST_F(DialogFrameworkTest, DialogSwallowsEveryTouchAheadOfMapAndMenus) {
    Recorder* mapHandler = Recorder::create(-129);
    Recorder* menuHandler = Recorder::create(-128);
    scene_->addChild(mapHandler);
    scene_->addChild(menuHandler);
    Tap(eng::Vec2(100, 100));
    EXPECT_EQ(mapHandler->began, 1) << "without a dialog the map is served first";
    EXPECT_EQ(menuHandler->began, 0);

    eng::RefPtr<TestDialog> dialog(TestDialog::create());
    dialog->ShowNoAnim(map_);
    Tap(eng::Vec2(100, 100));
    Tap(eng::Vec2(600, 900));
    EXPECT_EQ(mapHandler->began, 1) << "touches under a dialog are swallowed";
    EXPECT_EQ(menuHandler->began, 0);

    dialog->CancelNoAnim();
    // No frame runs between the close and this tap, so the dialog has to give up its claim on
    // touches within CancelNoAnim itself.
    Tap(eng::Vec2(100, 100));
    EXPECT_EQ(mapHandler->began, 2);
}

TEST_F(DialogFrameworkTest, BackKeyClosesOnlyTheTopDialog) {
    eng::RefPtr<TestDialog> lower(TestDialog::create());
    eng::RefPtr<TestDialog> upper(TestDialog::create());
    lower->ShowNoAnim(map_);
    // The upper dialog's parent is the lower one, so it is counted there and not on the map.
    upper->ShowNoAnim(lower.get());
    EXPECT_EQ(lower->getDialogCount(), 1);
    auto* keys = eng::Director::getInstance()->getKeypadDispatcher();
    keys->dispatchBackClicked();
    // 15 frames (0.25 s) outlast the slide out. The second press then finds the lower dialog on
    // top.
    Frames(15);
    EXPECT_EQ(upper->getParent(), nullptr);
    EXPECT_NE(lower->getParent(), nullptr);
    EXPECT_EQ(lower->getDialogCount(), 0);
    keys->dispatchBackClicked();
    Frames(15);
    EXPECT_EQ(lower->getParent(), nullptr);
    EXPECT_EQ(map_->getDialogCount(), 0);
}

TEST_F(DialogFrameworkTest, ShowPauseStopsParentUpdatesUntilClosed) {
    int ticks = 0;
    map_->schedule([&](float) { ++ticks; }, "tick", 0);
    eng::RefPtr<TestDialog> dialog(TestDialog::create());
    dialog->ShowPasue(map_);
    Frames(10);
    EXPECT_EQ(ticks, 0);
    dialog->CancelNoAnim();
    // Updates missed while paused are not made up: three frames give exactly three ticks.
    Frames(3);
    EXPECT_EQ(ticks, 3);
}

TEST_F(DialogFrameworkTest, RemoveDetachesWithoutCountingAndNullParentAttachesNowhere) {
    eng::RefPtr<TestDialog> dialog(TestDialog::create());
    dialog->ShowNoAnim(map_);
    dialog->Remove();
    EXPECT_EQ(dialog->getParent(), nullptr);
    // Remove leaves the parent's count as it was, so the 1 from ShowNoAnim stays, and closing a
    // detached dialog later does not lower it either.
    EXPECT_EQ(map_->getDialogCount(), 1);
    dialog->Show(nullptr);
    EXPECT_EQ(dialog->getParent(), nullptr);
    dialog->CancelNoAnim();  // detached: nothing to close
    EXPECT_EQ(map_->getDialogCount(), 1);
}

// ---- MyMenu ----

class MyMenuTest : public DialogFrameworkTest {
protected:
    void SetUp() override {
        // The base SetUp has to come first, because it makes the scene that the menu is added to.
        DialogFrameworkTest::SetUp();
        menu_ = MyMenu::create();
        scene_->addChild(menu_);
        item_ = AddItem(eng::Vec2(100, 100));
    }
    eng::MenuItem* AddItem(const eng::Vec2& centre) {
        eng::Sprite* normal = eng::Sprite::create();
        normal->setContentSize(eng::Size(80, 80));
        // The item's centre is captured by value and serves as its name in fired_, so a test can
        // tell which of several items was pressed.
        auto* item = eng::MenuItemSprite::create(normal, nullptr, nullptr, [this, centre](eng::Ref*) {
            fired_.push_back(centre);
        });
        // Placed in the menu's own space, which is the window (origin at its corner).
        item->setPosition(menu_->convertToNodeSpace(centre));
        menu_->addChild(item);
        return item;
    }
    void Drag(const eng::Vec2& from, const eng::Vec2& to) {
        auto* t = eng::Director::getInstance()->getTouchDispatcher();
        t->touchBegan(1, from);
        t->touchMoved(1, to);
        t->touchEnded(1, to);
    }
    MyMenu* menu_ = nullptr;
    eng::MenuItem* item_ = nullptr;
    std::vector<eng::Vec2> fired_;
};

TEST_F(MyMenuTest, VerticalDragOverTenPointsCancelsThePress) {
    struct Case { eng::Vec2 to; bool fires; };
    // The 80 x 80 item reaches from 60 to 140 on both axes, so every drag ends inside it and only
    // the drag rule can cancel. A move of 11 up or down cancels, exactly 10 does not, and 30
    // sideways still fires.
    const Case cases[] = {
        {{100, 111}, false}, {{100, 89}, false}, {{100, 110}, true}, {{100, 90}, true}, {{130, 100}, true},
    };
    for (const Case& c : cases) {
        fired_.clear();
        Drag(eng::Vec2(100, 100), c.to);
        EXPECT_EQ(fired_.size(), c.fires ? 1u : 0u) << c.to.x << "," << c.to.y;
        // The menu must be back at rest after a cancelled press as well as a fired one, or the
        // next case would start from a stale state.
        EXPECT_EQ(menu_->getState(), MyMenu::kStateWaiting);
        EXPECT_FALSE(item_->isSelected());
    }
}

TEST_F(MyMenuTest, HiddenDisabledOrHiddenParentMenuLetsTouchesThrough) {
    Recorder* below = Recorder::create(0);
    scene_->addChild(below);
    menu_->setEnabled(false);
    Tap(eng::Vec2(100, 100));
    EXPECT_EQ(below->began, 1);
    menu_->setEnabled(true);
    menu_->setVisible(false);
    Tap(eng::Vec2(100, 100));
    EXPECT_EQ(below->began, 2);
    menu_->setVisible(true);
    Tap(eng::Vec2(100, 100));
    EXPECT_EQ(below->began, 2) << "a working menu claims the touch";
    // fired_ is not cleared in this test, so a count of 1 also shows that the taps on the disabled
    // and the hidden menu fired nothing.
    EXPECT_EQ(fired_.size(), 1u);
}

TEST_F(MyMenuTest, TheItemAddedLastWinsAnOverlap) {
    AddItem(eng::Vec2(120, 100));
    fired_.clear();
    // x = 110 lies in both items: the first covers 60 to 140, the second 80 to 160.
    Tap(eng::Vec2(110, 100));
    ASSERT_EQ(fired_.size(), 1u);
    EXPECT_EQ(fired_[0], eng::Vec2(120, 100));
}
}  // namespace
