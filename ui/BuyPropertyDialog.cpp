#include "ui/BuyPropertyDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "board/Util.h"
#include "data/BaseDao.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "gameplay/GameView.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "gameplay/NumberSprite.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "progress/PropertyPurchase.h"
#include "ui/DialogFactory.h"
#include "ui/MyMenuItemSprite.h"

namespace {
constexpr const char* kItemFont = "fnt/property_buy.fnt";
constexpr const char* kCaptionFont = "fnt/notice_dialog.fnt";
constexpr const char* kWarningFont = "fnt/gifts_font2.fnt";
// The buy button's caption while the diamonds fall short.
constexpr const char* kEarnCaption = "buy_how_to_earn";
// Where the price's diamond starts on the panel.
constexpr float kDiamondX = 400;
// Item 3 lifts a curse; turning it down loses the level.
constexpr int kRelieveCurseId = 3;

// Returns null after logging when the frame is missing, so callers test the result before placing
// it.
eng::Sprite* FrameSprite(const char* frame) {
    eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(frame);
    if (!s) eng::Log("BuyPropertyDialog: sprite frame %s is missing; drawn without it", frame);
    return s;
}

// The label starts empty and is filled by the caller. A width of 0 is used for single-line texts
// such as the name and the button caption.
eng::LabelBMFont* Label(const char* font, float width) {
    eng::LabelBMFont* l = eng::LabelBMFont::create("", font, width, eng::TextAlignment::Center);
    if (!l) eng::Log("BuyPropertyDialog: font %s unavailable; the text is not shown", font);
    return l;
}

const char* Text(const char* key) { return DataModel::sharedDataModel()->GetString(key); }

// Shows text in a label wrapped to `width` screen points, at `scale` unless
// its lines would be taller than `height`; then smaller, re-wrapped to the
// same on-screen width, so a long translation stays inside its part of the panel.
void FitText(eng::LabelBMFont* label, const std::string& text, float scale, float width, float height) {
    // k shrinks in steps of 0.05 from 1 to about 0.5. At the lower limit the text is accepted even
    // if it is still too tall, which also guarantees that the loop ends.
    float k = 1.0f;
    for (;;) {
        const float sc = scale * k;
        // The wrap width is in unscaled label units, so it grows as the scale shrinks: for 500
        // points at scale 0.8 the label wraps at 625, which again covers 500 on screen.
        label->setWidth(width / sc);
        label->setString(text);
        if (label->getContentSize().height * sc <= height || k <= 0.5f) {
            label->setScale(sc);
            return;
        }
        k -= 0.05f;
    }
}
}  // namespace

BuyPropertyDialog* BuyPropertyDialog::create() { return eng::CreateWithInit<BuyPropertyDialog>(); }

BuyPropertyDialog::~BuyPropertyDialog() = default;

void BuyPropertyDialog::InitFiled() {
    BuyPropertyBaseDialog::InitFiled();
    iconBackground_ = nullptr;
    icon_ = nullptr;
    countLabel_ = nullptr;
    descriptionLabel_ = nullptr;
    nameLabel_ = nullptr;
    nameRibbon_ = nullptr;
    unlockInfoLabel_ = nullptr;
    price_ = nullptr;
    diamondIcon_ = nullptr;
    buyCaption_ = nullptr;
    captionFont_.clear();
    starIcon_ = nullptr;
    offerCaption_.clear();
    buyButton_ = nullptr;
    closeButton_ = nullptr;
    notEnough_ = false;
    notEnoughLabel_ = nullptr;
    priceText_.clear();
}

// Scales around the centre of the panel, which lies at the centre of the screen. With all scales
// at 1, (320, 260) gives (320, 480). With getScaleX at 1.2 and getScale at 1, x = 0 gives 384 -
// 320 = 64, so the panel stays centred on a wider screen.
eng::Vec2 BuyPropertyDialog::GetCCPoint(float x, float y) const {
    Util* u = Util::sharedUtil();
    float s = u->getScale();
    return eng::Vec2(320 * u->getScaleX() - 320 * s + x * s,
                     480 * u->getScaleY() - kPanelHeight / 2 * s + y * s);
}

