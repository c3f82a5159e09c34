/*
 * Builds a menu layer as large as the window and turns one touch at a time into a press on a child
 * item. A touch goes through began, moved and ended or cancelled; state_, selectedItem_ and moved_
 * carry the press between those calls, and itemForTouch does the hit test for the first two. An
 * item fires on release, provided the finger has not strayed vertically. The factories all end in
 * initWithArray, and the align functions then place the children around the menu's origin, which
 * sits at the middle of the window.
 */
#include "ui/MyMenu.h"

#include <algorithm>
#include <cstdarg>

#include "engine/Containers.h"
#include "engine/Director.h"
#include "engine/Menu.h"

namespace {
constexpr float kDefaultPadding = 5.0f;

// Null for children that are not menu items; the hit test passes over those.
eng::MenuItem* AsItem(eng::Node* node) { return dynamic_cast<eng::MenuItem*>(node); }
}  // namespace

MyMenu* MyMenu::create() { return createWithArray(nullptr); }

// The list must end with a null pointer, since va_arg has no other way to know where to stop. A
// null first item gives an empty menu.
MyMenu* MyMenu::create(eng::MenuItem* item, ...) {
    eng::RefArray* items = eng::RefArray::create();
    va_list args;
    va_start(args, item);
    for (eng::MenuItem* i = item; i; i = va_arg(args, eng::MenuItem*)) items->addObject(i);
    va_end(args);
    return createWithArray(items);
}

MyMenu* MyMenu::createWithItem(eng::MenuItem* item) { return create(item, nullptr); }

// Follows the rule of the null-terminated form: the first null ends the list, so a null first item
// means rest is not read at all.
MyMenu* MyMenu::createWithItems(eng::MenuItem* first, const std::vector<eng::MenuItem*>& rest) {
    eng::RefArray* items = eng::RefArray::create();
    if (first) {
        items->addObject(first);
        for (eng::MenuItem* i : rest) {
            if (!i) break;
            items->addObject(i);
        }
    }
    return createWithArray(items);
}

