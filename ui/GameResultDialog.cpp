/*
 * Ends a level: decides what was won, writes it to the save and shows the pass or the fail on one
 * reusable panel. SetShowData reads the profile, stores a pass through StorePass and only then
 * fills the pass layer, so the numbers on screen are those the save accepted; SetShowFailedData
 * goes straight to the fail. The two layers are built on first use and afterwards hidden or shown,
 * while the buttons sit in the dialog's menu and are switched separately. After a pass, taps stay
 * blocked by buttonsEnabled_ until the stars have lit and ShowFlopReward has run. Each way out
 * stops the looping animations first and then closes this dialog together with the game layer's
 * dialog.
 */
#include "ui/GameResultDialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/UmengUtil.h"
#include "board/Util.h"
#include "bubbles/BubbleAnim.h"
#include "data/BaseDao.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "gameplay/ResultStarSprite.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "ui/DialogFactory.h"
#include "ui/InfoDialogParts.h"
#include "ui/LabelFit.h"
#include "ui/InLevelDialogParts.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/NotificationNames.h"

namespace {
const char* const kWho = "GameResultDialog";
const char* const kCatAnimation = "result_cat_lost_effect";
constexpr float kRaise = 90;          // the panel's elements sit this much (times ScaleY) above centre
constexpr float kEnableAfterFlop = 1.0f;
constexpr int kMaxReplayPassCount = 4;  // from this many passes on, a replay pays the least
constexpr int kLeastCoins = 20;

// Any type other than coin or life gets the diamond picture, so a new reward type needs its own
// case here.
const char* RewardIcon(int type) {
    switch (type) {
    case kRewardCoin: return "game_coin.png";
    case kRewardLife: return "startGameDialog_heart.png";
    default: return "resultDialog_reward_diamond.png";
    }
}
}  // namespace

// ---- GameResultRewardSprite ----