bool BuyPropertyDialog::init() {
    // The base init calls the virtual InitFiled, so all fields are null before CreateUI fills
    // them.
    if (!BuyPropertyBaseDialog::init()) return false;
    // The start screen loads these with the others; an offer made before it
    // (a level opened directly) must still find its frames.
    DataModel* model = DataModel::sharedDataModel();
    model->LoadPlist("game/dialog.plist");
    model->LoadPlist("game/property.plist");
    model->LoadPlist("game/base.plist");
    CreateUI();
    return true;
}

void BuyPropertyDialog::CreateUI() {
    Util* u = Util::sharedUtil();
    const float s = u->getScale();
    if (auto* panel = eng::Scale9Sprite::createWithSpriteFrameName("dialogBackground.png")) {
        // Sizes are in panel units and the scale brings them to the screen, matching GetCCPoint.
        panel->setContentSize(eng::Size(640, kPanelHeight));
        panel->setScale(s);
        panel->setPosition(GetCCPoint(320, kPanelHeight / 2));
        addChild(panel, 2);
    } else {
        eng::Log("BuyPropertyDialog: sprite frame dialogBackground.png is missing; the panel has no background");
    }
    // Must come before the first AddMenuItem, which would otherwise create the menu at order 1,
    // below the panels at order 2.
    CreateMenu(10);
    auto callback = [this](eng::Ref* sender) { BtnClickCallback(sender); };
    eng::Sprite* close1 = FrameSprite("dialog_close1.png");
    eng::Sprite* close2 = FrameSprite("dialog_close2.png");
    if (close1 && (closeButton_ = MyMenuItemSprite::create(close1, close2, callback))) {
        closeButton_->SetScale(s);
        closeButton_->setPosition(GetCCPoint(600, 430));
        AddMenuItem(closeButton_, 0, kCloseTag);
    }
    if (auto* inner = eng::Scale9Sprite::createWithSpriteFrameName("dialogContextBackground.png")) {
        inner->setContentSize(eng::Size(530, 340));
        // Anchored at the middle of its lower edge, so in panel units it covers x 55 to 585 and y
        // 60 to 400.
        inner->setAnchorPoint(eng::Vec2(0.5f, 0));
        inner->setScale(s);
        inner->setPosition(GetCCPoint(320, 60));
        addChild(inner, 2);
    } else {
        eng::Log("BuyPropertyDialog: sprite frame dialogContextBackground.png is missing; no inner panel");
    }
    eng::Sprite* buy1 = FrameSprite("buyProperty_botton1.png");
    eng::Sprite* buy2 = FrameSprite("buyProperty_botton2.png");
    if (buy1 && (buyButton_ = MyMenuItemSprite::create(buy1, buy2, callback))) {
        buyButton_->SetScale(s);
        buyButton_->setPosition(GetCCPoint(320, 110));
        AddMenuItem(buyButton_, 0, kBuyTag);
        SetCaption("buy_diamond_sure", kCaptionFont);
    }
    if ((price_ = NumberSprite::create("buyDialog_number%d.png", 1))) {
        price_->SetScale(s);
        price_->SetPoinsition(GetCCPoint(480, 350));
        addChild(price_, 2);
    }
    if ((diamondIcon_ = FrameSprite("levelLayer_diamond.png"))) {
        // Anchored on its left edge, so kDiamondX is where the diamond begins; ShowPrice and the
        // gate layout both count on that.
        diamondIcon_->setAnchorPoint(eng::Vec2(0, 0.5f));
        diamondIcon_->setScale(1.1f * s);
        diamondIcon_->setPosition(GetCCPoint(kDiamondX, 350));
        addChild(diamondIcon_, 2);
    }
}

void BuyPropertyDialog::SetCaption(const char* key, const char* font) {
    if (!buyButton_) return;
    if (std::string(key) != kEarnCaption) offerCaption_ = key;
    if (buyCaption_ && captionFont_ != font) {
        buyCaption_->removeFromParentAndCleanup(true);
        buyCaption_ = nullptr;
    }
    if (!buyCaption_) {
        if (!(buyCaption_ = Label(font, 0))) return;
        captionFont_ = font;
        const eng::Size& b = buyButton_->getContentSize();
        buyCaption_->setPosition(eng::Vec2(b.width / 2, b.height / 2 + 5));
        buyButton_->addChild(buyCaption_, 1);
    }
    buyCaption_->setString(Text(key));
    // A long translation must stay on the button.
    const float room = buyButton_->getContentSize().width - 40;
    const float w = buyCaption_->getContentSize().width;
    buyCaption_->setScale(w > room && w > 0 ? room / w : 1.0f);
}

