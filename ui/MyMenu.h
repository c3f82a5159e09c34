#pragma once
// A menu layer that works like the engine's menu but does not fire an item once
// the finger has been dragged more than 10 points vertically, so buttons can sit
// on a vertically scrolling map. Horizontal movement never cancels a press.
#include <vector>

#include "engine/KeyInput.h"
#include "engine/Layer.h"

namespace eng {
class MenuItem;
class RefArray;
}  // namespace eng

class MyMenu : public eng::LayerColor, public eng::KeyTarget {
public:
    static constexpr int kTouchPriority = -128;
    static constexpr float kDragLimit = 10.0f;
    enum State { kStateWaiting = 0, kStateTracking = 1 };

    static MyMenu* create();
    // Null-terminated list of items.
    static MyMenu* create(eng::MenuItem* item, ...);
    static MyMenu* createWithItem(eng::MenuItem* item);
    static MyMenu* createWithItems(eng::MenuItem* first, const std::vector<eng::MenuItem*>& rest);
    static MyMenu* createWithArray(eng::RefArray* items);
    ~MyMenu() override;
    bool init() override;
    bool initWithArray(eng::RefArray* items);

    void addChild(eng::Node* child) override;
    void addChild(eng::Node* child, int zOrder) override;
    void addChild(eng::Node* child, int zOrder, int tag) override;
    void removeChild(eng::Node* child, bool cleanup = true) override;
    void onExit() override;

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;
    void registerWithTouchDispatcher() override;
    // A menu is only its items: it draws no fill of its own.
    void draw(eng::Renderer*, const eng::AffineTransform&) override {}
    void setHandlerPriority(int priority);

    void setOpacityModifyRGB(bool) {}
    bool isOpacityModifyRGB() const { return false; }
    virtual bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool on) { enabled_ = on; }

    // The top-most visible, enabled item under the touch, or null.
    eng::MenuItem* itemForTouch(eng::Touch* touch);
    eng::MenuItem* getSelectedItem() const { return selectedItem_; }
    int getState() const { return state_; }
    bool isMoved() const { return moved_; }

    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    // Items per row (columns form) or per column (rows form), in order.
    void alignItemsInColumns(unsigned int count, ...);
    void alignItemsInColumnsWithArray(const std::vector<unsigned int>& counts);
    void alignItemsInRows(unsigned int count, ...);
    void alignItemsInRowsWithArray(const std::vector<unsigned int>& counts);

private:
    bool enabled_ = true;
    eng::Vec2 touchStart_;
    bool moved_ = false;
    int state_ = kStateWaiting;
    eng::MenuItem* selectedItem_ = nullptr;
};
