/*
 * Builds a panel of seven day cards and runs it in one of two modes: viewing through Show, or
 * collecting through ShowReceive. CreateUI places two hidden buttons on one spot, and the mode
 * decides which of them pops in. A press on the collect button saves the reward first; once the
 * save succeeds, paid_ turns positive, the box opens, ShowOpenBoxEffect shows the amount and the
 * dialog closes itself after kCloseDelay. streakIndex_ ties the steps together: cards below it are
 * stamped, and it picks the coins, the diamonds and today's card. Show and ShowReceive may change
 * it while paid_ is 0, but not afterwards.
 */
#include "ui/LoginRewardDialog.h"

#include <algorithm>
#include <limits>

#include "board/Util.h"
#include "data/BaseDao.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Scale9Sprite.h"
#include "engine/SpriteFrame.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "progress/Economy.h"
#include "progress/HealthUtil.h"
#include "ui/DialogFactory.h"
#include "ui/InfoDialogParts.h"
#include "ui/MyMenuItemSprite.h"

namespace {
// Indexed through DayOfStreak, one amount per card. Each amount must stay above zero, because
// paid_ > 0 is how the dialog knows that the reward was collected; an entry left out would become
// 0.
const int kRewardTable[LoginRewardItem::kDays] = {100, 120, 150, 180, 220, 260, 300};
constexpr const char* kBoxAnimation = "login_reward_box";
constexpr const char* kBoxAnimationFile = "game/anim/gift_animations.plist";
// Above the panel and the cards, which are added at 2, so the dimming and the box cover them.
constexpr int kEffectZ = 500;
}  // namespace

// ---- LoginRewardItem ----------------------------------------------------------

int LoginRewardItem::DayOfStreak(int streakIndex) { return std::clamp(streakIndex, 0, kDays - 1); }

// Streak 0 gives 100, streak 3 gives 180, and streak 9 is clamped to 6 and gives 300. A negative
// streak counts as 0.
int LoginRewardItem::RewardCoins(int streakIndex) { return kRewardTable[DayOfStreak(streakIndex)]; }