// The %g format drops trailing zeros: 30 shows as "30" and 2.5 as "2.5". The text is stored before
// the sprite is checked, so getPriceText works even when the digits could not be created.
void BuyPropertyDialog::ShowPrice(float price) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(price));
    priceText_ = text;
    if (!price_) return;
    price_->SetString(text);
    // Centred where it belongs, unless a long price would run into the
    // diamond in front of it: then it starts just after the diamond.
    if (diamondIcon_) {
        const float s = Util::sharedUtil()->getScale();
        // The right edge in screen points: left edge plus scaled width. The price keeps a gap of 8
        // panel units from it.
        const float iconRight = diamondIcon_->getPositionX() + diamondIcon_->getContentSize().width * diamondIcon_->getScaleX();
        if (price_->getPositionX() < iconRight + 8 * s) price_->setPositionX(iconRight + 8 * s);
    }
}

// Made on first use and shared by both kinds of offer, which set its text, scale and position
// themselves. Null when the font cannot be loaded.
eng::LabelBMFont* BuyPropertyDialog::Description() {
    // Lines break at spaces and around Chinese characters, never inside a word.
    if (!descriptionLabel_ && (descriptionLabel_ = Label(kItemFont, 500))) addChild(descriptionLabel_, 2);
    return descriptionLabel_;
}

void BuyPropertyDialog::PopInButtons() {
    if (buyButton_) buyButton_->EjactShow();
    if (closeButton_) closeButton_->EjactShow();
}

void BuyPropertyDialog::SetBuyInfo(PropertyInfoPtr item) {
    item_ = std::move(item);
    unlockGate_ = 0;
    lastNotice_.clear();
    if (!item_) {
        eng::Log("BuyPropertyDialog: nothing to offer");
        return;
    }
    const float s = Util::sharedUtil()->getScale();
    if (!iconBackground_ && (iconBackground_ = FrameSprite("buy_item_icon_bg.png"))) {
        iconBackground_->setScale(1.5f * s);
        iconBackground_->setPosition(GetCCPoint(200, 350));
        addChild(iconBackground_, 2);
    }
    if (iconBackground_) iconBackground_->setVisible(false);

    if (!icon_) {
        if (!(icon_ = FrameSprite(item_->Icon.c_str()))) icon_ = eng::Sprite::create();
        addChild(icon_, 2);
    } else if (!icon_->setSpriteFrameByName(item_->Icon)) {
        eng::Log("BuyPropertyDialog: sprite frame %s is missing; the item has no icon", item_->Icon.c_str());
    }
    icon_->setVisible(true);
    icon_->setScale(1.3f * s);
    icon_->setPosition(GetCCPoint(200, 350));

    if (eng::LabelBMFont* count = CountLabel()) {
        char text[32];
        std::snprintf(text, sizeof text, "x%d", item_->BuyCount);
        count->setString(text);
        count->setVisible(true);
    }
    if (eng::LabelBMFont* d = Description()) {
        // Between the icon and the not-enough line.
        FitText(d, Text(item_->AffectKey.c_str()), s, 500 * s, 76 * s);
        d->setPosition(GetCCPoint(320, 270));
    }
    // The item's name heads the panel, above the inner panel.
    // On a title ribbon across the panel's top, as the other dialogs carry theirs.
    if (!nameLabel_ && (nameLabel_ = Label(kItemFont, 0))) {
        if (eng::Sprite* ribbon = FrameSprite("dialog_title_bg.png")) {
            ribbon->setScale(s);
            ribbon->setPosition(eng::Vec2(0, 0));
            nameRibbon_ = ribbon;
            addChild(ribbon, 2);
        }
        nameLabel_->setPosition(GetCCPoint(320, 508));
        addChild(nameLabel_, 3);
    }
    if (nameRibbon_) {
        nameRibbon_->setPosition(GetCCPoint(320, 505));
        nameRibbon_->setVisible(true);
    }
    if (nameLabel_) {
        FitText(nameLabel_, Text(item_->NameKey.c_str()), 1.5f * s, 320 * s, 60 * s);
        nameLabel_->setVisible(true);
    }
    if (starIcon_) starIcon_->setVisible(false);
    if (unlockInfoLabel_) unlockInfoLabel_->setVisible(false);
    ShowPrice(item_->Price);
    SetCaption("buy_diamond_sure", kCaptionFont);
    PopInButtons();
    UpdateUI();
}

