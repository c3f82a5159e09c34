// Menus and their layouts; the items live in MenuItem.cpp.
#include "engine/Menu.h"

#include <algorithm>

#include "engine/Director.h"

namespace eng {

// The empty list takes the same path as a filled one, so a menu created bare still gets its
// priority, size and touch setup.
Menu* Menu::create() { return createWithItems({}); }

Menu* Menu::createWithItem(MenuItem* item) { return createWithItems({item}); }

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    // Only a menu whose init succeeded is handed to autorelease; a failed one is deleted here,
    // before any caller has seen it, and null is returned. A caller that wants to keep the menu
    // retains it or adds it to a parent.
    auto* m = new Menu();
    if (m->initWithItems(items)) return static_cast<Menu*>(m->autorelease());
    delete m;
    return nullptr;
}

bool Menu::init() { return initWithItems({}); }

bool Menu::initWithItems(const std::vector<MenuItem*>& items) {
    // The call must stay qualified: a plain init() would land in Menu::init, which calls this
    // method again.
    if (!Layer::init()) return false;
    setTouchPriority(DEFAULT_PRIORITY);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    enabled_ = true;
    const Size win = Director::getInstance()->getWinSize();
    // With the anchor ignored, the corner of the menu sits at its position, the middle of the
    // window. An item at (0, 0) therefore appears at the window centre, which is why the layouts
    // below place items around zero.
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(win);
    setPosition(Vec2(win.width / 2, win.height / 2));
    int z = 0;
    for (MenuItem* item : items) {
        if (!item) break;
        // Rising z-orders follow the list, so where items overlap the later one is drawn on top
        // and is also the one itemForTouch finds first.
        addChild(item, z++);
    }
    selectedItem_ = nullptr;
    state_ = State::Waiting;
    // Tinting or fading the menu now reaches its items. The switch also updates the children added
    // above.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

bool Menu::isShownInTree() const {
    // Drawing stops at a hidden ancestor without changing the flags below it, so the menu's own
    // visible flag can't tell whether it is on screen; the whole parent chain has to be checked.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool Menu::onTouchBegan(Touch* touch) {
    // Refusing unless Waiting keeps a second finger from taking over while the first is tracked.
    if (state_ != State::Waiting || !enabled_ || !isShownInTree()) return false;
    selectedItem_ = itemForTouch(touch);
    if (!selectedItem_) return false;
    state_ = State::TrackingTouch;
    selectedItem_->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (state_ != State::TrackingTouch) return;
    MenuItem* current = itemForTouch(touch);
    // Staying on the same item, or staying off all of them, changes nothing, so selected() isn't
    // repeated on each move.
    if (current == selectedItem_) return;
    if (selectedItem_) selectedItem_->unselected();
    // This may become null when the finger is between items. Tracking goes on, so sliding back
    // onto an item selects it again.
    selectedItem_ = current;
    if (selectedItem_) selectedItem_->selected();
}

void Menu::onTouchEnded(Touch* touch) {
    if (state_ != State::TrackingTouch) return;
    // The state is reset before the callback runs. If the callback takes the menu out of the
    // scene, onExit then finds no touch in progress to undo.
    state_ = State::Waiting;
    if (MenuItem* item = selectedItem_) {
        // The callback may remove the item (or the whole menu): keep it alive.
        RefPtr<MenuItem> keep(item);
        RefPtr<Menu> keepMenu(this);
        // Unselecting comes before activating: a callback that disables the item would otherwise
        // leave a label item enlarged, since its unselected() ignores disabled items.
        item->unselected();
        // The finger may have left the item since the last move event.
        if (itemForTouch(touch) == item) item->activate();
    }
}

void Menu::onTouchCancelled(Touch*) {
    if (state_ != State::TrackingTouch) return;
    // A cancelled touch restores the item's look but doesn't activate it.
    if (selectedItem_) selectedItem_->unselected();
    state_ = State::Waiting;
}

MenuItem* Menu::itemForTouch(Touch* touch) {
    const Vec2 world = touch->getLocation();
    const auto& children = getChildren();
    // Children are sorted in drawing order, so walking backwards tests the topmost item first.
    // Children that aren't menu items are passed over.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // Testing in the item's own space takes its scale and rotation into account: an item 100
        // points wide at scale 1.2 reacts over 120 points.
        Vec2 local = item->convertToNodeSpace(world);
        const Size& s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

void Menu::removeChild(Node* child, bool cleanup) {
    // The pointer holds no reference, and the removal below may free the item, so it is cleared
    // first.
    if (child && child == selectedItem_) selectedItem_ = nullptr;
    Layer::removeChild(child, cleanup);
}

void Menu::onExit() {
    // Leaving the scene in mid-touch drops the touch. If the state stayed at TrackingTouch,
    // onTouchBegan would refuse every touch after the menu is entered again.
    if (state_ == State::TrackingTouch) {
        if (selectedItem_) {
            selectedItem_->unselected();
            selectedItem_ = nullptr;
        }
        state_ = State::Waiting;
    }
    Layer::onExit();
}

// --- layouts ---------------------------------------------------------------------

void Menu::alignItemsVerticallyWithPadding(float padding) {
    const auto& children = getChildren();
    // Starting at minus one padding cancels the extra one the loop adds. Heights 40 and 20 with
    // padding 5 total 65, so y starts at 32.5 and the centres land at 12.5 and -22.5. This counts
    // on items anchored at their centre, as MenuItem sets them up.
    float height = -padding;
    for (Node* c : children) height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height / 2;
    for (Node* c : children) {
        const float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(Vec2(0, y - h / 2));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    const auto& children = getChildren();
    // Same scheme from left to right: widths 30 and 50 with padding 10 total 90, giving centres at
    // -30 and 20.
    float width = -padding;
    for (Node* c : children) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2;
    for (Node* c : children) {
        const float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(Vec2(x + w / 2, 0));
        x += w + padding;
    }
}

void Menu::alignItemsInColumnsWithArray(const std::vector<int>& itemsPerRow) {
    const auto& children = getChildren();
    const Size win = Director::getInstance()->getWinSize();
    // Row heights first, then place row by row from the top.
    std::vector<float> rowHeights;
    // k runs on across the rows through the children in sorted order. Children beyond the sum of
    // the counts keep their position.
    size_t k = 0;
    for (int count : itemsPerRow) {
        float h = 0;
        for (int i = 0; i < count && k < children.size(); ++i, ++k)
            h = std::max(h, children[k]->getContentSize().height * children[k]->getScaleY());
        rowHeights.push_back(h);
    }
    float total = -5;
    for (float h : rowHeights) total += h + 5;
    float y = total / 2;
    k = 0;
    for (size_t r = 0; r < itemsPerRow.size(); ++r) {
        const int count = itemsPerRow[r];
        for (int i = 0; i < count && k < children.size(); ++i, ++k) {
            // The row's items split the window width evenly: in a 480-point window two items sit
            // at -80 and 80, a single one at 0.
            const float x = win.width / float(count + 1) * float(i + 1) - win.width / 2;
            children[k]->setPosition(Vec2(x, y - rowHeights[r] / 2));
        }
        y -= rowHeights[r] + 5;
    }
}

void Menu::alignItemsInRowsWithArray(const std::vector<int>& itemsPerColumn) {
    const auto& children = getChildren();
    const Size win = Director::getInstance()->getWinSize();
    std::vector<float> colWidths;
    size_t k = 0;
    for (int count : itemsPerColumn) {
        float w = 0;
        for (int i = 0; i < count && k < children.size(); ++i, ++k)
            w = std::max(w, children[k]->getContentSize().width * children[k]->getScaleX());
        colWidths.push_back(w);
    }
    // Columns are packed by their widest item with 5 points between them: widths 100 and 60 give
    // centres at -32.5 and 52.5.
    float total = -5;
    for (float w : colWidths) total += w + 5;
    float x = -total / 2;
    k = 0;
    for (size_t c = 0; c < itemsPerColumn.size(); ++c) {
        const int count = itemsPerColumn[c];
        for (int i = 0; i < count && k < children.size(); ++i, ++k) {
            // Items go down the window height in even steps: three in a 320-point window sit at
            // 80, 0 and -80.
            const float y = win.height / 2 - win.height / float(count + 1) * float(i + 1);
            children[k]->setPosition(Vec2(x + colWidths[c] / 2, y));
        }
        x += colWidths[c] + 5;
    }
}

}  // namespace eng
