// Menus through the real touch dispatcher: selection while the finger moves,
// activation only on release inside, priority and swallowing, item images, layouts.
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "tests/engine/WidgetFixture.h"

using namespace eng;

namespace {

// A layer that records the touches it is offered.
class ProbeLayer : public Layer {
public:
    // Returns an autoreleased layer, so the caller has to add it to a parent to keep it. Touches
    // are enabled after the priority and swallowing are set, so the layer is not enabled with
    // other values first.
    static ProbeLayer* create(int priority, bool swallows, bool claims) {
        auto* l = new ProbeLayer();
        l->init();
        l->autorelease();
        l->setTouchPriority(priority);
        l->setSwallowsTouches(swallows);
        l->claims_ = claims;
        l->setTouchEnabled(true);
        return l;
    }
    bool onTouchBegan(Touch*) override {
        // Counts every touch offered, whether or not the layer claims it.
        ++began;
        return claims_;
    }
    int began = 0;

private:
    bool claims_ = false;
};

class MenuTest : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        WriteSolidPng("btn.png", 100, 50, SDL_Color{200, 0, 0, 255});
        WriteSolidPng("btn_on.png", 100, 50, SDL_Color{0, 200, 0, 255});
        WriteSolidPng("btn_off.png", 100, 50, SDL_Color{90, 90, 90, 255});
    }
    // A menu with one 100 x 50 button centred on the window (its centre at 320, 480).
    Menu* MenuWithButton(MenuItem** out) {
        // The item stays at the menu's origin, so the button covers x 270 to 370 and y 455 to 505.
        // The touch positions in the tests are chosen against these edges.
        MenuItem* item = MenuItemImage::create("btn.png", "btn_on.png", "btn_off.png",
                                               [this](Ref*) { ++activations_; });
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
        // work only in void functions.
        EXPECT_NE(item, nullptr);
        Menu* menu = Menu::createWithItem(item);
        scene()->addChild(menu);
        *out = item;
        return menu;
    }
    // Down, Move and Up all use touch id 1, so together they act as one finger.
    void Down(float x, float y) { touches()->touchBegan(1, Vec2(x, y)); }
    void Move(float x, float y) { touches()->touchMoved(1, Vec2(x, y)); }
    void Up(float x, float y) { touches()->touchEnded(1, Vec2(x, y)); }
    int activations_ = 0;
};

TEST_F(MenuTest, ActivatesOnlyWhenReleasedInside) {
    struct Case {
        const char* name;
        std::vector<Vec2> path;  // down, moves..., up
        int activations;
    };
    // The button has to be hit on the down: in "start outside" the finger later slides onto it and
    // lifts there, and nothing fires. Leaving the button is not final, though, as coming back
    // before the release still activates it.
    const Case cases[] = {
        {"tap", {{320, 480}, {320, 480}}, 1},
        {"slide within", {{300, 470}, {340, 490}, {345, 495}}, 1},
        {"leave and lift outside", {{320, 480}, {500, 480}, {500, 480}}, 0},
        {"leave and come back", {{320, 480}, {500, 480}, {330, 480}, {330, 480}}, 1},
        {"lift outside without a move", {{320, 480}, {600, 900}}, 0},
        {"start outside", {{100, 100}, {320, 480}, {320, 480}}, 0},
    };
    MenuItem* item = nullptr;
    MenuWithButton(&item);
    StepFrames(1);
    for (const Case& c : cases) {
        // All cases share one menu, so the count starts again for each.
        activations_ = 0;
        Down(c.path.front().x, c.path.front().y);
        // Handles the points strictly between the first and the last; a path of two points makes
        // no moves. Writing i + 1 on the left avoids subtracting from an unsigned size.
        for (size_t i = 1; i + 1 < c.path.size(); ++i) Move(c.path[i].x, c.path[i].y);
        // The release is tested at its own position. In "lift outside without a move" the item is
        // still selected when the finger lifts at (600, 900), and it must not fire.
        Up(c.path.back().x, c.path.back().y);
        EXPECT_EQ(activations_, c.activations) << c.name;
        // Whatever the path, the item ends up unselected, which is also the state the next case
        // starts from.
        EXPECT_FALSE(item->isSelected()) << c.name;
    }
}