eng::LabelBMFont* BuyPropertyDialog::CountLabel() {
    if (!countLabel_ && icon_ && (countLabel_ = Label(kItemFont, 0))) {
        countLabel_->setAnchorPoint(eng::Vec2(0, 0.5f));
        // The label is a child of the icon and also takes on its scale: 1.2 times the icon's 1.3
        // makes 1.56 times the panel scale.
        countLabel_->setScale(1.2f);
        icon_->addChild(countLabel_, 1);
    }
    if (countLabel_ && icon_) {
        // The icon's frame may have changed size since the label was placed.
        const eng::Size& i = icon_->getContentSize();
        countLabel_->setPosition(eng::Vec2(i.width + 5, i.height / 2));
    }
    return countLabel_;
}

void BuyPropertyDialog::SetBuyUnlockInfo(int lockIndex) {
    UnlockOffer offer = MakeUnlockOffer(lockIndex, [](const char* key) { return std::string(Text(key)); });
    if (!offer.available) {
        item_.reset();
        eng::Log("BuyPropertyDialog: no offer to open gate %d", lockIndex);
        return;
    }
    item_ = offer.Item;
    unlockGate_ = lockIndex;
    lastNotice_.clear();
    const float s = Util::sharedUtil()->getScale();
    if (iconBackground_) iconBackground_->setVisible(false);
    if (!icon_) {
        icon_ = eng::Sprite::create();
        addChild(icon_, 3);
    }
    if (!icon_->setSpriteFrameByName("level_lock8.png"))
        eng::Log("BuyPropertyDialog: sprite frame level_lock8.png is missing; the gate has no padlock");
    icon_->setVisible(true);
    icon_->setScale(s);
    icon_->setPosition(GetCCPoint(320, 400));
    if (countLabel_) countLabel_->setVisible(false);
    // The padlock takes the name's place.
    if (nameLabel_) nameLabel_->setVisible(false);
    if (nameRibbon_) nameRibbon_->setVisible(false);

    // Panel units from here on. The star count is centred, unless a large
    // count would reach the diamond of the price: then it moves left of it.
    float halfWidth = 0, centre = 320;
    if (eng::LabelBMFont* d = Description()) {
        d->setWidth(0);
        d->setString(offer.descriptionText);
        d->setScale(1.3f * s);
        halfWidth = d->getContentSize().width * 1.3f / 2;
        if (diamondIcon_) centre = std::min(centre, kDiamondX - 12 - halfWidth);
        d->setPosition(GetCCPoint(centre, 330));
    }
    // The count is of stars: a star stands in front of it.
    if (!starIcon_ && (starIcon_ = FrameSprite("levelLayer_star.png"))) {
        starIcon_->setAnchorPoint(eng::Vec2(1, 0.5f));
        starIcon_->setScale(1.3f * s);
        addChild(starIcon_, 2);
    }
    if (starIcon_) {
        starIcon_->setVisible(true);
        starIcon_->setPosition(GetCCPoint(centre - halfWidth - 20, 330));
    }
    if (!unlockInfoLabel_ && (unlockInfoLabel_ = Label(kItemFont, 500))) {
        unlockInfoLabel_->setPosition(GetCCPoint(320, 240));
        addChild(unlockInfoLabel_, 2);
    }
    if (unlockInfoLabel_) {
        // Between the star count and the not-enough line.
        FitText(unlockInfoLabel_, offer.infoText, s, 500 * s, 70 * s);
        unlockInfoLabel_->setVisible(true);
    }
    ShowPrice(offer.Item->Price);
    SetCaption("buy_unlock_button", kItemFont);
    PopInButtons();
    UpdateUI();
}

