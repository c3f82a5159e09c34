/*
 * Runs a round of picking one of four face-down cards for coins. Show resets the round,
 * onTouchBegan finds the tapped card, draws the amount and saves it, and only then does ShowFlop
 * fill the card's front and turn it over. flopped_ is what limits a round to one payout, and
 * wonCoins_ carries the amount from the touch to the drawing. The continue button stays hidden
 * until a card was tried, and leads to Cancel.
 */
#include "ui/FlopRewardDialog.h"

#include <algorithm>

#include "board/Util.h"
#include "data/BaseDao.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "gameplay/NumberSprite.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "progress/HealthUtil.h"
#include "ui/DialogFactory.h"
#include "ui/InfoDialogParts.h"
#include "ui/MyMenuItemSprite.h"

namespace {
// Out of 255, so about 80% opaque.
constexpr uint8_t kShadeOpacity = 205;
// The order is the card index shared by backs_, fronts_ and floppedCard_: upper left, upper right,
// lower left, lower right, each 155 units from the centre line at x = 320.
const eng::Vec2 kCardPlaces[FlopRewardDialog::kCards] = {{165, 695}, {475, 695}, {165, 370}, {475, 370}};
}  // namespace

FlopRewardDialog* FlopRewardDialog::create() { return eng::CreateWithInit<FlopRewardDialog>(); }

FlopRewardDialog::~FlopRewardDialog() = default;

void FlopRewardDialog::InitFiled() {
    CCBaseDialog::InitFiled();
    info_ = nullptr;
    std::fill(std::begin(backs_), std::end(backs_), nullptr);
    std::fill(std::begin(fronts_), std::end(fronts_), nullptr);
    continue_ = nullptr;
    flopped_ = false;
    // No card turned; 0 would mean the upper left one.
    floppedCard_ = -1;
    wonCoins_ = 0;
}

bool FlopRewardDialog::init() {
    if (!CCBaseDialog::init()) return false;
    CreateUI();
    return true;
}

void FlopRewardDialog::CreateUI() {
    // Comes first, because the sprites below look up their frames by name.
    infodialog::EnsureSheet("game/gifts.plist");
    Util* util = Util::sharedUtil();
    const float s = util->getScale();
    // The cards come over the result, itself a dimmed dialog: the usual shade
    // would leave the result looking lit between them.
    if (eng::LayerColor* shade = getShadowLayer()) shade->setOpacity(kShadeOpacity);
    info_ = infodialog::FrameSprite(infodialog::LocalFrame("flop_reward_dialog_info1.png"));
    if (info_) {
        info_->setScale(s);
        info_->setPosition(util->GetCCPoint(320, 880));
        addChild(info_, 2);
    }
    // Back and front share one place and one scale, so the turn reads as a single card with two
    // sides. Show hides the fronts before a round.
    for (int i = 0; i < kCards; ++i) {
        const eng::Vec2 at = util->GetCCPoint(kCardPlaces[i].x, kCardPlaces[i].y);
        backs_[i] = infodialog::FrameSprite("flop_reward_dialog_card_bg.png");
        fronts_[i] = infodialog::FrameSprite("flop_reward_dialog_card_front.png");
        for (eng::Sprite* card : {backs_[i], fronts_[i]}) {
            if (!card) continue;
            card->setScale(s);
            card->setPosition(at);
            addChild(card, 2);
        }
    }
    CreateMenu(2);
    continue_ = infodialog::Button("contuneBtn1.png", "contuneBtn2.png", "", s, [this](eng::Ref*) {
        AudioEffectManager::instance()->PlayAudioEffect(kSoundButton);
        ContinueClickCallback();
    });
    if (continue_) {
        // Has no position yet; showContinue places it when it is first needed.
        continue_->setVisible(false);
        AddMenuItem(continue_);
    }
}

