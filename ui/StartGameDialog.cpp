/*
 * Builds and runs the dialog shown before a level, where start items are bought and one life is
 * spent to begin. SetLevel stores the level and SetCanPlayUI readies the dialog for it, so
 * CreateUI has to have run before. The dialog receives the touches and hands them to the items by
 * hand, marking drags so that they buy nothing. Choices live in the shared StartPropertyFlags,
 * which ShowSelect sets and which SetCanPlayUI and UpdateCondition read. The start button leads
 * through BtClickCallback and UpdateHealth to EnterGame, and starting_ blocks other input on the
 * way.
 */
#include "ui/StartGameDialog.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "app/UmengUtil.h"
#include "board/Util.h"
#include "data/BaseDao.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Scale9Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Touch.h"
#include "gameplay/GameControl.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "progress/HealthUtil.h"
#include "ui/DialogFactory.h"
#include "ui/LabelFit.h"
#include "ui/LevelLayer.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/NotificationNames.h"

namespace {

constexpr float kRaise = 90;  // every point of the panel sits this much (times ScaleY) higher
constexpr int kDiamondItemId = 104;
// Equals kDiamondItemId minus kFirstItemId, 104 - 101 = 3. The three constants have to change
// together, because this one indexes both items_ and StartPropertyFlags.
constexpr int kDiamondItemIndex = 3;
constexpr float kHeartJumpTime = 0.5f;
constexpr float kHeartRestTime = 0.3f;
constexpr float kHeartJumpHeight = 50;
constexpr float kContentResetTime = 0.2f;
constexpr float kConditionScale = 0.9f;
// The condition text wraps inside its plate in at most two lines, made
// smaller when a language needs more room.
constexpr float kConditionWidth = 450;
constexpr size_t kConditionLines = 2;

// Attached to the buttons by AddMenuItem and read back with getTag, which is how the one shared
// callback tells them apart.
enum ButtonTag { kTagClose = 0, kTagStart = 1, kTagHelp = 2 };

// Returns null, after logging, when the frame is not there, so each caller tests the result before
// using it. `who` only prefixes the log line.
eng::Sprite* FrameSprite(const std::string& frame, const char* who) {
    eng::Sprite* s = eng::Sprite::createWithSpriteFrameName(frame);
    if (!s) eng::Log("%s: sprite frame %s is missing; drawn without it", who, frame.c_str());
    return s;
}

// A frame with words in it has an English twin named with "_en".
std::string LocalizedFrame(const std::string& stem) {
    // With "en", the stem startGameDialog_start1 gives startGameDialog_start1_en.png if that frame
    // is loaded. Otherwise, as in other languages, it gives startGameDialog_start1.png.
    if (DataModel::GetLanguage() == "en") {
        std::string en = stem + "_en.png";
        if (eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(en)) return en;
    }
    return stem + ".png";
}

}  // namespace

// ==== StartPropertyItem ====

StartPropertyItem* StartPropertyItem::create() { return eng::CreateWithInit<StartPropertyItem>(); }

StartPropertyItem::~StartPropertyItem() {
    // Balances the retain in InitData. The menu may be missing if it could not be created.
    if (menu_) menu_->release();
}

StartGameDialog* StartPropertyItem::OwnerDialog() const {
    // Starts at the parent and climbs, so it works however many layers lie between item and
    // dialog. An item that is not inside a dialog gives null.
    for (eng::Node* n = getParent(); n; n = n->getParent())
        if (auto* d = dynamic_cast<StartGameDialog*>(n)) return d;
    return nullptr;
}

