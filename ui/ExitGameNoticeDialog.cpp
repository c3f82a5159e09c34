/*
 * Asks a yes/no question on a small panel and carries out the answer: leave the level, replay it
 * or quit the game. CreateUI builds the parts once from init; ShowEyeAnim then picks the question,
 * keeps it in kind_ and starts the animations, so it has to run for each new question. A press
 * lands in BtnClickCallback, which closes the dialog and, on yes alone, branches on kind_.
 * Buttons, label and cat may be null when their image or font is missing, so they are tested
 * before use.
 */
#include "ui/ExitGameNoticeDialog.h"

#include <cmath>
#include <string>

#include "app/UmengUtil.h"
#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BubbleAnim.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "gameplay/LevelLifeCycle.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "tutorial/TeachUtil.h"
#include "ui/DialogFactory.h"
#include "ui/InLevelDialogParts.h"
#include "ui/MyMenuItemSprite.h"
#include "ui/NotificationNames.h"

namespace {
const char* const kWho = "ExitGameNoticeDialog";
const char* const kCatAnimation = "result_cat_lost_effect";
// Marks the looping action, so it can be stopped without touching other actions on the cat.
constexpr int kCatAnimTag = 0x4341;
constexpr float kPanelShrink = 0.95f;
constexpr float kLineWidth = 450;  // before the label's own scale

// A function-local static is built on first use, whatever the order of static initialisation. It
// is returned by reference so that the setter writes the very object the yes branch calls; a later
// hook replaces the earlier one.
std::function<void()>& LeaveLevelHook() {
    static std::function<void()> hook;
    return hook;
}
}  // namespace

void ExitGameNoticeDialog::SetLeaveLevelHook(std::function<void()> hook) { LeaveLevelHook() = std::move(hook); }

ExitGameNoticeDialog* ExitGameNoticeDialog::create() { return eng::CreateWithInit<ExitGameNoticeDialog>(); }

ExitGameNoticeDialog::~ExitGameNoticeDialog() = default;

// Sets the pointers to null without removing the nodes itself, so it belongs before CreateUI,
// which fills them. AddCat takes a non-null cat_ to mean the cat is already in place.
void ExitGameNoticeDialog::InitFiled() {
    CCBaseDialog::InitFiled();
    picture_ = nullptr;
    label_ = nullptr;
    kind_ = kLeaveLevel;
    close_ = yes_ = no_ = nullptr;
    cat_ = nullptr;
}

bool ExitGameNoticeDialog::init() {
    if (!CCBaseDialog::init()) return false;
    DataModel::sharedDataModel()->LoadPlist("game/dialog.plist");
    CreateUI();
    return true;
}

// Turns a point in panel units into a position on the screen. The panel's middle, (320, 267.5),
// lands on (320 * scaleX, 480 * scaleY), and distances from it grow with the uniform scale alone,
// so the parts keep their spacing on any screen shape. With scaleX 1.5 and a scale of 1, x = 600
// gives 480 - 320 + 600 = 760.
eng::Vec2 ExitGameNoticeDialog::GetCCPoint(float x, float y) const {
    Util* u = Util::sharedUtil();
    const float s = u->getScale();
    return eng::Vec2(320 * u->getScaleX() - 320 * s + x * s, 480 * u->getScaleY() - kPanelHeight / 2 * s + y * s);
}

void ExitGameNoticeDialog::CreateUI() {
    const float s = Util::sharedUtil()->getScale();
    // 0.95 of the panel, made by its size rather than its scale, in whole
    // pixels: a nine-slice scaled to fractions shows the seams between its pieces.
    const eng::Size size(std::round(640 * kPanelShrink), std::round(kPanelHeight * kPanelShrink));
    // The size comes to 608 by 508, since 535 * 0.95 = 508.25 is rounded.
    if (auto* panel = inlevel::Panel("dialogBackground.png", size, kWho)) {
        panel->setScale(s);
        const eng::Vec2 at = GetCCPoint(320, 267);
        panel->setPosition(eng::Vec2(std::round(at.x), std::round(at.y)));
        addChild(panel, 2);
    }
    CreateMenu(10);
    auto callback = [this](eng::Ref* sender) { BtnClickCallback(sender); };
    close_ = inlevel::Button("dialog_close1.png", "dialog_close2.png", kClose, GetCCPoint(600, 440), callback, kWho);
    yes_ = inlevel::Button("exitDialog_sure1.png", "exitDialog_sure2.png", kYes, GetCCPoint(170, 100), callback, kWho);
    no_ = inlevel::Button("exitDialog_cancel1.png", "exitDialog_cancel2.png", kNo, GetCCPoint(470, 100), callback, kWho);
    for (MyMenuItemSprite* b : {close_, yes_, no_})
        if (b) AddMenuItem(b);
    AddCat();
    if ((picture_ = inlevel::FrameSprite("exitDialog_info_cn.png", kWho))) {
        picture_->setScale(s);
        picture_->setPosition(GetCCPoint(320, 430));
        addChild(picture_, 2);
    }
    // This wording is only the starting one; ShowEyeAnim sets it for the question. The label wraps
    // in its own units and is scaled afterwards, so a line takes up to 450 * s on the screen.
    label_ = eng::LabelBMFont::create(DataModel::sharedDataModel()->GetString("exitDialog_info"), "fnt/notice.fnt",
                                      kLineWidth, eng::TextAlignment::Center);
    if (label_) {
        label_->setScale(s);
        label_->setPosition(GetCCPoint(320, 190));
        addChild(label_, 2);
    } else {
        eng::Log("%s: font fnt/notice.fnt unavailable; the question is asked by its picture alone", kWho);
    }
}

