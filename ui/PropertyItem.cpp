// A cell of the props bar: what it shows for a prop, and what a tap on it does.
#include "ui/PropertyItem.h"

#include <functional>

#include "app/UmengUtil.h"
#include "data/BaseDao.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "gameplay/GameView.h"
#include "gameplay/LevelLifeCycle.h"
#include "gameplay/ReplaySession.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "tutorial/TeachUtil.h"
#include "ui/DialogFactory.h"
#include "ui/InfoDialogParts.h"
#include "ui/GamePropertySprite.h"
#include "ui/MySprite.h"
#include "ui/PropertyCountSprite.h"

namespace {

// The prop ids that CarryOut switches on. kRainbow, kBomb and kThunder must stay consecutive, as
// CarryOut works out the bubble kind from the distance to kRainbow.
constexpr int kLongLine = 4, kRainbow = 5, kBomb = 6, kThunder = 7, kCovers = 8, kTelescope = 9, kDeicer = 10,
              kFan = 11, kShield = 12, kGuardnet = 13;

// What one use is reported as.
struct UseReport {
    int id;
    const char* name;
    double value;
};
// One row for each id from 4 to 13. A prop without a row still works but its use goes unreported.
constexpr UseReport kReports[] = {{4, "lx", 15},  {5, "chpp", 10}, {6, "zdpp", 15}, {7, "ldpp", 20},
                                  {8, "bhz", 10}, {9, "wyj", 5},   {10, "cbj", 15}, {11, "dfs", 15},
                                  {12, "zfd", 10}, {13, "bhw", 10}};

void RefuseInUse() {
    DialogFactory::GetInstance()->ShowNoticeDialog(DataModel::sharedDataModel()->GetString("property_using"));
}

}  // namespace

PropertyItem* PropertyItem::create() { return eng::CreateWithInit<PropertyItem>(); }

// The cell fails without face_, since Frame hangs its sprites there; a missing background only
// leaves the tile bare.
bool PropertyItem::init() {
    if (!CCGridViewCell::init()) return false;
    setContentSize(eng::Size(kTile, kTile));
    face_ = eng::Node::create();
    if (!face_) return false;
    // Everything under face_ shrinks by this: the icon, at 1.2, ends up at 1.2 * 0.5 = 0.6 of its
    // art size. The count and the "+" are children of the cell itself and escape it.
    face_->setScale(kFaceScale);
    addChild(face_, 1);
    if (eng::Sprite* back = eng::Sprite::createWithSpriteFrameName("item_background.png")) face_->addChild(back, 1);
    return true;
}

// Makes the sprite on the first call and stores it in the caller's member through the reference.
// Later calls return that sprite and ignore name and z. Missing art gives a blank sprite, so
// callers can chain calls on the result.
eng::Sprite* PropertyItem::Frame(eng::Sprite*& slot, const char* name, int z) {
    if (!slot) {
        slot = eng::Sprite::createWithSpriteFrameName(name);
        if (!slot) slot = eng::Sprite::create();
        face_->addChild(slot, z);
    }
    return slot;
}

// With a 44-point tile this is (28, 23), a little beyond the corner at (22, 22).
eng::Vec2 PropertyItem::BadgeCorner() const { return eng::Vec2(kTile / 2 + 6, kTile / 2 + 1); }

void PropertyItem::ShowInUse() { Frame(inUseSprite_, "item_useing.png", 3)->setVisible(true); }

// With an owner the bar's record decides and inUse_ is not looked at.
bool PropertyItem::getInUse() const {
    if (!info_) return false;
    return owner_ ? owner_->IsInUse(info_->ID) : inUse_;
}

// Writes to the same place getInUse reads from, so the glow returns at the next UpdateUI.
void PropertyItem::MarkInUse() {
    if (owner_ && info_) owner_->SetInUse(info_->ID);
    else inUse_ = true;
    ShowInUse();
}