TEST_F(MenuTest, SelectionFollowsTheFingerAndImagesFollowTheState) {
    MenuItem* item = nullptr;
    MenuWithButton(&item);
    // The cast holds because MenuWithButton makes the item as a MenuItemImage, which is a kind of
    // MenuItemSprite.
    auto* sprite = static_cast<MenuItemSprite*>(item);
    StepFrames(1);
    EXPECT_TRUE(sprite->getNormalImage()->isVisible());
    Down(320, 480);
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(sprite->getSelectedImage()->isVisible());
    EXPECT_FALSE(sprite->getNormalImage()->isVisible());
    // 700 is far above the button's upper edge at 505.
    Move(320, 700);
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(sprite->getNormalImage()->isVisible());
    Up(320, 700);
    item->setEnabled(false);
    EXPECT_TRUE(sprite->getDisabledImage()->isVisible());
    EXPECT_FALSE(sprite->getNormalImage()->isVisible());
    // A disabled item is not hit: the touch is not claimed and nothing fires.
    Down(320, 480);
    Up(320, 480);
    // Covers both touches of this test: the one released outside and the one on the disabled item.
    EXPECT_EQ(activations_, 0);
}

TEST_F(MenuTest, HiddenOrDisabledMenusLetTouchesThrough) {
    MenuItem* item = nullptr;
    Menu* menu = MenuWithButton(&item);
    // Priority 0 comes after the menu's -128, so this layer is offered a touch only if the menu
    // lets it pass.
    ProbeLayer* below = ProbeLayer::create(0, true, true);
    scene()->addChild(below);
    // The node gets no parent until the last case, so this reference keeps it alive until then.
    RefPtr<Node> holder(Node::create());
    StepFrames(1);
    // Each function hides the menu when called with true and shows it again with false.
    const std::function<void(bool)> hide[] = {
        [&](bool h) { menu->setVisible(!h); },
        [&](bool h) { menu->setEnabled(!h); },
        [&](bool h) {
            // Inside an invisible parent.
            if (h) {
                // While the menu is between parents, this reference keeps it from being destroyed.
                RefPtr<Menu> keep(menu);
                menu->removeFromParentAndCleanup(false);
                scene()->addChild(holder);
                holder->addChild(menu);
                holder->setVisible(false);
            } else {
                // The menu stays inside the holder from now on, so the final tap of the test also
                // reaches it through this extra parent.
                holder->setVisible(true);
            }
        },
    };
    for (const auto& h : hide) {
        below->began = 0;
        h(true);
        Down(320, 480);
        Up(320, 480);
        EXPECT_EQ(below->began, 1);
        // The count is not reset between passes, so it also shows that no earlier pass activated
        // the item.
        EXPECT_EQ(activations_, 0);
        h(false);
    }
    below->began = 0;
    Down(320, 480);
    Up(320, 480);
    EXPECT_EQ(activations_, 1);
    EXPECT_EQ(below->began, 0);  // swallowed by the menu
}