// Menu and button are made only once and before `prop` is looked at, so an unconfigured slot still
// shows its frame and takes presses. Everything after the null check needs a configured item.
void StartPropertyItem::InitData(PropertyInfoPtr prop, int index) {
    index_ = index;
    if (!menu_) {
        menu_ = eng::Menu::create();
        if (menu_) {
            menu_->retain();
            menu_->setPosition(eng::Vec2(0, 0));
            addChild(menu_, 0);
        }
    }
    if (!button_ && menu_) {
        if (eng::Sprite* slot = FrameSprite("startGameDialog_property_itme.png", "StartPropertyItem")) {
            button_ = MyMenuItemSprite::create(slot, nullptr, [this](eng::Ref* sender) { PropertyClickCallback(sender); });
            if (button_) {
                button_->setPosition(eng::Vec2(0, 0));
                button_->SetScale(1);
                menu_->addChild(button_);
            }
        }
    }
    prop_ = std::move(prop);
    if (!prop_) return;

    // The picture rides on the slot button, so it pops in and breathes with it.
    if (eng::Sprite* icon = FrameSprite(prop_->Icon, "StartPropertyItem")) {
        icon->setScale(1.2f);
        if (button_) {
            // The icon is placed in the button's own coordinates, where half the content size is
            // the middle. Without a button it hangs on the item itself and keeps its default
            // position.
            const eng::Size& size = button_->getContentSize();
            icon->setPosition(eng::Vec2(size.width / 2, size.height / 2));
            button_->addChild(icon, 1);
        } else {
            addChild(icon, 1);
        }
    }

    priceSprite_ = FrameSprite("startGameDialog_property_price.png", "StartPropertyItem");
    // The price number and the currency icon are children of this tag, so without its picture
    // neither is made.
    if (!priceSprite_) return;
    priceSprite_->setPosition(eng::Vec2(0, -80));
    addChild(priceSprite_, 2);
    const float half = priceSprite_->getContentSize().height / 2;
    char text[32];
    // %g drops needless zeros: 50 prints as "50" and 1.5 as "1.5". From 1000000 up it would switch
    // to exponent form, "1e+06".
    std::snprintf(text, sizeof text, "%g", double(prop_->Price));
    priceLabel_ = eng::LabelTTF::create(text, "", 25);
    if (priceLabel_) {
        priceLabel_->setAnchorPoint(eng::Vec2(0, 0.5f));
        priceLabel_->setPosition(eng::Vec2(40, half));
        priceLabel_->setColor(eng::Color3B(255, 236, 160));
        priceSprite_->addChild(priceLabel_, 1);
    }
    const bool diamonds = prop_->ID == kDiamondItemId;
    if (eng::Sprite* money = FrameSprite(diamonds ? "levelLayer_diamond.png" : "levelLayer_coin.png", "StartPropertyItem")) {
        money->setScale(0.8f);
        money->setAnchorPoint(eng::Vec2(0, 0.5f));
        money->setPosition(eng::Vec2(diamonds ? 20 : 7, half));
        priceSprite_->addChild(money, 1);
        // The number starts at 40, or just right of a wider icon.
        const float iconRight = money->getPositionX() + money->getContentSize().width * 0.8f;
        if (priceLabel_ && iconRight + 3 > 40) priceLabel_->setPositionX(iconRight + 3);
    }
}

// Touches only this item's look and its own flag. StartPropertyFlags stays as it is, which is why
// SetCanPlayUI calls this only when none of those flags is set.
void StartPropertyItem::ResetData() {
    isClick_ = false;
    if (selectSprite_) selectSprite_->setVisible(false);
    if (priceSprite_) priceSprite_->setVisible(true);
}

void StartPropertyItem::ShowSelect() {
    isClick_ = true;
    // The shared flag is what outlives this display and changes the pass condition. The range
    // check keeps a bad index from writing outside the four start items.
    if (index_ >= 0 && index_ < StartGameDialog::kItemCount)
        BaseData::sharedBaseData()->StartPropertyFlags[index_] = true;
    // The badge is made on the first choice and afterwards only hidden and shown again.
    if (!selectSprite_) {
        selectSprite_ = FrameSprite("startGameDialog_property_select.png", "StartPropertyItem");
        if (selectSprite_) {
            selectSprite_->setPosition(eng::Vec2(0, -75));
            addChild(selectSprite_, 3);
        }
    }
    if (selectSprite_) selectSprite_->setVisible(true);
    if (priceSprite_) priceSprite_->setVisible(false);
}