void BuyPropertyDialog::UpdateUI() {
    if (!item_) return;
    notEnough_ = IsShortOfDiamonds(*item_);
    const float s = Util::sharedUtil()->getScale();
    if (notEnough_ && !notEnoughLabel_ && (notEnoughLabel_ = Label(kWarningFont, 500))) {
        notEnoughLabel_->setOpacity(200);
        notEnoughLabel_->setPosition(GetCCPoint(320, 190));
        addChild(notEnoughLabel_, 3);
    }
    if (notEnoughLabel_) {
        notEnoughLabel_->setVisible(notEnough_);
        // How many diamonds are missing, not only that some are.
        if (notEnough_) FitText(notEnoughLabel_, ShortfallText(*item_), 0.8f * s, 500 * s, 60 * s);
    }
    // Short of diamonds the button is greyed and its caption says where
    // diamonds come from: tapped, it tells (never a button that does nothing).
    if (buyButton_ && buyButton_->getNormalImage())
        buyButton_->getNormalImage()->setColor(notEnough_ ? eng::Color3B(130, 130, 130) : eng::Color3B(255, 255, 255));
    if (!offerCaption_.empty()) {
        const std::string offer = offerCaption_, font = captionFont_;
        SetCaption(notEnough_ ? kEarnCaption : offer.c_str(), font.c_str());
    }
}

std::string BuyPropertyDialog::ShortfallText(const PropertyInfo& item) {
    DBUserInfoPtr user = BaseData::sharedBaseData()->getUserInfo();
    const int have = user ? static_cast<int>(user->Diamond) : 0;
    const int missing = std::max(1, static_cast<int>(std::ceil(item.Price)) - have);
    return FormatText(Text("buy_property_short"), {TextArg(missing)});
}

void BuyPropertyDialog::BtnClickCallback(eng::Ref* sender) {
    AudioEffectManager::instance()->PlayAudioEffect(kSoundButton);
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    if (node->getTag() == kBuyTag) {
        // Short of diamonds the offer stays open, and the notice says how diamonds are earned.
        if (!notEnough_) {
            BuyProperty();
        } else {
            lastNotice_ = Text("diamond_sources");
            DialogFactory::GetInstance()->ShowNoticeDialog(getShowParent(), lastNotice_);
        }
        return;
    }
    // Declining to lift the curse loses the level: decided once, the failed result shown once.
    if (item_ && item_->ID == kRelieveCurseId) GameView::sharedGameView()->CurseReliefDeclined();
    Close();
}

// Goes through the close button's handler, so the back key and the button have the same effect.
// The rest repeats those steps for a panel whose close button could not be made.
void BuyPropertyDialog::keyBackClicked() {
    if (IsHaveDialog() || IsCoveredOnParent()) return;
    if (closeButton_) {
        BtnClickCallback(closeButton_);
        return;
    }
    AudioEffectManager::instance()->PlayAudioEffect(kSoundButton);
    // Declining to lift the curse loses the level: decided once, the failed result shown once.
    if (item_ && item_->ID == kRelieveCurseId) GameView::sharedGameView()->CurseReliefDeclined();
    Close();
}

// Looks only at siblings that come after this dialog in the parent's list. With this dialog
// followed by a visible notice the answer is true; a dialog listed before it, or a hidden one,
// does not count.
bool BuyPropertyDialog::IsCoveredOnParent() const {
    // A purchase's notice is shown beside this dialog on the same layer: the
    // back key then belongs to the notice alone.
    eng::Node* parent = getParent();
    if (!parent) return false;
    bool after = false;
    for (eng::Node* child : parent->getChildren()) {
        if (child == this) {
            after = true;
        } else if (after && child->isVisible() && dynamic_cast<CCBaseDialog*>(child)) {
            return true;
        }
    }
    return false;
}

void BuyPropertyDialog::BuyPropertyResult() { Close(); }

// The item is dropped before the slide-out starts. The buttons can still be tapped until the
// dialog is detached, and BuyProperty returns at once without an item.
void BuyPropertyDialog::Close() {
    item_.reset();
    Cancel();
}

// Stops the button animations started by PopInButtons before the base class slides the content
// away.
void BuyPropertyDialog::Cancel() {
    if (buyButton_) buyButton_->StopAnim();
    if (closeButton_) closeButton_->StopAnim();
    BuyPropertyBaseDialog::Cancel();
}