TEST_F(MenuTest, LowerPrioritiesAreAskedFirstAndTheMenuSwallows) {
    MenuItem* item = nullptr;
    MenuWithButton(&item);
    ProbeLayer* dialog = ProbeLayer::create(-130, false, false);
    ProbeLayer* map = ProbeLayer::create(-129, false, true);
    ProbeLayer* behind = ProbeLayer::create(0, false, true);
    // The layers join in the order menu, behind, map, dialog, but must be asked in the order
    // dialog, map, menu, behind. Only the priorities can bring that about.
    for (Layer* l : {static_cast<Layer*>(behind), static_cast<Layer*>(map), static_cast<Layer*>(dialog)})
        scene()->addChild(l);
    StepFrames(1);
    Down(320, 480);
    Up(320, 480);
    // -130 and -129 see it (and do not swallow), the menu at -128 claims and swallows.
    EXPECT_EQ(dialog->began, 1);
    // This layer claims the touch without swallowing it, so the menu still gets its turn.
    EXPECT_EQ(map->began, 1);
    EXPECT_EQ(behind->began, 0);
    EXPECT_EQ(activations_, 1);

    // A swallowing dialog at -130 hides the touch from the menu.
    ProbeLayer* modal = ProbeLayer::create(-130, true, true);
    scene()->addChild(modal);
    StepFrames(1);
    Down(320, 480);
    Up(320, 480);
    EXPECT_EQ(modal->began, 1);
    // Still 1 from the first tap: the second one never reached the menu. The count of the other
    // layer at -130 is left unchecked, since the two share a priority.
    EXPECT_EQ(activations_, 1);
}

TEST_F(MenuTest, TopMostOverlappingItemWins) {
    int first = 0, second = 0;
    MenuItem* a = MenuItemImage::create("btn.png", "", [&](Ref*) { ++first; });
    MenuItem* b = MenuItemImage::create("btn.png", "", [&](Ref*) { ++second; });
    Menu* menu = Menu::create(a, b);
    // Moves b so that it covers x 320 to 420 while a covers 270 to 370. They overlap from 320 to
    // 370, where b is on top because it was added later.
    b->setPosition(Vec2(50, 0));
    scene()->addChild(menu);
    StepFrames(1);
    Down(340, 480);  // inside both
    Up(340, 480);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    Down(280, 480);  // only a
    Up(280, 480);
    EXPECT_EQ(first, 1);
}

TEST_F(MenuTest, AlignItemsVerticallyAndHorizontally) {
    std::vector<MenuItem*> items;
    for (float h : {20.0f, 30.0f, 40.0f}) {
        MenuItem* it = MenuItem::create();
        it->setContentSize(Size(h * 2, h));
        items.push_back(it);
    }
    Menu* menu = Menu::createWithItems(items);
    // The stack runs from 50 down to -50. The first item is centred at 50 - 10 = 40, the second
    // starts at 50 - 20 - 5 = 25 and is centred at 10, and the third starts at -10 and is centred
    // at -30.
    menu->alignItemsVerticallyWithPadding(5);
    // 20 + 30 + 40 + 2 * 5 = 100 high, centred on the menu's origin, first on top.
    EXPECT_EQ(items[0]->getPosition(), Vec2(0, 40));
    EXPECT_EQ(items[1]->getPosition(), Vec2(0, 10));
    EXPECT_EQ(items[2]->getPosition(), Vec2(0, -30));
    // Without an argument the padding is 5. The row starts at -95, so the centres are -95 + 20 =
    // -75, then -50 + 30 = -20, then 15 + 40 = 55. The heights from the vertical layout go back to
    // 0.
    menu->alignItemsHorizontally();
    // 40 + 60 + 80 + 2 * 5 = 190 wide.
    EXPECT_EQ(items[0]->getPosition(), Vec2(-75, 0));
    EXPECT_EQ(items[1]->getPosition(), Vec2(-20, 0));
    EXPECT_EQ(items[2]->getPosition(), Vec2(55, 0));
}

// The callback takes the menu out of the scene while the menu is still handling the release, so
// the menu and its item have to stay alive until that call has returned.
TEST_F(MenuTest, CallbackMayRemoveTheMenu) {
    MenuItem* item = MenuItemImage::create("btn.png", "", [&](Ref* sender) {
        ++activations_;
        static_cast<Node*>(sender)->getParent()->removeFromParent();
    });
    scene()->addChild(Menu::createWithItem(item));
    StepFrames(1);
    Down(320, 480);
    Up(320, 480);
    // One more frame runs after the removal, to show that the engine goes on without the menu.
    StepFrames(1);
    EXPECT_EQ(activations_, 1);
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
}

}  // namespace