// The menu comes back autoreleased: add it to a parent or retain it before the pool drains. A
// failed one has not reached the pool yet, so it is deleted directly.
MyMenu* MyMenu::createWithArray(eng::RefArray* items) {
    auto* menu = new MyMenu();
    if (menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

MyMenu::~MyMenu() = default;

bool MyMenu::init() { return initWithArray(nullptr); }

bool MyMenu::initWithArray(eng::RefArray* items) {
    eng::Size win = eng::Director::getInstance()->getWinSize();
    if (!initWithColor(eng::Color4B(255, 255, 255, 255), win.width, win.height)) return false;
    // White and opaque as a node (colour and opacity cascade to the items,
    // which must show as drawn), while draw() paints no fill.
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    enabled_ = true;
    setContentSize(win);
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // Puts the menu's origin at the window's centre, so an item at (0, 0) appears in the middle.
    // The align functions count on this.
    setPosition(eng::Vec2(win.width / 2, win.height / 2));
    if (items) {
        // Rising z keeps the array's order: later items lie above earlier ones and are hit first.
        int z = 0;
        for (eng::Ref* obj : *items) {
            auto* node = dynamic_cast<eng::Node*>(obj);
            // An entry that is not a node ends the list; what follows it is not added.
            if (!node) break;
            addChild(node, z++);
        }
    }
    selectedItem_ = nullptr;
    state_ = kStateWaiting;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MyMenu::addChild(eng::Node* child) { eng::LayerColor::addChild(child); }
void MyMenu::addChild(eng::Node* child, int zOrder) { eng::LayerColor::addChild(child, zOrder); }
void MyMenu::addChild(eng::Node* child, int zOrder, int tag) { eng::LayerColor::addChild(child, zOrder, tag); }

void MyMenu::removeChild(eng::Node* child, bool cleanup) {
    // The pointer does not keep the item alive, so it is dropped here before a later touch event
    // could use a deleted item.
    if (child && child == selectedItem_) selectedItem_ = nullptr;
    eng::LayerColor::removeChild(child, cleanup);
}

// Leaving the scene in mid-press ends the press without firing. If the state stayed at tracking,
// onTouchBegan would refuse touches after the menu came back.
void MyMenu::onExit() {
    if (state_ == kStateTracking && selectedItem_) {
        selectedItem_->unselected();
        selectedItem_ = nullptr;
    }
    state_ = kStateWaiting;
    eng::LayerColor::onExit();
}

void MyMenu::registerWithTouchDispatcher() {
    eng::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), true);
}

// Before registration the value is just stored, and registerWithTouchDispatcher uses it later; a
// registered menu must also be moved within the dispatcher.
void MyMenu::setHandlerPriority(int priority) {
    setTouchPriority(priority);
    auto* dispatcher = eng::Director::getInstance()->getTouchDispatcher();
    if (dispatcher->isRegistered(this)) dispatcher->setPriority(priority, this);
}

bool MyMenu::onTouchBegan(eng::Touch* touch) {
    moved_ = false;
    touchStart_ = touch->getLocation();
    // Being in the waiting state is required, so a second finger cannot start another press while
    // one is tracked.
    if (state_ != kStateWaiting || !isVisible() || !enabled_) return false;
    // A hidden ancestor hides the menu without changing the menu's own visible flag, so the whole
    // chain is checked.
    for (eng::Node* p = getParent(); p; p = p->getParent()) {
        if (!p->isVisible()) return false;
    }
    eng::MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    selectedItem_ = item;
    state_ = kStateTracking;
    selectedItem_->selected();
    return true;
}

void MyMenu::onTouchMoved(eng::Touch* touch) {
    eng::Vec2 now = touch->getLocation();
    // The flag stays set for the rest of the touch, so dragging back does not revive the press.
    // From y 300, a move to 290 still counts as a tap, while 289 does not.
    if (touchStart_.y - now.y > kDragLimit || now.y - touchStart_.y > kDragLimit) moved_ = true;
    eng::MenuItem* item = itemForTouch(touch);
    // The highlight follows the finger: sliding off an item releases it, and sliding onto another
    // selects that one, so the item under the finger at the last move is the one that can fire.
    if (item != selectedItem_) {
        if (selectedItem_) selectedItem_->unselected();
        selectedItem_ = item;
        if (selectedItem_) selectedItem_->selected();
    }
}

void MyMenu::onTouchEnded(eng::Touch*) {
    if (selectedItem_) {
        // Keep the item alive: its callback may remove it from the menu.
        eng::RefPtr<eng::MenuItem> item(selectedItem_);
        item->unselected();
        if (!moved_) item->activate();
    }
    moved_ = false;
    state_ = kStateWaiting;
}

void MyMenu::onTouchCancelled(eng::Touch*) {
    if (selectedItem_) selectedItem_->unselected();
    state_ = kStateWaiting;
}

eng::MenuItem* MyMenu::itemForTouch(eng::Touch* touch) {
    eng::Vec2 location = touch->getLocation();
    const std::vector<eng::Node*>& children = getChildren();
    // Children are walked from last to first because later ones are drawn on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        eng::Node* child = *it;
        if (!child) return nullptr;
        eng::MenuItem* item = AsItem(child);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // The test is made in the item's own space, so its scale and position are already
        // accounted for and the plain content size serves as the hit area.
        eng::Vec2 local = item->convertToNodeSpace(location);
        eng::Size size = item->getContentSize();
        if (eng::Rect(0, 0, size.width, size.height).containsPoint(local)) return item;
    }
    return nullptr;
}

// ---- Alignment: laid out around the menu's origin as the engine's menu does ----

void MyMenu::alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }

void MyMenu::alignItemsVerticallyWithPadding(float padding) {
    // Starting at minus one padding leaves gaps only between items. Two items 40 high with padding
    // 5 give 85, so the centres land at 22.5 and -22.5.
    float height = -padding;
    for (eng::Node* c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height / 2.0f;
    for (eng::Node* c : getChildren()) {
        float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(eng::Vec2(0, y - h / 2.0f));
        y -= h + padding;
    }
}

void MyMenu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }

