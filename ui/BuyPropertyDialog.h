#pragma once
// The diamond offer: one item (a life, lifting a curse, a prop, the diamond
// start item) or the opening of the next group of levels, with its price, a
// buy button that refuses when the diamonds are short, and a close button.
// Made once and refilled for every offer.
#include "engine/Types.h"
#include "ui/BuyPropertyBaseDialog.h"

namespace eng {
class LabelBMFont;
class Sprite;
}  // namespace eng
class MyMenuItemSprite;
class NumberSprite;

class BuyPropertyDialog : public BuyPropertyBaseDialog {
public:
    static constexpr float kPanelHeight = 520;
    enum ButtonTag { kCloseTag = 0, kBuyTag = 1 };

    static BuyPropertyDialog* create();
    ~BuyPropertyDialog() override;
    bool init() override;
    void keyBackClicked() override;
    void InitFiled() override;
    void Cancel() override;

    void CreateUI();
    void SetBuyInfo(PropertyInfoPtr item);
    // lockIndex: the map's gate 1 to 4, before levels 21, 41, 61 and 81.
    void SetBuyUnlockInfo(int lockIndex);
    // Re-reads the diamonds and shows or hides the not-enough label.
    void UpdateUI();
    // After a successful purchase: the dialog closes.
    void BuyPropertyResult();
    void Close();
    void BtnClickCallback(eng::Ref* sender);

    // A point of the 640 x 520 panel (origin at its lower-left) on the screen.
    eng::Vec2 GetCCPoint(float x, float y) const;

    bool isNotEnough() const { return notEnough_; }
    eng::Sprite* getIconBackground() const { return iconBackground_; }
    eng::Sprite* getIcon() const { return icon_; }
    eng::LabelBMFont* getCountLabel() const { return countLabel_; }
    eng::LabelBMFont* getDescriptionLabel() const { return descriptionLabel_; }
    eng::LabelBMFont* getUnlockInfoLabel() const { return unlockInfoLabel_; }
    // The item's name over the panel (hidden for a gate).
    eng::LabelBMFont* getNameLabel() const { return nameLabel_; }
    eng::LabelBMFont* getNotEnoughLabel() const { return notEnoughLabel_; }
    eng::LabelBMFont* getBuyCaption() const { return buyCaption_; }
    NumberSprite* getPrice() const { return price_; }
    eng::Sprite* getStarIcon() const { return starIcon_; }
    eng::Sprite* getDiamondIcon() const { return diamondIcon_; }
    MyMenuItemSprite* getBuyButton() const { return buyButton_; }
    MyMenuItemSprite* getCloseButton() const { return closeButton_; }
    // The text the price shows.
    const std::string& getPriceText() const { return priceText_; }

private:
    void ShowPrice(float price);
    void SetCaption(const char* key, const char* font);
    // "buy_property_short" with the diamonds still missing for `item`.
    static std::string ShortfallText(const PropertyInfo& item);
    void PopInButtons();
    // True while another dialog was shown after this one on the same layer.
    bool IsCoveredOnParent() const;
    eng::LabelBMFont* Description();
    eng::LabelBMFont* CountLabel();

    eng::Sprite* iconBackground_ = nullptr;
    eng::Sprite* icon_ = nullptr;
    eng::LabelBMFont* countLabel_ = nullptr;        // a child of the icon
    eng::LabelBMFont* descriptionLabel_ = nullptr;
    eng::LabelBMFont* unlockInfoLabel_ = nullptr;
    eng::LabelBMFont* nameLabel_ = nullptr;
    eng::Sprite* nameRibbon_ = nullptr;  // behind the name
    NumberSprite* price_ = nullptr;
    eng::Sprite* diamondIcon_ = nullptr;
    eng::LabelBMFont* buyCaption_ = nullptr;        // a child of the buy button
    std::string captionFont_;
    eng::Sprite* starIcon_ = nullptr;
    std::string offerCaption_;  // the offer's own caption key, shown while the diamonds suffice
    MyMenuItemSprite* buyButton_ = nullptr;
    MyMenuItemSprite* closeButton_ = nullptr;
    bool notEnough_ = false;
    eng::LabelBMFont* notEnoughLabel_ = nullptr;
    std::string priceText_;
};