GameResultRewardSprite* GameResultRewardSprite::create(int type) {
    // Two-step creation: the object is handed to the autorelease pool only after InitData
    // succeeds, and a failed one is deleted here because nothing else holds it yet. The caller
    // gets null and must check for it.
    auto* s = new GameResultRewardSprite();
    if (s->InitData(type)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

// Only the tile's own frame is essential. A missing icon, count plate or label leaves a tile that
// still works, with UpdateResultCount doing nothing when there is no label.
bool GameResultRewardSprite::InitData(int type) {
    type_ = type;
    if (!initWithSpriteFrameName("resultDialog_reward_item.png")) {
        eng::Log("GameResultRewardSprite: sprite frame resultDialog_reward_item.png is missing; no reward tile");
        return false;
    }
    const eng::Size size = getContentSize();
    if (eng::Sprite* icon = inlevel::FrameSprite(RewardIcon(type), "GameResultRewardSprite")) {
        icon->setPosition(eng::Vec2(size.width / 2, size.height / 2));
        addChild(icon, 1);
    }
    // The count is centred on the plate when there is one and hangs from the tile itself
    // otherwise, so both the parent and the coordinates change together. The plate's top edge sits
    // 5 below the tile's lower edge; without a plate the label is put at y = -5 - 18 = -23 in the
    // tile's own space.
    eng::Node* holder = this;
    eng::Vec2 at(size.width / 2, -5);
    if (eng::Sprite* plate = inlevel::FrameSprite("resultDialog_reward_count_bg.png", "GameResultRewardSprite")) {
        plate->setAnchorPoint(eng::Vec2(0.5f, 1));
        plate->setPosition(at);
        addChild(plate, 2);
        holder = plate;
        at = eng::Vec2(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
    } else {
        at.y -= 18;
    }
    countLabel_ = eng::LabelTTF::create("0", "Arial", 25);
    if (countLabel_) {
        countLabel_->setPosition(at);
        holder->addChild(countLabel_, 3);
    }
    return true;
}

void GameResultRewardSprite::UpdateResultCount(int n) {
    if (countLabel_) countLabel_->setString(std::to_string(n));
}

// ---- GameResultDialog ----

GameResultDialog* GameResultDialog::create() { return eng::CreateWithInit<GameResultDialog>(); }

GameResultDialog::~GameResultDialog() = default;

// Null layer pointers are what CreatePassLayer and CreateFailedLayer take as "not built yet", and
// the other pointers are tested before use, so each must start out null.
void GameResultDialog::InitFiled() {
    TwoLayerDialog::InitFiled();
    close_ = next_ = replay_ = nullptr;
    hasNextLevel_ = false;
    passLayer_ = failedLayer_ = nullptr;
    for (ResultStarSprite*& s : stars_) s = nullptr;
    scoreLabel_ = nullptr;
    scoreCaption_ = nullptr;
    for (GameResultRewardSprite*& r : rewards_) r = nullptr;
    failureLabel_ = nullptr;
    cat_ = nullptr;
    level_ = 0;
    passed_ = false;
    buttonsEnabled_ = false;
    coinsWon_ = diamondsWon_ = starsWon_ = 0;
}

bool GameResultDialog::init() {
    if (!TwoLayerDialog::init()) return false;
    // The reward icons live on the map's and the start dialog's sheets.
    DataModel::sharedDataModel()->LoadPlist("game/base.plist");
    CreateMenu(20);
    close_ = inlevel::Button("dialog_close1.png", "dialog_close2.png", kClose, PanelPoint(600, 550),
                             [this](eng::Ref* sender) { BtClickCallback(sender); }, kWho);
    if (close_) AddMenuItem(close_);
    return true;
}

// Positions in this dialog are written in panel units and go through here, which keeps the stars,
// cards, labels and buttons raised by the same amount. At a ScaleY of 1, (320, 250) is passed on
// as (320, 340).
eng::Vec2 GameResultDialog::PanelPoint(float x, float y) const {
    return GetCCPoint(x, y + kRaise * Util::sharedUtil()->getScaleY());
}

// The reward type doubles as the index into rewards_. The result is null for a type outside 0 to
// 2, before the pass layer is built, or when the tile could not be made.
GameResultRewardSprite* GameResultDialog::getReward(int type) const {
    return type >= 0 && type < 3 ? rewards_[type] : nullptr;
}

MyMenuItemSprite* GameResultDialog::getButton(int tag) const {
    switch (tag) {
    case kClose: return close_;
    case kReplay: return replay_;
    case kNext: return next_;
    default: return nullptr;
    }
}

// Stars are clamped to 0..3 and index one of two tables. Two stars pay 320 when the pass moves the
// frontier; on a replay they pay 120 with a pass count of 3, but 20 with a count of 4, where the
// stars no longer matter.
int GameResultDialog::CoinsForPass(int stars, bool movesFrontier, int passCount) {
    static const int kFrontier[4] = {0, 120, 320, 520};
    static const int kReplay[4] = {0, 20, 120, 220};
    if (stars < 0) stars = 0;
    if (stars > 3) stars = 3;
    if (movesFrontier) return kFrontier[stars];
    if (passCount < kMaxReplayPassCount) return kReplay[stars];
    return kLeastCoins;
}

// Seconds to wait before the card flip when no star sprite can trigger it: 1 star gives 1, 2 give
// 1.5, 3 or more give 2, and none gives 0.
float GameResultDialog::FlopRewardWait(int stars) {
    static const float kWait[4] = {0, 1, 1.5f, 2};
    return stars <= 0 ? 0 : kWait[stars > 3 ? 3 : stars];
}

// Uses level_, so the callers set that from the profile first.
void GameResultDialog::ReportLevel(bool finished) const {
    const std::string name = UmengUtil::LevelName(level_);
    if (finished)
        UmengUtil::GetInstance()->MobClickCppFinishLevel(name.c_str());
    else
        UmengUtil::GetInstance()->MobClickCppFailLevel(name.c_str());
}

// The order matters: level, score, stars, pass state, next level and diamonds are all read before
// StorePass, which changes the profile they come from. SetPassUI comes after it because a refused
// save zeroes the coins and diamonds to be shown.
void GameResultDialog::SetShowData() {
    // A wait left over from an earlier result must not enable this one's buttons.
    stopAllActions();
    BaseData* profile = BaseData::sharedBaseData();
    level_ = profile->getCurrentLevel();
    setLeaderboardLevel(level_);
    const float score = profile->getAllScore();
    const int stars = profile->GetStar();
    passed_ = profile->IsPassLevel();
    // Asked before the pass moves the frontier, like the coin rule.
    hasNextLevel_ = profile->CheckCurrentLevel();
    diamondsWon_ = passed_ ? profile->DiamondsForPass() : 0;
    passStored_ = false;
    if (passed_) {
        StorePass(stars);
        // The cast drops the fraction, so a score of 1234.9 is shown as 1234.
        SetPassUI(static_cast<int>(score), stars);
        buttonsEnabled_ = false;
    } else {
        profile->CalculateHealth();
        SetFailedUI();
        buttonsEnabled_ = true;
    }
    // Cleared after a pass and a fail alike, so that flags set for this level do not carry over
    // into the next one.
    for (bool& flag : profile->StartPropertyFlags) flag = false;
    if (passed_) {
        ReportLevel(true);
    } else {
        ReportLevel(false);
        AudioEffectManager::instance()->PlayAudioEffect(kSoundUnpassLevel);
    }
}

// Sets coinsWon_ and passStored_, and on a refused write takes back coinsWon_, diamondsWon_ and
// hasNextLevel_ too. It relies on level_, hasNextLevel_ and diamondsWon_ having been set by
// SetShowData.
void GameResultDialog::StorePass(int stars) {
    BaseData* profile = BaseData::sharedBaseData();
    BaseDao* dao = BaseDao::instance();
    UserLevelInfoPtr stored = profile->GetUserLevleInfo(level_);
    // Behind the frontier without a stored result pays the least, like a level played often.
    coinsWon_ = CoinsForPass(stars, hasNextLevel_, stored ? stored->PassCount : kMaxReplayPassCount);
    // The whole end of the level (coins, life, result, frontier, diamond) is one
    // write; the dialog shows what it stored, and the game keeps what the save kept.
    const BaseData::ProfileCheckpoint before = profile->Checkpoint();
    // The checkpoint above has to be taken before anything below touches the profile in memory,
    // since Restore goes back to exactly that state. The batch is opened before the first write so
    // that the coins are part of it.
    BaseDao::WriteBatch batch(*dao);
    // The copy in memory is raised only when the save took the coins (0 means success), which
    // keeps the two in step.
    if (coinsWon_ > 0 && dao->AddCoin(static_cast<float>(coinsWon_)) == 0) {
        if (DBUserInfoPtr user = profile->getUserInfo()) user->Coin += static_cast<float>(coinsWon_);
    }
    profile->AddAndSaveHealthData();
    profile->SavePassLevelData();
    passStored_ = batch.Commit() == 0;
    if (passStored_) return;
    eng::Log("%s: the pass of level %d was refused by the save; nothing of it was kept", kWho, level_);
    // The steps above have already changed the profile in memory, so a failed commit must undo
    // that as well. With hasNextLevel_ false the next button leads back to the map instead of on
    // to a level that was not unlocked in the save.
    profile->Restore(before);
    coinsWon_ = 0;
    diamondsWon_ = 0;
    hasNextLevel_ = false;
}

// Shows the fail without asking the profile whether the level was passed, and stores no pass. The
// buttons work at once, since there are no stars or cards to wait for.
void GameResultDialog::SetShowFailedData() {
    stopAllActions();
    AudioEffectManager::instance()->PlayAudioEffect(kSoundUnpassLevel);
    BaseData* profile = BaseData::sharedBaseData();
    level_ = profile->getCurrentLevel();
    setLeaderboardLevel(level_);
    passed_ = false;
    hasNextLevel_ = false;
    diamondsWon_ = 0;
    buttonsEnabled_ = true;
    profile->CalculateHealth();
    SetFailedUI();
    for (bool& flag : profile->StartPropertyFlags) flag = false;
    ReportLevel(false);
}

// Runs its body once; later results reuse the layer and only change its contents. Sprites that
// cannot be made stay null, and the code that uses them skips those.
void GameResultDialog::CreatePassLayer() {
    if (passLayer_) return;
    const float s = Util::sharedUtil()->getScale();
    passLayer_ = eng::Layer::create();
    addChild(passLayer_, 3);
    if (auto* inner = inlevel::Panel("dialogContextBackground.png", eng::Size(530, 165), kWho)) {
        inner->setScale(s);
        inner->setPosition(PanelPoint(320, 250));
        passLayer_->addChild(inner, 2);
    }
    const float xs[3] = {140, 320, 500};
    for (int i = 0; i < 3; ++i) {
        stars_[i] = ResultStarSprite::create(i + 1);
        if (!stars_[i]) {
            eng::Log("%s: result star frames are missing; star %d is not drawn", kWho, i + 1);
            continue;
        }
        stars_[i]->setScale(s);
        stars_[i]->setPosition(PanelPoint(xs[i], 460));
        passLayer_->addChild(stars_[i], 3);
    }
    scoreCaption_ = eng::LabelTTF::create(DataModel::sharedDataModel()->GetString("result_score"), "Arial", 30);
    if (scoreCaption_) {
        scoreCaption_->setScale(s);
        scoreCaption_->setColor(eng::Color3B(122, 59, 0));
        scoreCaption_->setAnchorPoint(eng::Vec2(0, 0.5f));
        scoreCaption_->setPosition(PanelPoint(90, 360));
        passLayer_->addChild(scoreCaption_, 3);
    }
    scoreLabel_ = eng::LabelBMFont::create("0", "fnt/game_number.fnt", 0, eng::TextAlignment::Right);
    if (scoreLabel_) {
        scoreLabel_->setScale(s);
        // Anchored at its right end, so a longer score grows leftwards to the caption and not off
        // the panel.
        scoreLabel_->setAnchorPoint(eng::Vec2(1, 0.5f));
        scoreLabel_->setPosition(PanelPoint(550, 360));
        passLayer_->addChild(scoreLabel_, 3);
    } else {
        eng::Log("%s: font fnt/game_number.fnt unavailable; the score is not shown", kWho);
    }
    for (int type : {kRewardCoin, kRewardLife, kRewardDiamond}) {
        rewards_[type] = GameResultRewardSprite::create(type);
        if (!rewards_[type]) continue;
        rewards_[type]->setScale(s);
        passLayer_->addChild(rewards_[type], 3);
    }
    next_ = inlevel::Button("resultDialog_pass_next1.png", "resultDialog_pass_next2.png", kNext, PanelPoint(320, 90),
                            [this](eng::Ref* sender) { BtClickCallback(sender); }, kWho);
    // The button goes into the dialog's menu and not into passLayer_, so hiding the layer does not
    // hide it; SetFailedUI does that itself.
    if (next_) AddMenuItem(next_);
}

// Reads diamondsWon_, so it must run after StorePass has settled it. With no diamond the coin and
// life tiles stand at 220 and 420 and the diamond tile is hidden, which makes its x of 0 harmless;
// with one the three stand at 170, 320 and 470.
void GameResultDialog::LayOutRewards() {
    // Two rewards side by side; a diamond makes it three, evenly spaced.
    const bool diamond = diamondsWon_ > 0;
    const float two[2] = {220, 420}, three[3] = {170, 320, 470};
    for (int type : {kRewardCoin, kRewardLife, kRewardDiamond}) {
        GameResultRewardSprite* r = rewards_[type];
        if (!r) continue;
        r->setVisible(type != kRewardDiamond || diamond);
        const float x = diamond ? three[type] : (type < 2 ? two[type] : 0);
        r->setPosition(PanelPoint(x, 260));
    }
}

// Also serves a dialog that showed another result before: it hides what the fail put up, resets
// the stars and then lights the ones won.
void GameResultDialog::SetPassUI(int score, int stars) {
    CreatePassLayer();
    if (failedLayer_) failedLayer_->setVisible(false);
    if (replay_) replay_->setVisible(false);
    passLayer_->setVisible(true);
    starsWon_ = stars;
    if (eng::LabelBMFont* title = getTitleLabel()) title->setString("l  " + std::to_string(level_));
    const float s = Util::sharedUtil()->getScale();
    for (ResultStarSprite* star : stars_) {
        if (!star) continue;
        // The last result's stars stopped wherever their spin and pulse were.
        star->stopAllActions();
        star->setRotation(0);
        star->setScale(s);
        star->ResetStar();
    }
    // The card flip follows the last star won once it has lit and settled, so
    // the player sees every star arrive before the cards cover them.
    const int last = std::min(stars, 3) - 1;
    bool flopFollowsStar = false;
    for (int i = 0; i <= last; ++i) {
        if (!stars_[i]) continue;
        if (i == last) {
            stars_[i]->LightenStar([this] { ShowFlopReward(); });
            flopFollowsStar = true;
        } else {
            stars_[i]->LightenStar();
        }
    }

    if (scoreLabel_) scoreLabel_->setString(std::to_string(score));
    LayOutRewards();
    if (rewards_[kRewardCoin]) rewards_[kRewardCoin]->UpdateResultCount(coinsWon_);
    // A pass is shown with one life, or 0 when the save refused it.
    if (rewards_[kRewardLife]) rewards_[kRewardLife]->UpdateResultCount(passStored_ ? 1 : 0);
    if (rewards_[kRewardDiamond]) rewards_[kRewardDiamond]->UpdateResultCount(diamondsWon_);
    if (next_) {
        next_->setVisible(true);
        next_->EjactShow();
    }
    if (close_) close_->EjactShow();
    // Covers a result with no stars and one whose last star has no sprite. Without it
    // ShowFlopReward would never run and the buttons would stay blocked.
    if (!flopFollowsStar)
        runAction(eng::Sequence::create(eng::DelayTime::create(FlopRewardWait(stars)),
                                        eng::CallFunc::create([this] { ShowFlopReward(); })));
}

// Each of its three ways through ends with the buttons enabled: at once for a refused save or a
// result without stars, and one second after the cards are asked for otherwise.
void GameResultDialog::ShowFlopReward() {
    if (!passStored_) {
        // No card to turn for a pass the save did not take; the player is told why.
        buttonsEnabled_ = true;
        DialogFactory::GetInstance()->ShowNoticeDialog(this, BaseData::RefusedWriteText());
        return;
    }
    if (starsWon_ < 1) {
        buttonsEnabled_ = true;
        return;
    }
    DialogFactory::GetInstance()->ShowFlopRewardDialog(this);
    runAction(eng::Sequence::create(eng::DelayTime::create(kEnableAfterFlop),
                                    eng::CallFunc::create([this] { buttonsEnabled_ = true; })));
}

// Counterpart of CreatePassLayer, also built once. The replay button goes into the menu, so
// SetPassUI has to hide it separately from the layer.
void GameResultDialog::CreateFailedLayer() {
    if (failedLayer_) return;
    const float s = Util::sharedUtil()->getScale();
    failedLayer_ = eng::Layer::create();
    addChild(failedLayer_, 3);
    failureLabel_ = eng::LabelBMFont::create("", "fnt/notice.fnt", 500, eng::TextAlignment::Center);
    if (failureLabel_) {
        failureLabel_->setScale(s);
        failureLabel_->setPosition(PanelPoint(320, 490));
        failedLayer_->addChild(failureLabel_, 3);
    } else {
        eng::Log("%s: font fnt/notice.fnt unavailable; the reason of the fail is not shown", kWho);
    }
    if ((cat_ = eng::Sprite::createWithSpriteFrameName("cat_lost_3.png"))) {
        cat_->setScale(s);
        cat_->setPosition(PanelPoint(320, 317));
        failedLayer_->addChild(cat_, 3);
    } else {
        eng::Log("%s: sprite frame cat_lost_3.png is missing; the fail is shown without the cat", kWho);
    }
    replay_ = inlevel::Button("resultDialog_unpass_replay1.png", "resultDialog_unpass_replay2.png", kReplay,
                              PanelPoint(320, 90), [this](eng::Ref* sender) { BtClickCallback(sender); }, kWho);
    if (replay_) AddMenuItem(replay_);
}

// Needs level_ set and the profile still holding the lost level's counts and score, from which the
// text is worked out. Stars and coins are zeroed so that nothing from an earlier pass remains.
void GameResultDialog::SetFailedUI() {
    CreateFailedLayer();
    if (passLayer_) passLayer_->setVisible(false);
    if (next_) next_->setVisible(false);
    failedLayer_->setVisible(true);
    starsWon_ = 0;
    coinsWon_ = 0;
    if (eng::LabelBMFont* title = getTitleLabel()) title->setString("l  " + std::to_string(level_));
    if (failureLabel_) {
        // The reason, and how far the level was from its goal: the top spaces
        // still taken (the board may have scrolled them out of sight) or the
        // points still missing for the first star.
        BaseData* profile = BaseData::sharedBaseData();
        DataModel* model = DataModel::sharedDataModel();
        const int reason = profile->GetUnPassLevelType();
        std::string text = model->GetStringFormat("unpass_level_condition_%d", reason);
        const int spacesLeft = profile->VacantThreshold() - profile->getVacantPositionCount();
        // Rounded up so that a fraction still missing counts as a whole point: a goal of 1000 with
        // a score of 950.5 gives 50, not 49.
        const int pointsShort = int(std::ceil(profile->GetStarScore(1) - profile->getAllScore()));
        // The second line appears only for its own reason and a positive number; for example, a
        // threshold of 9 with 6 vacant positions adds the text for 3. Other reasons show the first
        // line alone.
        if (reason == 1 && spacesLeft > 0)
            text += "\n" + infodialog::FillNumber(model->GetString("unpass_top_spaces_left"), spacesLeft);
        else if (reason == 2 && pointsShort > 0)
            text += "\n" + infodialog::FillNumber(model->GetString("unpass_score_short"), pointsShort);
        // Two texts now: smaller where they would reach the title above.
        FitLabelToLines(failureLabel_, text, 500 * Util::sharedUtil()->getScale(), 3, Util::sharedUtil()->getScale(),
                        0.6f * Util::sharedUtil()->getScale());
    }
    if (cat_) {
        // The dialog can show several fails, and without this stop a second endless animation
        // would run on top of the first.
        cat_->stopAllActions();
        if (eng::Animate* anim = CachedAnimate(kCatAnimation)) cat_->runAction(eng::RepeatForever::create(anim));
    }
    if (replay_) {
        replay_->setVisible(true);
        replay_->EjactShow();
    }
    if (close_) close_->EjactShow();
}

// Stops what would otherwise go on looping while the dialog is being left. Either layer may not
// have been built, hence the null checks.
void GameResultDialog::HideSmalleStar() {
    for (ResultStarSprite* star : stars_)
        if (star) star->HideSmallStar();
    for (MyMenuItemSprite* b : {close_, next_, replay_})
        if (b) b->StopAnim();
    if (cat_) cat_->stopAllActions();
}

// Shared by the close, replay and next buttons, told apart by tag. A tap during the wait after a
// pass makes its sound but does nothing more.
void GameResultDialog::BtClickCallback(eng::Ref* sender) {
    AudioEffectManager::instance()->PlayAudioEffect(kSoundButton);
    if (!buttonsEnabled_) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    // Cleared before anything else happens, so a second tap while the dialog is closing cannot
    // post a second notification.
    buttonsEnabled_ = false;
    HideSmalleStar();
    DialogFactory* factory = DialogFactory::GetInstance();
    eng::NotificationCenter* centre = eng::NotificationCenter::getInstance();
    // Keep ourselves alive: leaving the level detaches this dialog.
    eng::RefPtr<GameResultDialog> self(this);
    switch (node->getTag()) {
    case kReplay:
        factory->CancelGameLayerDialog();
        centre->postNotification(notify::kRePlayGame);
        CancelNoAnim();
        break;
    case kNext:
        // After a replay of an old level there is no new level to go to: back to the map.
        if (hasNextLevel_) centre->postNotification(notify::kEnterNextLevelGame);
        factory->CancelGameLayerDialog();
        CancelNoAnim();
        break;
    // Close, and any other tag, just leaves the level without posting a replay or next-level
    // notification.
    default:
        CancelNoAnim();
        factory->CancelGameLayerDialog();
        break;
    }
}

// Ignored while another dialog, such as the reward cards or the notice, is open on top. Otherwise
// it leaves in the same order as the close button, and holds a reference to itself because it
// still has work to do after CancelNoAnim.
void GameResultDialog::keyBackClicked() {
    if (IsHaveDialog()) return;
    buttonsEnabled_ = false;
    HideSmalleStar();
    eng::RefPtr<GameResultDialog> self(this);
    CancelNoAnim();
    DialogFactory::GetInstance()->CancelGameLayerDialog();
}