void MyMenu::alignItemsHorizontallyWithPadding(float padding) {
    // The same sum as in the vertical form, run from left to right: widths 100 and 60 with padding
    // 5 give 165, and centres at -32.5 and 52.5.
    float width = -padding;
    for (eng::Node* c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2.0f;
    for (eng::Node* c : getChildren()) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(eng::Vec2(x + w / 2.0f, 0));
        x += w + padding;
    }
}

// The counts must end with a 0, which is not itself a row.
void MyMenu::alignItemsInColumns(unsigned int count, ...) {
    std::vector<unsigned int> counts;
    va_list args;
    va_start(args, count);
    for (unsigned int c = count; c; c = va_arg(args, unsigned int)) counts.push_back(c);
    va_end(args);
    alignItemsInColumnsWithArray(counts);
}

void MyMenu::alignItemsInColumnsWithArray(const std::vector<unsigned int>& counts) {
    // Rows from the top; each row's items share the width evenly.
    const auto& children = getChildren();
    // A first pass finds each row's tallest item, because the total height must be known before
    // the top row can be placed. Heights are taken without the items' scale.
    std::vector<float> rowHeights;
    size_t i = 0;
    for (unsigned int n : counts) {
        float h = 0;
        for (unsigned int k = 0; k < n && i < children.size(); ++k, ++i)
            h = std::max(h, children[i]->getContentSize().height);
        rowHeights.push_back(h);
    }
    float total = -kDefaultPadding;
    for (float h : rowHeights) total += h + kDefaultPadding;
    eng::Size win = eng::Director::getInstance()->getWinSize();
    float y = total / 2.0f;
    i = 0;
    for (size_t r = 0; r < counts.size(); ++r) {
        unsigned int n = counts[r];
        // Dividing by n + 1 leaves an equal margin at both ends. With a window 640 wide and three
        // items the step is 160, giving x of -160, 0 and 160 once half the window is subtracted.
        float w = win.width / float(n + 1);
        float x = w;
        // The child index runs on across rows. Children beyond the sum of the counts keep their
        // position, and missing ones leave a row short.
        for (unsigned int k = 0; k < n && i < children.size(); ++k, ++i) {
            children[i]->setPosition(eng::Vec2(x - win.width / 2.0f, y - rowHeights[r] / 2.0f));
            x += w;
        }
        y -= rowHeights[r] + kDefaultPadding;
    }
}

// Ends with a 0 as in the columns form.
void MyMenu::alignItemsInRows(unsigned int count, ...) {
    std::vector<unsigned int> counts;
    va_list args;
    va_start(args, count);
    for (unsigned int c = count; c; c = va_arg(args, unsigned int)) counts.push_back(c);
    va_end(args);
    alignItemsInRowsWithArray(counts);
}

void MyMenu::alignItemsInRowsWithArray(const std::vector<unsigned int>& counts) {
    // Columns from the left; each column's items share the height evenly.
    const auto& children = getChildren();
    std::vector<float> colWidths;
    size_t i = 0;
    for (unsigned int n : counts) {
        float w = 0;
        for (unsigned int k = 0; k < n && i < children.size(); ++k, ++i)
            w = std::max(w, children[i]->getContentSize().width);
        colWidths.push_back(w);
    }
    float total = -kDefaultPadding;
    for (float w : colWidths) total += w + kDefaultPadding;
    eng::Size win = eng::Director::getInstance()->getWinSize();
    // The left edge of the whole block; each column is centred in its own width from here on.
    float x = -total / 2.0f;
    i = 0;
    for (size_t c = 0; c < counts.size(); ++c) {
        unsigned int n = counts[c];
        float h = win.height / float(n + 1);
        // Runs downward from the window's top edge. With a height of 960 and two items the step is
        // 320, so they land at 160 and -160.
        float y = -h;
        for (unsigned int k = 0; k < n && i < children.size(); ++k, ++i) {
            children[i]->setPosition(eng::Vec2(x + colWidths[c] / 2.0f, y + win.height / 2.0f));
            y -= h;
        }
        x += colWidths[c] + kDefaultPadding;
    }
}