// If the cache lacks the frame, the picture already shown stays.
void FlopRewardDialog::SetInfo(const char* frame) {
    if (!info_) return;
    const std::string name = infodialog::LocalFrame(frame);
    if (eng::SpriteFrame* f = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
        info_->setSpriteFrame(f);
}

// Undoes what an earlier round left behind, so the same dialog object can be shown again, even if
// its flip was cut short.
void FlopRewardDialog::Show(BaseLayer* parent) {
    CCBaseDialog::Show(parent);
    flopped_ = false;
    floppedCard_ = -1;
    wonCoins_ = 0;
    for (int i = 0; i < kCards; ++i) {
        if (backs_[i]) {
            backs_[i]->stopAllActions();
            backs_[i]->setVisible(true);
            backs_[i]->setOrbitAngle(0);
        }
        if (fronts_[i]) {
            fronts_[i]->stopAllActions();
            // ShowFlop adds the coin, the amount, the word and the selection mark as new children
            // each time; without this the last round's amount would lie under the new one.
            fronts_[i]->removeAllChildrenWithCleanup(true);
            // A finished flip leaves the front at 360 degrees, one cut short somewhere from 270
            // up.
            fronts_[i]->setOrbitAngle(0);
            fronts_[i]->setVisible(false);
        }
    }
    if (continue_) {
        continue_->StopAnim();
        continue_->setVisible(false);
    }
    SetInfo("flop_reward_dialog_info1.png");
}

// Returns true on every path, so the touch is claimed even when it hits no card. The card chosen
// has no influence on the amount, which is drawn only after a hit.
bool FlopRewardDialog::onTouchBegan(eng::Touch* touch) {
    CCBaseDialog::onTouchBegan(touch);
    // Keeps a round to one payout, and stops taps from paying while the dialog is closing.
    if (flopped_ || closing_) return true;
    Util* util = Util::sharedUtil();
    int card = -1;
    for (int i = 0; i < kCards && card < 0; ++i)
        if (backs_[i] && util->IsClickNode(backs_[i], touch)) card = i;
    if (card < 0) return true;
    auto showContinue = [this, util] {
        // After a refused save the player may tap again; a button already visible is then left as
        // it is.
        if (!continue_ || continue_->isVisible()) return;
        // Centred under the cards, clear of the lower pair.
        continue_->setPosition(util->GetCCPoint(320, 130));
        continue_->EjactShow();
    };
    // Reseeded from the game clock's seconds, so a fixed clock turns up the same coins.
    const int coins = kLeastCoins + Util::getRandomNumber(kCoinSpread);
    // The coins are in the save before the card shows them; a refused write
    // leaves the card face down to be tried again, or left with the button.
    if (BaseDao::instance()->AddCoin(float(coins)) != 0) {
        eng::Log("card flip: the %d coins were refused by the save; the card stays face down", coins);
        // flopped_ stays false on this path, so the next tap may pick another card and draws a new
        // amount.
        wonCoins_ = 0;
        showContinue();
        DialogFactory::GetInstance()->ShowNoticeDialog(this, BaseData::RefusedWriteText());
        return true;
    }
    // Set before ShowFlop, which reads wonCoins_ for the text on the card.
    wonCoins_ = coins;
    flopped_ = true;
    floppedCard_ = card;
    SetInfo("flop_reward_dialog_info2.png");
    showContinue();
    ShowFlop(card);
    return true;
}

void FlopRewardDialog::ShowFlop(int card) {
    // The coins were written through BaseDao, so the user info is loaded again before the coin
    // count is refreshed.
    BaseData::sharedBaseData()->LoadUserInfo();
    HealthUtil::instance()->UpdateCoinCount();

    eng::Sprite* front = fronts_[card];
    eng::Sprite* back = backs_[card];
    if (front) {
        // The children are placed in the card's own unscaled units and inherit its scale: the coin
        // appears at 2.3 * s. The coin lies lowest (1), the texts above it (2) and the selection
        // mark on top (3).
        const eng::Size size = front->getContentSize();
        const float w = size.width, h = size.height;
        if (eng::Sprite* select = infodialog::FrameSprite("flop_reward_dialog_select.png")) {
            select->setPosition(eng::Vec2(w / 2, h / 2));
            front->addChild(select, 3);
        }
        if (eng::Sprite* coin = infodialog::FrameSprite("levelLayer_coin.png")) {
            coin->setScale(2.3f);
            coin->setPosition(eng::Vec2(w / 2, h / 2));
            front->addChild(coin, 1);
        }
        const std::string amount = "x" + std::to_string(wonCoins_);
        // Only digit 0 is looked for; if it is there, the whole set of digits is taken to be
        // loaded.
        if (eng::SpriteFrameCache::getInstance()->hasSpriteFrame("level_pass_num_0.png")) {
            if (NumberSprite* number = NumberSprite::create("level_pass_num_%d.png", 1)) {
                number->SetPoinsition(eng::Vec2(w / 2, 95));
                number->SetScale(1.4f);
                number->SetString(amount);
                front->addChild(number, 2);
            }
        } else if (eng::LabelBMFont* number = eng::LabelBMFont::create(amount, "fnt/flop_reward.fnt")) {
            // Without the map's digit images the amount is still shown, in the card's font.
            eng::Log("card flip: no digit images level_pass_num_*.png; the coins are written in letters");
            number->setScale(1.4f);
            number->setPosition(eng::Vec2(w / 2, 95));
            front->addChild(number, 2);
        }
        const char* coinsWord = DataModel::sharedDataModel()->GetString("flop_reward_coin");
        if (eng::LabelBMFont* label = eng::LabelBMFont::create(coinsWord ? coinsWord : "", "fnt/flop_reward.fnt")) {
            label->setScale(0.8f);
            label->setPosition(eng::Vec2(w / 2, 60));
            front->addChild(label, 2);
        }
        front->stopAllActions();
        front->setVisible(false);
        // The front waits 0.3 s while the back turns edge-on, then appears and turns from 270 to
        // 360 degrees, so the whole flip takes 0.6 s. Both halves must use the same time, or the
        // two sides would overlap or leave a gap.
        front->runAction(eng::Sequence::create(
            eng::DelayTime::create(kFlipHalfTime), eng::Show::create(),
            eng::OrbitCamera::create(kFlipHalfTime, 1, 0, 270, 90, 0, 0)));
    }
    if (back) {
        back->stopAllActions();
        // Turns from 0 to 90 degrees, hides while edge-on, then goes back to 0 unseen.
        back->runAction(eng::Sequence::create(eng::OrbitCamera::create(kFlipHalfTime, 1, 0, 0, 90, 0, 0),
                                              eng::Hide::create(),
                                              eng::OrbitCamera::create(kFlipHalfTime, 1, 0, 90, -90, 0, 0)));
    }
}

void FlopRewardDialog::ContinueClickCallback() { Cancel(); }

// With no parent the dialog is already off the screen, so only the button's animation is stopped
// and the base class is not asked to close it again.
void FlopRewardDialog::Cancel() {
    if (continue_) continue_->StopAnim();
    if (!getParent()) return;
    CCBaseDialog::Cancel();
}