float StartPropertyItem::GetCoin() const { return prop_ ? prop_->Price : kNoPropPrice; }

void StartPropertyItem::PropertyClickCallback(eng::Ref*) {
    // The sound comes before the checks, so a press that is then ignored or refused is still
    // heard.
    AudioEffectManager::instance()->PlayAudioEffect(kSoundButton);
    // A finger that dragged across the items was scrolling or aiming at
    // nothing; and what is chosen stays chosen.
    if (isMove_ || isClick_) return;
    StartGameDialog* dialog = OwnerDialog();
    // Has to come before the coin checks: this item's Price counts diamonds, and comparing it with
    // user->Coin would mix the two currencies.
    if (prop_ && prop_->ID == kDiamondItemId) {
        // The buy dialog marks the item itself once the diamonds are paid.
        DialogFactory::GetInstance()->ShowBuyPropertyDialog(dialog, prop_);
        return;
    }
    BaseData* data = BaseData::sharedBaseData();
    DBUserInfoPtr user = data->getUserInfo();
    // The profile is loaded on demand. If it is still missing, the press ends in the shortage
    // notice below.
    if (!user) {
        data->LoadUserInfo();
        user = data->getUserInfo();
    }
    const float price = GetCoin();
    // An empty slot, a missing profile and too few coins share one notice. A balance equal to the
    // price is enough: 50 coins buy an item that costs 50.
    if (!prop_ || !user || user->Coin < price) {
        DialogFactory::GetInstance()->ShowNoticeDialog(dialog, DataModel::sharedDataModel()->GetString("coin_shortage_notice"));
        return;
    }
    // The save first: an item the save did not pay for is not handed out.
    if (int rc = BaseDao::instance()->ConsumptionCoin(price)) {
        eng::Log("StartPropertyItem: paying %g coins for item %d failed (%d); the item stays unchosen", double(price),
                 prop_->ID, rc);
        DialogFactory::GetInstance()->ShowNoticeDialog(dialog, BaseData::RefusedWriteText());
        return;
    }
    // The balance in memory follows the save only after ConsumptionCoin returned 0, so a refused
    // write leaves both the coins and the choice as they were.
    user->Coin -= price;
    ShowSelect();
    HealthUtil::instance()->UpdateCoinCount();
    const char* name = UmengUtil::ItemName(prop_->ID);
    // Purchases of items without a report name are left out of the statistics.
    if (name && *name) UmengUtil::GetInstance()->MobClickCppBuy(name, prop_->BuyCount, prop_->Price);
}

void StartPropertyItem::ShowAnim() {
    if (button_) button_->EjactShow();
}

void StartPropertyItem::CancelAnim() {
    if (button_) button_->StopAnim();
}

bool StartPropertyItem::onItemTouchBegan(eng::Touch* touch) {
    // Remembers whether the menu accepted this touch. The end or cancel is passed on only in that
    // case, so the menu gets exactly one of them for each touch it took.
    menuTracking_ = menu_ && menu_->onTouchBegan(touch);
    return menuTracking_;
}

void StartPropertyItem::onItemTouchEnded(eng::Touch* touch) {
    if (!menuTracking_ || !menu_) return;
    // Cleared before the menu is called, so whatever the menu runs from there finds no touch being
    // tracked.
    menuTracking_ = false;
    menu_->onTouchEnded(touch);
}

void StartPropertyItem::onItemTouchCancelled(eng::Touch* touch) {
    if (!menuTracking_ || !menu_) return;
    menuTracking_ = false;
    menu_->onTouchCancelled(touch);
}

// ==== StartGameDialog ====

StartGameDialog* StartGameDialog::create() { return eng::CreateWithInit<StartGameDialog>(); }

StartGameDialog::~StartGameDialog() = default;

