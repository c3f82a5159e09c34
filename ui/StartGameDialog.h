#pragma once
// The dialog between the level map and play: the level number, its pass
// condition, the four start items (101-103 bought with coins on the spot, 104
// with diamonds through the buy dialog) and the start button, which flies a
// life from the lives bar onto itself, spends it and opens the game screen.
#include "data/ConfigRecords.h"
#include "engine/Sprite.h"
#include "engine/Types.h"
#include "ui/TwoLayerDialog.h"

namespace eng {
class LabelBMFont;
class LabelTTF;
class Menu;
}  // namespace eng
class MyMenuItemSprite;
class StartGameDialog;

// One start item: an empty anchor sprite holding its own menu with the slot
// button, the item's picture and its price tag. Chosen items stay chosen.
class StartPropertyItem : public eng::Sprite {
public:
    static constexpr float kNoPropPrice = 100000000;

    static StartPropertyItem* create();
    ~StartPropertyItem() override;

    virtual bool getIsClick() const { return isClick_; }
    virtual void setIsClick(bool v) { isClick_ = v; }
    virtual bool getIsMove() const { return isMove_; }
    virtual void setIsMove(bool v) { isMove_ = v; }
    virtual bool onItemTouchBegan(eng::Touch* touch);
    virtual void onItemTouchEnded(eng::Touch* touch);
    // A touch the system took away: the item's menu lets go of it.
    void onItemTouchCancelled(eng::Touch* touch);

    // Builds the slot for `prop` (may be null: an empty slot that cannot be chosen).
    void InitData(PropertyInfoPtr prop, int index);
    // Not chosen: the price tag back, the chosen badge away.
    void ResetData();
    // Chosen: sets the item's start flag and shows the chosen badge.
    void ShowSelect();
    // The price in coins (diamonds for 104); kNoPropPrice without a prop.
    float GetCoin() const;
    void PropertyClickCallback(eng::Ref* sender);
    void ShowAnim();
    void CancelAnim();

    int getIndex() const { return index_; }
    PropertyInfoPtr getProperty() const { return prop_; }
    MyMenuItemSprite* getButton() const { return button_; }
    eng::Sprite* getSelectSprite() const { return selectSprite_; }
    eng::Sprite* getPriceSprite() const { return priceSprite_; }
    eng::LabelTTF* getPriceLabel() const { return priceLabel_; }

private:
    StartGameDialog* OwnerDialog() const;

    int index_ = 0;
    bool isClick_ = false;
    bool isMove_ = false;
    PropertyInfoPtr prop_;
    // Children of this item; the menu is retained as well because touches
    // reach it by hand, not through the dispatcher.
    eng::Sprite* selectSprite_ = nullptr;
    eng::Sprite* priceSprite_ = nullptr;
    eng::LabelTTF* priceLabel_ = nullptr;
    eng::Menu* menu_ = nullptr;
    bool menuTracking_ = false;
    MyMenuItemSprite* button_ = nullptr;
};

class StartGameDialog : public TwoLayerDialog {
public:
    static constexpr int kItemCount = 4;
    static constexpr int kFirstItemId = 101;
    static constexpr int kLivesPropId = 1;
    static constexpr float kDragLimit = 19;

    static StartGameDialog* create();
    ~StartGameDialog() override;
    bool init() override;
    void InitFiled() override;
    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;
    void keyBackClicked() override;
    void Cancel() override;

    void CreateUI();
    // Shows `level` and prepares the dialog for it.
    void SetLevel(int level);
    void SetCanPlayUI();
    // The start button: with a life, fly it in and enter the level; without,
    // offer to buy lives.
    void UpdateHealth();
    void EnterGame();
    void BtClickCallback(eng::Ref* sender);
    // The diamond start item was bought: mark it chosen.
    void UpdataProperty();
    // The pass condition of the level shown, with the chosen items applied.
    void UpdateCondition();

    int getLevel() const { return level_; }
    bool getIsStarting() const { return starting_; }
    eng::LabelBMFont* getConditionLabel() const { return conditionLabel_; }
    StartPropertyItem* getItem(int i) const { return (i >= 0 && i < kItemCount) ? items_[i] : nullptr; }
    eng::Sprite* getHeart() const { return heart_; }
    MyMenuItemSprite* getStartButton() const { return startButton_; }
    MyMenuItemSprite* getCloseButton() const { return closeButton_; }

private:
    // All children of the content layer.
    eng::LabelBMFont* conditionLabel_ = nullptr;
    StartPropertyItem* items_[kItemCount] = {nullptr, nullptr, nullptr, nullptr};
    eng::Sprite* heart_ = nullptr;
    MyMenuItemSprite* startButton_ = nullptr;
    MyMenuItemSprite* closeButton_ = nullptr;
    bool starting_ = false;
    eng::Vec2 touchStart_;
    int level_ = 0;
};