// Called from CreateUI and again by ShowEyeAnim for each question; once cat_ is set, further calls
// change nothing, so a second cat is not added.
void ExitGameNoticeDialog::AddCat() {
    if (cat_) return;
    // The cat's sheet is the game screen's; a question asked before it was
    // loaded goes without the cat, and the next one tries again.
    if (!(cat_ = eng::Sprite::createWithSpriteFrameName("cat_lost_3.png"))) {
        eng::Log("%s: sprite frame cat_lost_3.png is missing; the question is asked without the cat", kWho);
        return;
    }
    cat_->setScale(Util::sharedUtil()->getScale());
    cat_->setPosition(GetCCPoint(320, 300));
    addChild(cat_, 2);
}

MyMenuItemSprite* ExitGameNoticeDialog::getButton(int tag) const {
    switch (tag) {
    case kClose: return close_;
    case kYes: return yes_;
    case kNo: return no_;
    default: return nullptr;
    }
}

void ExitGameNoticeDialog::ShowEyeAnim(int kind) {
    // The kinds are 1, 2 and 4, not a closed range, so each is compared by name. A 3, for example,
    // is logged and asked as kind 1.
    if (kind != kLeaveLevel && kind != kReplayLevel && kind != kQuitGame) {
        eng::Log("%s: unknown question %d; asking whether to leave the level", kWho, kind);
        kind = kLeaveLevel;
    }
    kind_ = kind;
    AddCat();
    if (cat_) {
        // The loop of an earlier question may still be running; without this stop a second endless
        // one would be added to it.
        cat_->stopActionByTag(kCatAnimTag);
        if (eng::Animate* anim = CachedAnimate(kCatAnimation)) {
            eng::Action* loop = eng::RepeatForever::create(anim);
            loop->setTag(kCatAnimTag);
            cat_->runAction(loop);
        }
    }
    // Stays empty for kQuitGame, and setString below then wipes the words an earlier question left
    // in the reused label.
    const char* text = "";
    DataModel* strings = DataModel::sharedDataModel();
    if (kind == kReplayLevel) {
        inlevel::SetFrame(picture_, "exitDialog_replay_info_cn.png", kWho);
        text = strings->GetString("replay_info");
    } else {
        inlevel::SetFrame(picture_, "exitDialog_info_cn.png", kWho);
        // Quitting the game needs no explanation beyond its picture.
        if (kind == kLeaveLevel) text = strings->GetString("exitDialog_info");
    }
    if (label_) label_->setString(text);
    for (MyMenuItemSprite* b : {close_, yes_, no_})
        if (b) b->EjactShow();
}

void ExitGameNoticeDialog::onEnter() {
    CCBaseDialog::onEnter();
    inlevel::UpdateLevelClockHold(nullptr);
}

void ExitGameNoticeDialog::StopAnims() {
    for (MyMenuItemSprite* b : {close_, yes_, no_})
        if (b) b->StopAnim();
    if (cat_) cat_->stopActionByTag(kCatAnimTag);
}

void ExitGameNoticeDialog::Cancel() {
    StopAnims();
    CCBaseDialog::Cancel();
}

void ExitGameNoticeDialog::onExit() {
    // Closing without this class's Cancel can skip StopAnims, so the endless loop is stopped here
    // as well.
    if (cat_) cat_->stopActionByTag(kCatAnimTag);
    inlevel::UpdateLevelClockHold(this);
    CCBaseDialog::onExit();
}

void ExitGameNoticeDialog::BtnClickCallback(eng::Ref* sender) {
    AudioEffectManager::instance()->PlayAudioEffect(kSoundButton);
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    // Close, no and any tag other than kYes count as a no.
    if (node->getTag() != kYes) {
        Cancel();
        return;
    }
    // Stopped by hand, because this way out takes CancelNoAnim instead of the Cancel above. The
    // dialog has to outlive that call, as kind_ is still read below.
    StopAnims();
    CancelNoAnim();
    DialogFactory* factory = DialogFactory::GetInstance();
    if (kind_ == kQuitGame) {
        // Ends the main loop; the game then leaves with status 0.
        UmengUtil::GetInstance()->MobClickCppEnd();
        return;
    }
    // A level given up counts as a lost one for the level report.
    BaseDataBoard* board = BaseDataBoard::sharedBaseDataBoard();
    // Reached for leaving and for replaying, but not for quitting. A level that is not being
    // played, or whose play has not started, is not reported as failed.
    if (board->getIsPlayingGame() && LevelLifeCycle::shared()->PlayStarted()) {
        const std::string name = UmengUtil::LevelName(BaseData::sharedBaseData()->getCurrentLevel());
        UmengUtil::GetInstance()->MobClickCppFailLevel(name.c_str());
    }
    factory->CancelGameLayerDialog();
    // Replaying ends here: the lent units and the hook below concern leaving alone.
    if (kind_ == kReplayLevel) {
        eng::NotificationCenter::getInstance()->postNotification(notify::kRePlayGame);
        return;
    }
    // A level given up during a lesson hands back the units the lesson lent.
    TeachUtil::sharedTeachUtil()->TakeBackLentProp();
    // The hook comes last, after the other dialogs are cancelled and the lent units taken back.
    // Calling an empty std::function throws, hence the test.
    if (LeaveLevelHook()) LeaveLevelHook()();
}