// Forgets the pointers without removing the nodes from the tree, so it belongs before CreateUI,
// which fills them in. level_ and touchStart_ keep their values.
void StartGameDialog::InitFiled() {
    TwoLayerDialog::InitFiled();
    conditionLabel_ = nullptr;
    for (auto& item : items_) item = nullptr;
    heart_ = nullptr;
    startButton_ = nullptr;
    closeButton_ = nullptr;
    starting_ = false;
}

bool StartGameDialog::init() {
    // The base comes first because CreateUI adds its nodes to what the base has set up.
    if (!TwoLayerDialog::init()) return false;
    CreateUI();
    return true;
}

void StartGameDialog::CreateUI() {
    Util* u = Util::sharedUtil();
    const float s = u->getScale();
    const float up = kRaise * u->getScaleY();
    // Adds the raise to the design y before converting. With a ScaleY of 1, at(320, 90) converts
    // the point (320, 180). Positions that skip this helper have to add kRaise themselves, as the
    // heart's landing point does.
    auto at = [&](float x, float y) { return GetCCPoint(x, y + up); };
    auto onButton = [this](eng::Ref* sender) { BtClickCallback(sender); };

    // The menu has to exist before the AddMenuItem calls below.
    CreateMenu(10);
    eng::Sprite* close1 = FrameSprite("dialog_close1.png", "StartGameDialog");
    eng::Sprite* close2 = FrameSprite("dialog_close2.png", "StartGameDialog");
    if (close1 && (closeButton_ = MyMenuItemSprite::create(close1, close2, onButton))) {
        closeButton_->SetScale(s);
        closeButton_->setPosition(at(600, 550));
        AddMenuItem(closeButton_, 0, kTagClose);
    }
    eng::Sprite* start1 = FrameSprite(LocalizedFrame("startGameDialog_start1"), "StartGameDialog");
    eng::Sprite* start2 = FrameSprite(LocalizedFrame("startGameDialog_start2"), "StartGameDialog");
    if (start1 && (startButton_ = MyMenuItemSprite::create(start1, start2, onButton))) {
        startButton_->SetScale(s);
        startButton_->setPosition(at(320, 90));
        startButton_->setFocusPreferred(true);  // the keyboard's focus starts here
        AddMenuItem(startButton_, 0, kTagStart);
    } else {
        eng::Log("StartGameDialog: no start button could be made; the level cannot be started from this dialog");
    }
    eng::Sprite* help1 = FrameSprite("property_help.png", "StartGameDialog");
    eng::Sprite* help2 = FrameSprite("property_help1.png", "StartGameDialog");
    if (help1) {
        // A plain menu item without the pop-in animation, so no member keeps it and Cancel has
        // nothing to stop on it.
        if (eng::MenuItemSprite* help = eng::MenuItemSprite::create(help1, help2, onButton)) {
            help->setScale(s);
            // Set on the inner panel's corner, clear of the first price tag.
            help->setPosition(at(52, 160));
            AddMenuItem(help, 0, kTagHelp);
        }
    }

    // The inner panel holds the four items and their price tags.
    if (auto* inner = eng::Scale9Sprite::createWithSpriteFrameName("dialogContextBackground.png")) {
        inner->setContentSize(eng::Size(590, 228));
        inner->setScale(s);
        inner->setPosition(at(320, 280));
        addChild(inner, 2);
    } else {
        eng::Log("StartGameDialog: sprite frame dialogContextBackground.png is missing; drawn without it");
    }

    BaseData* data = BaseData::sharedBaseData();
    // Loaded only when absent, and before the loop, since GetPropertyInfo is asked for each of the
    // four items there.
    if (!data->getGamePropertyDic()) data->LoadGamePropertys();
    for (int i = 0; i < kItemCount; ++i) {
        StartPropertyItem* item = StartPropertyItem::create();
        if (!item) continue;
        item->setScale(s);
        // The centres fall at x = 125, 255, 385 and 515, evenly spread around 320, for item ids
        // 101 to 104.
        item->setPosition(at(125 + 130.0f * i, 300));
        addChild(item, 3);
        PropertyInfoPtr prop = data->GetPropertyInfo(kFirstItemId + i);
        if (!prop) eng::Log("StartGameDialog: start item %d is not configured; its slot stays empty", kFirstItemId + i);
        // A null `prop` is passed on too, so items_[i] and StartPropertyFlags[i] keep meaning the
        // same slot when one item is not configured.
        item->InitData(prop, i);
        items_[i] = item;
    }

    if (eng::Sprite* plate = FrameSprite("startDialogConditionBg.png", "StartGameDialog")) {
        plate->setScale(s);
        plate->setPosition(at(320, 450));
        addChild(plate, 3);
    }
    // The wrap width is measured before the label's own scale: 450 / 0.9 = 500, which is 450 again
    // once drawn at 0.9.
    conditionLabel_ = eng::LabelBMFont::create("", "fnt/notice.fnt", kConditionWidth / kConditionScale);
    if (conditionLabel_) {
        // Text written without spaces between words could not wrap otherwise. English breaks at
        // its spaces.
        conditionLabel_->setLineBreakWithoutSpace(DataModel::GetLanguage() != "en");
        conditionLabel_->setScale(kConditionScale * s);
        // Anchored at the left middle: the text starts at x 120 and stays centred on its plate
        // with one line or two.
        conditionLabel_->setAnchorPoint(eng::Vec2(0, 0.5f));
        conditionLabel_->setPosition(at(120, 455));
        addChild(conditionLabel_, 3);
    } else {
        eng::Log("StartGameDialog: font fnt/notice.fnt unavailable; the pass condition is not shown");
    }
}

