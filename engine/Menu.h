#pragma once
// Menus: a full-window layer that tracks one touch over its items (buttons).
// The item under the finger when it goes down is selected; moving off it
// unselects it, moving onto another item selects that one; lifting the finger
// over a selected item activates it. Touch handling is virtual so that a menu
// can add its own rules (e.g. no activation after a vertical drag).
#include <functional>
#include <string>
#include <vector>

#include "engine/KeyInput.h"
#include "engine/Layer.h"

namespace eng {

class MenuItem;
class SpriteFrame;

using MenuCallback = std::function<void(Ref* sender)>;

class MenuItem : public Node {
public:
    static MenuItem* create(const MenuCallback& callback = nullptr);
    bool initWithCallback(const MenuCallback& callback);

    // Calls the callback with this item as sender, when enabled.
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    void setCallback(const MenuCallback& cb) { callback_ = cb; }
    // The item's rectangle in its parent's coordinates.
    Rect rect() const;
    // The button a player most likely wants (the current level, the start
    // button): the keyboard's focus starts on it, and Enter presses it
    // before any arrow was pressed.
    void setFocusPreferred(bool on) { focusPreferred_ = on; }
    bool isFocusPreferred() const { return focusPreferred_; }

protected:
    MenuCallback callback_;
    bool enabled_ = true;
    bool selected_ = false;
    bool focusPreferred_ = false;
};

// An item shown by one of three images (children): normal, selected (when
// given) and disabled (when given). Its size is the normal image's.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr,
                                  const MenuCallback& callback = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, const MenuCallback& callback);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;

protected:
    void updateImagesVisibility();
    void replaceImage(Node*& slot, Node* image, int tag);
    Node* normal_ = nullptr;
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

// A sprite item made from image files, or from sprite-frame names.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile = "", const MenuCallback& callback = nullptr);
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const MenuCallback& callback);
    static MenuItemImage* createWithFrameNames(const std::string& normalFrame, const std::string& selectedFrame,
                                               const std::string& disabledFrame = "",
                                               const MenuCallback& callback = nullptr);
};

// An item showing a label (any node); it grows a little while selected and
// greys out when disabled.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label, const MenuCallback& callback = nullptr);
    bool initWithLabel(Node* label, const MenuCallback& callback);
    Node* getLabel() const { return label_; }
    void setLabel(Node* label);
    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;
    void setDisabledColor(const Color3B& c) { disabledColor_ = c; }

protected:
    Node* label_ = nullptr;
    float originalScale_ = 1;
    Color3B colorBackup_;
    Color3B disabledColor_{126, 126, 126};
};

// A menu is a KeyTarget: the arrow keys move the focus ring over its buttons.
class Menu : public Layer, public KeyTarget {
public:
    static constexpr int DEFAULT_PRIORITY = -128;
    enum class State { Waiting, TrackingTouch };

    static Menu* create();
    static Menu* createWithItem(MenuItem* item);
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    template <class... I> static Menu* create(MenuItem* first, I*... rest) {
        return createWithItems(std::vector<MenuItem*>{first, rest...});
    }
    bool init() override;
    // Full-window, centred, priority -128, swallowing; items become children
    // with z-orders 0, 1, 2... (stopping at the first null).
    virtual bool initWithItems(const std::vector<MenuItem*>& items);

    // Changes the priority of the registered handler.
    void setHandlerPriority(int priority) { setTouchPriority(priority); }
    virtual void setEnabled(bool on) { enabled_ = on; }
    virtual bool isEnabled() const { return enabled_; }
    State getState() const { return state_; }
    MenuItem* getSelectedItem() const { return selectedItem_; }

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    // The enabled, visible item under the touch, last added first; null if none.
    virtual MenuItem* itemForTouch(Touch* touch);

    void removeChild(Node* child, bool cleanup = true) override;
    void onExit() override;

    // Layouts: items centred on the menu's origin, `padding` points apart.
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
    void alignItemsHorizontallyWithPadding(float padding);
    // Rows of the given item counts (top to bottom) / columns of the given counts (left to right).
    void alignItemsInColumnsWithArray(const std::vector<int>& itemsPerRow);
    void alignItemsInRowsWithArray(const std::vector<int>& itemsPerColumn);

protected:
    // True when this node and all its ancestors are visible.
    bool isShownInTree() const;
    bool enabled_ = true;
    State state_ = State::Waiting;
    MenuItem* selectedItem_ = nullptr;  // a child, not retained separately
};

}  // namespace eng