// The item is handed to autorelease only after InitItem succeeded, so a failed one is deleted
// directly and null is returned. CreateUI then leaves that slot of items_ empty.
LoginRewardItem* LoginRewardItem::create(int dayIndex) {
    auto* item = new LoginRewardItem();
    if (item->InitItem(dayIndex)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

// Fails only when not even a bare sprite can be set up; a missing coin picture or label is simply
// left out. The index is clamped first, so the amount and the day's name below belong to the same
// card.
bool LoginRewardItem::InitItem(int dayIndex) {
    dayIndex_ = DayOfStreak(dayIndex);
    if (!initWithSpriteFrameName("login_reward_item_bg.png")) {
        // Without its card the day still shows its coins and name.
        if (!init()) return false;
        // A bare sprite has no picture to take a size from. The width centres the coin and labels
        // (60 here), and UpdateUI centres the stamp with both sides.
        setContentSize(eng::Size(120, 150));
    }
    const float w = getContentSize().width;
    if (eng::Sprite* coin = infodialog::FrameSprite("game_coin.png")) {
        coin->setScale(0.7f);
        coin->setPosition(eng::Vec2(w / 2, 110));
        addChild(coin);
    }
    const std::string amount = "x" + std::to_string(RewardCoins(dayIndex_));
    if (eng::LabelBMFont* label = eng::LabelBMFont::create(amount, "fnt/login_reward1.fnt")) {
        label->setScale(0.8f);
        label->setPosition(eng::Vec2(w / 2, 70));
        addChild(label);
    }
    // The key takes the zero-based index, so the first card asks for login_reward_day_0. A null
    // text becomes an empty label.
    const char* day = DataModel::sharedDataModel()->GetStringFormat("login_reward_day_%d", dayIndex_);
    if (eng::LabelBMFont* label = eng::LabelBMFont::create(day ? day : "", "fnt/login_reward1.fnt")) {
        label->setScale(0.8f);
        label->setPosition(eng::Vec2(w / 2, 30));
        addChild(label);
    }
    return true;
}

// collected_ is both the stamp and the flag for it, so a repeated call adds no second stamp. If
// the stamp's image is missing it stays null: the card counts as not collected, and a later call
// tries again.
void LoginRewardItem::UpdateUI() {
    if (collected_) return;
    collected_ = infodialog::FrameSprite("login_reward_lingqu.png");
    if (!collected_) return;
    const eng::Size& size = getContentSize();
    collected_->setPosition(eng::Vec2(size.width / 2, size.height / 2));
    addChild(collected_, 5);
}

// The pointer must be nulled along with the removal, or UpdateUI would take the old stamp for one
// still in place and never stamp the card again.
void LoginRewardItem::ClearCollected() {
    if (!collected_) return;
    collected_->removeFromParentAndCleanup(true);
    collected_ = nullptr;
}

// ---- LoginRewardDialog --------------------------------------------------------

LoginRewardDialog* LoginRewardDialog::create() { return eng::CreateWithInit<LoginRewardDialog>(); }

LoginRewardDialog::~LoginRewardDialog() = default;

// Forgets the pointers without removing any nodes, so it must not run after CreateUI: cards and
// buttons would stay attached but out of the dialog's reach.
void LoginRewardDialog::InitFiled() {
    CCBaseDialog::InitFiled();
    ok_ = receive_ = nullptr;
    std::fill(std::begin(items_), std::end(items_), nullptr);
    todayMark_ = nullptr;
    streakIndex_ = 0;
    paid_ = 0;
    diamondsPaid_ = 0;
    rewardLabel_ = nullptr;
    box_ = nullptr;
    stars_.reset();
}

bool LoginRewardDialog::init() {
    if (!CCBaseDialog::init()) return false;
    CreateUI();
    return true;
}

eng::Vec2 LoginRewardDialog::GetCCPoint(float x, float y) const {
    return infodialog::PanelPoint(kPanelHeight, x, y);
}

// Null for a day outside 0 to 6, and also for a card that could not be built, so callers have to
// check.
LoginRewardItem* LoginRewardDialog::getItem(int day) const {
    return day >= 0 && day < LoginRewardItem::kDays ? items_[day] : nullptr;
}

// The sheets are ensured first because the pictures below are looked up by frame name. Each piece
// is optional: one that cannot be made is skipped and the rest is still built.
void LoginRewardDialog::CreateUI() {
    infodialog::EnsureSheet("game/dialog.plist");
    infodialog::EnsureSheet("game/gifts.plist");
    const float s = Util::sharedUtil()->getScale();
    if (eng::Scale9Sprite* bg = infodialog::Panel("dialogBackground.png", 640, kPanelHeight)) {
        bg->setScale(s);
        bg->setPosition(GetCCPoint(320, 317));
        addChild(bg, 2);
    }
    CreateMenu(10);
    for (const char* frame : {"dialog_title_bg2.png", "dialog_title_login_reward.png"}) {
        if (eng::Sprite* title = infodialog::FrameSprite(infodialog::LocalFrame(frame))) {
            title->setScale(s);
            title->setPosition(GetCCPoint(320, 610));
            addChild(title, 2);
        }
    }
    if (eng::Scale9Sprite* inner = infodialog::Panel("dialogContextBackground.png", 530, 330)) {
        inner->setScale(s);
        inner->setPosition(GetCCPoint(320, 330));
        addChild(inner, 2);
    }

    DBUserInfoPtr user = BaseData::sharedBaseData()->getUserInfo();
    if (!user) eng::Log("login reward: no profile loaded; the streak reads as 0");
    // The number of days already collected is also the index of the next card: 2 stamps cards 0
    // and 1 and leaves card 2 as the one due. A negative count is raised to 0.
    streakIndex_ = user ? std::max(0, user->ContinuousLogin) : 0;

    for (int i = 0; i < LoginRewardItem::kDays; ++i) {
        LoginRewardItem* item = LoginRewardItem::create(i);
        if (!item) continue;
        items_[i] = item;
        item->setScale(s);
        // Four cards above and three below, 130 points apart: cards 0 to 3 stand at x 125, 255,
        // 385 and 515, cards 4 to 6 at 180, 310 and 440 (130 * 4 - 340 = 180).
        item->setPosition(i <= 3 ? GetCCPoint(125 + 130.0f * i, 410) : GetCCPoint(130.0f * i - 340, 250));
        if (i < streakIndex_) item->UpdateUI();
        addChild(item, 2);
    }

    ok_ = infodialog::Button("exitDialog_sure1.png", "exitDialog_sure2.png", "", s, [this](eng::Ref*) {
        AudioEffectManager::instance()->PlayAudioEffect(kSoundButton);
        ExitDialog();
    });
    receive_ = infodialog::Button("exitDialog_sure1.png", "exitDialog_sure2.png", "", s, [this](eng::Ref*) {
        AudioEffectManager::instance()->PlayAudioEffect(kSoundButton);
        BtnReceiveClickCallback();
    });
    // Both buttons lie on the same point, so they start hidden and only the one for the chosen
    // mode is brought up.
    for (MyMenuItemSprite* b : {ok_, receive_}) {
        if (!b) continue;
        b->setPosition(GetCCPoint(320, 90));
        b->setVisible(false);
        AddMenuItem(b);
    }
}

void LoginRewardDialog::keyBackClicked() {
    // The reward is collected or looked at through the dialog's own button only.
}

void LoginRewardDialog::Show(BaseLayer* parent) {
    CCBaseDialog::Show(parent);
    // The map keeps one viewing dialog for the whole run: it shows the streak as it is
    // now, not as it was when the dialog was first built (a reward may have been collected since).
    if (paid_ == 0) {
        // Without a profile the last known streak stays. The loop clears as well as stamps, since
        // a streak can also drop: going from 5 to 1 takes the stamps off cards 1 to 4.
        DBUserInfoPtr user = BaseData::sharedBaseData()->getUserInfo();
        if (user) streakIndex_ = std::max(0, user->ContinuousLogin);
        for (int i = 0; i < LoginRewardItem::kDays; ++i) {
            if (!items_[i]) continue;
            if (i < streakIndex_)
                items_[i]->UpdateUI();
            else
                items_[i]->ClearCollected();
        }
    }
    if (receive_) receive_->setVisible(false);
    if (ok_) ok_->EjactShow();
}

void LoginRewardDialog::ShowReceive(BaseLayer* parent, int streak, int day) {
    CCBaseDialog::Show(parent);
    // The day is fixed here and handed to CollectLoginReward at the press, so a dialog left open
    // past midnight still claims the day it was opened for.
    rewardDay_ = day >= 0 ? day : DataModel::sharedDataModel()->GetDate();
    if (streak >= 0 && paid_ == 0 && streak != streakIndex_) {
        // A skipped day starts the streak again, in the dialog before the save.
        streakIndex_ = streak;
        for (int i = 0; i < LoginRewardItem::kDays; ++i) {
            if (!items_[i]) continue;
            if (i < streakIndex_) items_[i]->UpdateUI();
            else items_[i]->ClearCollected();
        }
    }
    if (ok_) ok_->setVisible(false);
    if (receive_) {
        receive_->setEnabled(paid_ == 0);
        receive_->EjactShow();
    }
    LoginRewardItem* today = getItem(LoginRewardItem::DayOfStreak(streakIndex_));
    if (!today) return;
    // From the eighth day on the last card is both a day of the streak and today's:
    // it shows as today's until the reward is collected.
    if (paid_ == 0) today->ClearCollected();
    // The mark is made once and then only shown or hidden. As a child of the card it is placed in
    // the card's own unscaled points and swells together with it.
    if (!todayMark_) {
        todayMark_ = infodialog::FrameSprite("condition_finish.png");
        if (!todayMark_) return;
        todayMark_->setPosition(eng::Vec2(today->getContentSize().width / 2, 10));
        today->addChild(todayMark_, 6);
    }
    todayMark_->setVisible(paid_ == 0);
    if (paid_ == 0) {
        // Today's card swells gently, so the eye finds it at once.
        const float scale = Util::sharedUtil()->getScale();
        // Showing the dialog again must not pile a second endless action on the card.
        today->stopAllActions();
        today->runAction(eng::RepeatForever::create(eng::Sequence::create(
            eng::ScaleTo::create(0.5f, scale * 1.06f), eng::ScaleTo::create(0.5f, scale))));
    }
}

// Saves first and celebrates afterwards. Coins, diamonds and the new streak go out in one call,
// and paid_ is set only when that call returns true. Index 0 pays 100 coins and stores a streak of
// 1; index 6 pays 300 and stores 7.
void LoginRewardDialog::BtnReceiveClickCallback() {
    // One reward per dialog: a second press (or a press after collecting) pays nothing.
    if (paid_ > 0) return;
    const int coins = LoginRewardItem::RewardCoins(streakIndex_);
    const int diamonds = economy::LoginRewardDiamonds(streakIndex_);
    // A save with an absurd streak is left as it is rather than wrapped round to negative.
    const int streak = streakIndex_ < std::numeric_limits<int>::max() ? streakIndex_ + 1 : streakIndex_;
    BaseData* data = BaseData::sharedBaseData();
    if (!data->CollectLoginReward(rewardDay_, coins, streak, diamonds)) {
        // Nothing was paid and the day is still due: the button stays to try again.
        DialogFactory::GetInstance()->ShowNoticeDialog(this, BaseData::RefusedWriteText());
        return;
    }
    // streakIndex_ is not advanced along with the saved streak, so the card stamped below is the
    // day just paid, not the next one.
    paid_ = coins;
    diamondsPaid_ = diamonds;
    // The counter on the map shows the coins when they rain down on it (ShowOpenBoxEffect).
    if (diamondsPaid_ > 0) HealthUtil::instance()->UpdateDiamondCount();
    if (receive_) receive_->setEnabled(false);
    const int day = LoginRewardItem::DayOfStreak(streakIndex_);
    if (eng::LayerColor* dim = eng::LayerColor::create(eng::Color4B(0, 0, 0, 120))) addChild(dim, kEffectZ);
    if (LoginRewardItem* today = getItem(day)) {
        // The swelling can be cut off anywhere between the base scale and 1.06 times it, so the
        // scale is put back by hand.
        today->stopAllActions();
        today->setScale(Util::sharedUtil()->getScale());
        today->UpdateUI();
    }
    if (todayMark_) todayMark_->setVisible(false);


    const float s = Util::sharedUtil()->getScale();
    box_ = infodialog::FrameSprite("login_reward_box3.png");
    eng::AnimationCache* animations = eng::AnimationCache::getInstance();
    eng::Animation* open = animations->animationByName(kBoxAnimation);
    // The animation may already be in the cache. If not, its file is loaded only when the box's
    // frames are present, and the lookup is repeated.
    if (!open && eng::SpriteFrameCache::getInstance()->hasSpriteFrame("login_reward_box1.png")) {
        animations->addAnimationsWithFile(kBoxAnimationFile);
        open = animations->animationByName(kBoxAnimation);
    }
    // The reward is already saved, so a missing picture or animation costs only the show: the
    // amount appears at once and the closing timer still starts.
    if (!box_ || !open) {
        eng::Log("login reward: no treasure box to open; the coins are shown at once");
        if (box_) {
            box_->setScale(s);
            box_->setPosition(GetCCPoint(320, 500));
            addChild(box_, kEffectZ);
        }
        ShowOpenBoxEffect();
        return;
    }
    box_->setScale(s);
    box_->setPosition(GetCCPoint(320, 500));
    addChild(box_, kEffectZ);
    // Leaves the box on its last, opened frame while the amount is shown.
    open->setRestoreOriginalFrame(false);
    box_->runAction(eng::Sequence::create(eng::Animate::create(open),
                                          eng::CallFunc::create([this] { ShowOpenBoxEffect(); })));
}

// Reached directly or at the end of the box animation. It reads paid_ and diamondsPaid_, so both
// must be set before.
void LoginRewardDialog::ShowOpenBoxEffect() {
    const float s = Util::sharedUtil()->getScale();
    HealthUtil::instance()->UpdateCoinCount();
    BaseLayer* parent = getShowParent();
    if (parent) {
        // The rain hangs on the layer the dialog was shown on, not on the dialog, so it can go on
        // falling after the dialog has closed.
        if (eng::ParticleSystem* rain = eng::ParticleSystemQuad::create("particle/login_reward.plist")) {
            rain->setPosition(Util::sharedUtil()->GetCCPoint(320, 960));
            rain->setScale(s);
            rain->setAutoRemoveOnFinish(true);
            parent->addChild(rain, 2000);
        }
    }
    if (eng::ParticleSystem* stars = eng::ParticleSystemQuad::create("particle/login_reward_star.plist")) {
        stars->setPosition(GetCCPoint(320, 500));
        stars->setAutoRemoveOnFinish(true);
        addChild(stars, kEffectZ);
        stars_ = stars;
    }
    std::string text = infodialog::FillNumber(DataModel::sharedDataModel()->GetString("login_reward_info_2"), paid_);
    // The seventh day in a row says its diamonds too.
    if (diamondsPaid_ > 0)
        text += "\n" + infodialog::FillNumber(DataModel::sharedDataModel()->GetString("login_reward_info_diamonds"), diamondsPaid_);
    rewardLabel_ = eng::LabelBMFont::create(text, "fnt/login_reward.fnt", 560, eng::TextAlignment::Center);
    if (rewardLabel_) {
        rewardLabel_->setScale(s);
        rewardLabel_->setPosition(GetCCPoint(320, 350));
        // A dark band under the words keeps them apart from the day cards behind.
        const eng::Size words = rewardLabel_->getContentSize();
        // The band is 12 points taller than the words on either side and centred on the label's y.
        // Words 76 high give a band of 100, starting at 350 - 50 = 300; x 20 with a width of 600
        // centres it on 320.
        if (eng::LayerColor* band = eng::LayerColor::create(eng::Color4B(40, 20, 0, 190), 600 * s,
                                                            (words.height + 24) * s)) {
            band->setPosition(GetCCPoint(20, 350 - (words.height + 24) / 2));
            addChild(band, kEffectZ);
        }
        addChild(rewardLabel_, kEffectZ);
    }
    // The delay begins once the amount is on screen, so the time the box takes to open does not
    // shorten the reading time.
    runAction(eng::Sequence::create(eng::DelayTime::create(kCloseDelay),
                                    eng::CallFunc::create([this] { ExitDialog(); })));
}

// stars_ is set only after a reward was paid, so a dialog opened just for viewing goes straight to
// Cancel.
void LoginRewardDialog::ExitDialog() {
    if (stars_ && stars_->isActive()) {
        stars_->stopSystem();
        eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("game/startLayer.plist");
        DataModel::sharedDataModel()->RemoveResource("game/startLayer.plist");
    }
    Cancel();
}

// The buttons' endless breathing is stopped in any case. Without a parent the dialog is already
// closed, and a second call must not run the base Cancel again.
void LoginRewardDialog::Cancel() {
    for (MyMenuItemSprite* b : {ok_, receive_})
        if (b) b->StopAnim();
    if (!getParent()) return;
    CCBaseDialog::Cancel();
}