void StartGameDialog::SetLevel(int level) {
    // Stored first, because SetCanPlayUI reads level_ for the title, the level data and the
    // condition.
    level_ = level;
    setLeaderboardLevel(level);
    SetCanPlayUI();
}

void StartGameDialog::SetCanPlayUI() {
    // EnterGame leaves starting_ set, so this is where a reused dialog begins to accept presses
    // again.
    starting_ = false;
    if (heart_) {
        // A flight still running would otherwise end in EnterGame for a level the player has not
        // started.
        heart_->stopAllActions();
        heart_->setVisible(false);
    }
    // Items chosen for a level that is replayed stay chosen (they were paid
    // for); once the game screen was left the flags are clear and all reset.
    bool anyChosen = false;
    // A single set flag keeps all items as they are: with only flag 1 set, no ResetData runs and
    // item 1 keeps its badge.
    for (bool flag : BaseData::sharedBaseData()->StartPropertyFlags) anyChosen = anyChosen || flag;
    for (StartPropertyItem* item : items_) {
        if (!item) continue;
        if (!anyChosen) item->ResetData();
        item->ShowAnim();
    }
    if (eng::LabelBMFont* title = getTitleLabel()) {
        char text[32];
        std::snprintf(text, sizeof text, "l  %d", level_);
        title->setString(text);
    }
    // Has to precede UpdateCondition, which takes the level's record from getLevelData.
    BaseData::sharedBaseData()->GetLevelData(level_);
    UpdateCondition();
    if (startButton_) startButton_->EjactShow();
    if (closeButton_) closeButton_->EjactShow();
    ShowLearderboard();
}

void StartGameDialog::UpdateCondition() {
    if (!conditionLabel_) return;
    BaseData* data = BaseData::sharedBaseData();
    LevelDataPtr level = data->getLevelData();
    if (!level) {
        eng::Log("StartGameDialog: level %d has no configuration; no pass condition to show", level_);
        conditionLabel_->setString("");
        return;
    }
    DataModel* model = DataModel::sharedDataModel();
    // Pass type 2 looks up "level_condition_2". Pass type 1 uses "level_condition_easy_1" when
    // item 104 is chosen and "level_condition_1" when it is not.
    const int passType = level->getPassType();
    // With the easier top chosen a pass-type-1 level needs one cleared space less.
    const char* text = (passType == 1 && data->StartPropertyFlags[kDiamondItemIndex])
                           ? model->GetString("level_condition_easy_1")
                           : model->GetStringFormat("level_condition_%d", passType);
    if (!*text) eng::Log("StartGameDialog: no text for pass type %d of level %d", passType, level_);
    const float s = Util::sharedUtil()->getScale();
    // Width and scales are multiplied by s because the label hangs unscaled in the layer and
    // carries the whole scale itself.
    FitLabelToLines(conditionLabel_, text, kConditionWidth * s, kConditionLines, kConditionScale * s, 0.6f * s);
}