void PropertyItem::UpdateUI(const PropertyInfoPtr& info) {
    info_ = info;
    if (!info_) return;
    BaseData* data = BaseData::sharedBaseData();
    // Hidden first, because the cell may have shown another prop before.
    if (inUseSprite_) inUseSprite_->setVisible(false);
    // The line shows while the level has it; the de-icer and the fan once used.
    if ((info_->ID == kLongLine && data->getIsUsedLineProperty()) || getInUse()) ShowInUse();
    // A prop with MinLevel 12 is locked at level 11 and open at 12. A locked cell returns early,
    // showing neither icon, count nor "+".
    if (data->getCurrentLevel() < info_->MinLevel) {
        locked_ = true;
        Frame(lockSprite_, "item_lock.png", 4)->setVisible(true);
        if (iconSprite_) iconSprite_->setVisible(false);
        if (plusSprite_) plusSprite_->setVisible(false);
        if (countSprite_) countSprite_->setVisible(false);
        return;
    }
    locked_ = false;
    if (lockSprite_) lockSprite_->setVisible(false);
    // The icon fills the small tile: it is what the player looks for.
    Frame(iconSprite_, info_->Icon.c_str(), 2)->setScale(kIconScale);
    // Frame ignores the name once the icon exists, so this call is what changes the picture when
    // the cell moves to another prop.
    if (!iconSprite_->setSpriteFrameByName(info_->Icon)) eng::Log("props bar: no icon %s", info_->Icon.c_str());
    iconSprite_->setVisible(true);
    if (info_->PropertyCount > 0) {
        if (!countSprite_) {
            countSprite_ = PropertyCountSprite::create();
            if (!countSprite_) return;
            // Anchored at its top right, the badge grows left and down from the corner.
            countSprite_->setAnchorPoint(eng::Vec2(1, 1));
            countSprite_->setScale(kBadgeScale);
            addChild(countSprite_, 5);
        }
        countSprite_->setPosition(BadgeCorner());
        countSprite_->SetNum(info_->PropertyCount);
        countSprite_->setVisible(true);
        if (plusSprite_) plusSprite_->setVisible(false);
    } else if (info_->PropertyCount == 0) {
        if (!plusSprite_) {
            plusSprite_ = MySprite::createWithSpriteFrameName("+.png");
            if (!plusSprite_) return;
            plusSprite_->setAnchorPoint(eng::Vec2(1, 1));
            plusSprite_->setScale(kBadgeScale);
            addChild(plusSprite_, 5);
        }
        plusSprite_->setPosition(BadgeCorner());
        plusSprite_->setVisible(true);
        if (countSprite_) countSprite_->setVisible(false);
    }
}

// A prop already working counts as usable even with none left. The tap then reaches CarryOut,
// which ignores or refuses it, instead of opening the offer to buy.
bool PropertyItem::JudgeUseable() const {
    if (getInUse()) return true;
    return info_ && info_->PropertyCount >= 1;
}

// Works through gates in order: a prop shown, the game started, the level accepting it, the lock,
// the stock, and last the effect. The use is booked only after all have passed.
bool PropertyItem::SetTouchEnded() {
    if (!info_) return false;
    DialogFactory* factory = DialogFactory::GetInstance();
    if (!factory->GetGameLayerIsStart()) return false;
    // Whether the level's moment lets this prop be used at all (a cannon prop
    // only while a turn is open): otherwise the tap does nothing and costs nothing.
    if (!LevelLifeCycle::shared()->Accepts(LevelLifeCycle::PropInput(info_->ID))) return false;
    TeachUtil* teach = TeachUtil::sharedTeachUtil();
    // Set before the lock and stock checks, so taps on a locked or used-up prop are noted too.
    teach->setTouchPropertyID(info_->ID);
    teach->setIsTouchProperty(true);
    if (locked_) {
        // A locked prop says the level that brings it.
        DialogFactory::GetInstance()->ShowNoticeDialog(
            infodialog::FillNumber(DataModel::sharedDataModel()->GetString("property_locked_info"), info_->MinLevel));
        return false;
    }
    AudioEffectManager* audio = AudioEffectManager::instance();
    if (!JudgeUseable()) {
        factory->ShowBuyPropertyDialog(info_);
        audio->PlayAudioEffect(kSoundButton);
        return false;
    }
    audio->PlayAudioEffect(kSoundClickProperty);
    // A refusal leaves here, before the use is booked, so the prop is kept.
    if (!CarryOut()) return false;

    // Copied because UpdateUI replaces info_ while the id is still needed for the report.
    const int id = info_->ID;
    // A lesson that uses its prop as it goes away does so again when its
    // dismissal is replayed: only the player's own uses are recorded.
    if (!teach->getIsDismissing()) ReplaySession::shared()->OnPropUsed(id);
    // The order matters: the use is stored, the records are reloaded, and only then is the fresh
    // one fetched, so that the badge shows the new count.
    BaseDao::instance()->UsedProperty(id);
    BaseData* data = BaseData::sharedBaseData();
    data->LoadGamePropertys();
    // Keep the cell alive through the refresh: nothing here releases it, but
    // the info record is replaced.
    UpdateUI(data->GetPropertyInfo(id));
    for (const UseReport& r : kReports)
        if (r.id == id) UmengUtil::GetInstance()->MobClickCppUse(r.name, 1, r.value);
    return true;
}

bool PropertyItem::UseOncePerLevel(const std::function<void()>& effect) {
    if (getInUse()) {
        RefuseInUse();
        return false;
    }
    // Marked before the effect runs, so a refresh of the cell during it already finds the prop in
    // use.
    MarkInUse();
    effect();
    return true;
}

// Needs a non-null info_, which SetTouchEnded has checked. True makes the caller book one use, so
// each branch returns it only after starting its effect.
bool PropertyItem::CarryOut() {
    GameView* view = GameView::sharedGameView();
    BaseData* data = BaseData::sharedBaseData();
    switch (info_->ID) {
        case kLongLine:
            // A second line in the same level is simply ignored.
            if (getInUse()) return false;
            MarkInUse();
            // Kept in the level's data as well as in the cell's mark; UpdateUI shows the glow for
            // either.
            data->setIsUsedLineProperty(true);
            return true;
        case kRainbow:
        case kBomb:
        case kThunder: {
            // Gives 1 for kRainbow, 2 for kBomb and 3 for kThunder (7 - 5 + 1).
            const int kind = info_->ID - kRainbow + 1;
            if (!view->IsCanUseRainbowBubble(kind)) {
                RefuseInUse();
                return false;
            }
            if (info_->ID == kRainbow) view->UseingRainbowBubble();
            else if (info_->ID == kBomb) view->UseingBombBubbl();
            else view->UseingThunderBubble();
            return true;
        }
        case kCovers:
            if (!view->IsCanUseContainerCover()) {
                RefuseInUse();
                return false;
            }
            view->UseingContainerCover();
            return true;
        case kTelescope:
            // Looking already: the tap is ignored.
            if (data->getIsUsedTelescopeProperty()) return false;
            view->UseingTelescope();
            return true;
        case kDeicer:
            // The effect runs inside the call, and not at all on a second tap.
            return UseOncePerLevel([data] { data->DoDeicing(); });
        case kFan:
            return UseOncePerLevel([view] { view->UseingElectricFan(); });
        // No in-use test here: each tap that gets this far counts as a use.
        case kShield:
            view->UseingShield();
            return true;
        case kGuardnet:
            // Judged by the flag in BaseData, not by the cell's own mark, so no glow is set here.
            if (data->getIsUsedGuardnetProperty()) {
                RefuseInUse();
                return false;
            }
            view->UseingGuardnet();
            return true;
        default:
            // An id with no effect here is never booked as used.
            return false;
    }
}