void StartGameDialog::BtClickCallback(eng::Ref* sender) {
    AudioEffectManager::instance()->PlayAudioEffect(kSoundButton);
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    // Once the life is on its way the level is entered; nothing else may
    // close the dialog under the flying heart.
    if (starting_) return;
    switch (node->getTag()) {
    case kTagClose: Cancel(); break;
    case kTagHelp: DialogFactory::GetInstance()->ShowPropertyHelpDialog(this, 0); break;
    case kTagStart:
        // Set before UpdateHealth, so a second press during the flight cannot spend a second life.
        // UpdateHealth clears it again on each path that does not enter the level.
        starting_ = true;
        UpdateHealth();
        break;
    default: break;
    }
}

void StartGameDialog::UpdateHealth() {
    BaseData* data = BaseData::sharedBaseData();
    if (!data->IsHaveHealth()) {
        // Read again here even if already loaded, unlike in CreateUI.
        data->LoadGamePropertys();
        // The offer opens on this dialog's parent, which makes it a sibling; keyBackClicked relies
        // on that to leave the key to it.
        if (PropertyInfoPtr lives = data->GetPropertyInfo(kLivesPropId))
            DialogFactory::GetInstance()->ShowBuyPropertyDialog(dynamic_cast<BaseLayer*>(getParent()), lives);
        else
            eng::Log("StartGameDialog: lives are not configured for sale; the player has to wait for one");
        starting_ = false;
        return;
    }
    // The life is spent in the save first: a level is not opened on a life the save kept.
    if (!data->ReduceAndSaveHealthData()) {
        DialogFactory::GetInstance()->ShowNoticeDialog(this, BaseData::RefusedWriteText());
        starting_ = false;
        return;
    }
    // Reached only once the life is spent and saved. Both early returns above leave the click
    // switch alone.
    GameControl::sharedGameControl()->setIsCouldClick(false);
    HealthUtil::instance()->UpdateHealth();

    Util* u = Util::sharedUtil();
    if (content_) {
        content_->stopAllActions();
        // Takes 0.2 s, so the content is back at its origin before the heart lands after 0.5 s.
        content_->runAction(eng::MoveTo::create(kContentResetTime, eng::Vec2(0, 0)));
    }
    // Made on the first start and reused later; SetCanPlayUI hides it between levels.
    if (!heart_) {
        heart_ = FrameSprite("startGameDialog_heart.png", "StartGameDialog");
        if (heart_) {
            heart_->setScale(u->getScale());
            addChild(heart_, 2000);
        }
    }
    auto enter = eng::CallFunc::create([this] { EnterGame(); });
    if (heart_) {
        heart_->stopAllActions();
        heart_->setVisible(true);
        heart_->setPosition(u->GetCCPoint(120, 890));
        // The jump of 0.5 s and the rest of 0.3 s put EnterGame 0.8 s after the press. With a
        // ScaleY of 1 the heart lands at (385, 175), beside the centre of the start button at
        // (320, 180).
        heart_->runAction(eng::Sequence::create(
            eng::JumpTo::create(kHeartJumpTime, GetCCPoint(385, 85 + kRaise * u->getScaleY()), kHeartJumpHeight * u->getScaleY(), 1),
            eng::DelayTime::create(kHeartRestTime), enter));
    } else {
        // Without the heart's picture the dialog itself waits the same 0.8 s, since the life is
        // already spent and the level has to open.
        runAction(eng::Sequence::create(eng::DelayTime::create(kHeartJumpTime + kHeartRestTime), enter));
    }
    AudioEffectManager::instance()->PlayAudioEffect(kSoundUsingHeart);
}

void StartGameDialog::EnterGame() {
    // The map is reached through getParent, so this comes before Cancel closes the dialog. The
    // game is announced last.
    if (auto* map = dynamic_cast<LevelLayer*>(getParent())) map->UpdateMapItemVisible(false);
    Cancel();
    eng::NotificationCenter::getInstance()->postNotification(notify::kStartPlayingGame);
}

void StartGameDialog::UpdataProperty() {
    // ShowSelect sets flag 3, which UpdateCondition reads, so the order decides whether the easier
    // text appears at once.
    if (StartPropertyItem* item = items_[kDiamondItemIndex]) item->ShowSelect();
    UpdateCondition();
}

void StartGameDialog::Cancel() {
    // Stops the animations that SetCanPlayUI started on the buttons and items before the base
    // closes the dialog.
    if (startButton_) startButton_->StopAnim();
    if (closeButton_) closeButton_->StopAnim();
    for (StartPropertyItem* item : items_)
        if (item) item->CancelAnim();
    CCBaseDialog::Cancel();
}

void StartGameDialog::keyBackClicked() {
    // The life is already spent while the heart flies: the level opens.
    if (starting_) return;
    // The offer of lives opens beside this dialog on the map, not on it; the
    // back key is that dialog's while it is up.
    if (eng::Node* parent = getParent()) {
        // Turns true at this dialog's own place in the child list, so only siblings listed after
        // it are considered.
        bool above = false;
        for (eng::Node* sibling : parent->getChildren()) {
            if (sibling == this) {
                above = true;
                continue;
            }
            // The key is left alone only for a visible dialog whose z-order is at least this
            // one's; other nodes on the map do not count.
            if (above && sibling->isVisible() && dynamic_cast<CCBaseDialog*>(sibling) &&
                sibling->getZOrder() >= getZOrder())
                return;
        }
    }
    TwoLayerDialog::keyBackClicked();
}

bool StartGameDialog::onTouchBegan(eng::Touch* touch) {
    TwoLayerDialog::onTouchBegan(touch);
    // On its way out, or once the life is on its way to the level, the items
    // take no more presses either.
    if (closing_ || starting_) return true;
    for (StartPropertyItem* item : items_) {
        if (!item) continue;
        item->onItemTouchBegan(touch);
        // Clears the verdict of the previous touch, which would otherwise make the item ignore
        // this press.
        item->setIsMove(false);
    }
    // The point from which onTouchEnded measures the drag.
    touchStart_ = touch->getLocation();
    return true;
}

void StartGameDialog::onTouchEnded(eng::Touch* touch) {
    TwoLayerDialog::onTouchEnded(touch);
    // Only vertical travel counts. With a ScaleY of 1, going from y 300 to 320 is 20 and a drag,
    // while 300 to 319 is exactly 19 and still a press.
    const bool moved = std::fabs(touchStart_.y - touch->getLocation().y) > kDragLimit * Util::sharedUtil()->getScaleY();
    for (StartPropertyItem* item : items_) {
        if (!item) continue;
        // A press that began before the dialog started to close (or before
        // the start was pressed) buys nothing.
        if (moved || starting_ || !PressesAct()) item->setIsMove(true);
        // Passed on even for a drag, so the item's menu lets go of the touch; the mark set just
        // before makes PropertyClickCallback return without buying.
        item->onItemTouchEnded(touch);
    }
}

void StartGameDialog::onTouchCancelled(eng::Touch* touch) {
    TwoLayerDialog::onTouchCancelled(touch);
    // An item's menu left tracking a lost touch would never take another.
    for (StartPropertyItem* item : items_)
        if (item) item->onItemTouchCancelled(touch);
}
