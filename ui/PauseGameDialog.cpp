/*
 * Shows the pause panel over a running level and turns its button presses into actions. Every
 * button comes from one table and reports to BtnClickCallback, which picks the action by the
 * node's tag; the same tag is the button's index in buttons_. Music and sound each have an on and
 * an off button on one spot, of which the one matching the stored setting is meant to be visible.
 * Entering and leaving the scene also update the hold on the level's clock.
 */
#include "ui/PauseGameDialog.h"

#include "board/Util.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "ui/DialogFactory.h"
#include "ui/InLevelDialogParts.h"
#include "ui/MyMenuItemSprite.h"

namespace {
const char* const kWho = "PauseGameDialog";
// The press on replay passes 2 to the question dialog, the press on exit passes 1.
constexpr int kReplayQuestion = 2;
constexpr int kLeaveQuestion = 1;

struct ButtonDef {
    int tag;
    const char* normal;
    const char* selected;
    float x, y;
};
// The tag also indexes buttons_, so it must be unique and below kButtonCount. The on and off
// buttons of a switch share their position on purpose: only one is to be seen at a time, and it
// shows the present state, not the one a press leads to.
const ButtonDef kButtons[] = {
    {PauseGameDialog::kClose, "dialog_close1.png", "dialog_close2.png", 600, 430},
    {PauseGameDialog::kReplay, "pauseDialog_replay1.png", "pauseDialog_replay2.png", 180, 240},
    {PauseGameDialog::kExit, "pauseDialog_exit1.png", "pauseDialog_exit2.png", 460, 240},
    // The small row spreads across the panel under the two big buttons.
    {PauseGameDialog::kHelp, "pauseDialog_help1.png", "pauseDialog_help2.png", 460, 120},
    {PauseGameDialog::kMusicOn, "pauseDialog_music_open.png", "pauseDialog_music_open2.png", 180, 120},
    {PauseGameDialog::kMusicOff, "pauseDialog_music_close.png", "pauseDialog_music_close2.png", 180, 120},
    {PauseGameDialog::kSoundOn, "pauseDialog_audio_open.png", "pauseDialog_audio_open2.png", 320, 120},
    {PauseGameDialog::kSoundOff, "pauseDialog_audio_close.png", "pauseDialog_audio_close2.png", 320, 120},
};
}  // namespace

PauseGameDialog* PauseGameDialog::create() { return eng::CreateWithInit<PauseGameDialog>(); }

PauseGameDialog::~PauseGameDialog() = default;

// Only clears the pointers; the nodes stay where they are. It therefore has to come before
// CreateUI fills the array.
void PauseGameDialog::InitFiled() {
    CCBaseDialog::InitFiled();
    for (MyMenuItemSprite*& b : buttons_) b = nullptr;
}

bool PauseGameDialog::init() {
    if (!CCBaseDialog::init()) return false;
    // Loaded before CreateUI, which looks its pictures up by frame name.
    DataModel::sharedDataModel()->LoadPlist("game/dialog.plist");
    CreateUI();
    return true;
}

// Turns panel points into screen points, keeping the panel centred however the two screen axes are
// stretched. x 320 lands on 320 * getScaleX(), and distances from there grow by the uniform scale:
// with getScaleX() 1.2 and scale 1, x 600 becomes 384 - 320 + 600 = 664.
eng::Vec2 PauseGameDialog::GetCCPoint(float x, float y) const {
    Util* u = Util::sharedUtil();
    const float s = u->getScale();
    return eng::Vec2(320 * u->getScaleX() - 320 * s + x * s, 480 * u->getScaleY() - kPanelHeight / 2 * s + y * s);
}

void PauseGameDialog::CreateUI() {
    const float s = Util::sharedUtil()->getScale();
    if (auto* panel = inlevel::Panel("dialogBackground.png", eng::Size(640, kPanelHeight), kWho)) {
        panel->setScale(s);
        panel->setPosition(GetCCPoint(320, 260));
        addChild(panel, 2);
    }
    if (eng::Sprite* plate = inlevel::FrameSprite("dialog_title_bg.png", kWho)) {
        plate->setScale(s);
        plate->setPosition(GetCCPoint(320, 500));
        addChild(plate, 2);
        if (eng::Sprite* title = inlevel::FrameSprite("pauseDialog_title.png", kWho)) {
            const eng::Size& ps = plate->getContentSize();
            // The title is the plate's child, so it is placed in the plate's unscaled points and
            // takes over its scale; setting the scale here too would apply it twice.
            title->setPosition(eng::Vec2(ps.width / 2, ps.height / 2 - 20));
            plate->addChild(title);
        }
    }
    if (auto* inner = inlevel::Panel("dialogContextBackground.png", eng::Size(530, 275), kWho)) {
        inner->setScale(s);
        // Anchored at its bottom edge, the inner panel reaches from y 60 to 335 and so holds both
        // button rows, at 240 and 120.
        inner->setAnchorPoint(eng::Vec2(0.5f, 0));
        inner->setPosition(GetCCPoint(320, 60));
        addChild(inner, 2);
    }
    CreateMenu(10);
    for (const ButtonDef& def : kButtons) {
        MyMenuItemSprite* b = inlevel::Button(def.normal, def.selected, def.tag, GetCCPoint(def.x, def.y),
                                              [this](eng::Ref* sender) { BtnClickCallback(sender); }, kWho);
        // A button whose pictures are missing leaves a null in buttons_, which is why each use of
        // the array checks first.
        if (!b) continue;
        buttons_[def.tag] = b;
        AddMenuItem(b);
    }
}

MyMenuItemSprite* PauseGameDialog::getButton(int tag) const {
    return tag >= 0 && tag < kButtonCount ? buttons_[tag] : nullptr;
}

// The pop-in is started on all four buttons and visibility is set afterwards, so the stored
// settings have the last word on which button of each pair shows. Any value other than 0 counts as
// on.
void PauseGameDialog::UpdateMusicSwitch() {
    for (int tag : {kMusicOn, kMusicOff, kSoundOn, kSoundOff})
        if (buttons_[tag]) buttons_[tag]->EjactShow();
    BaseData* profile = BaseData::sharedBaseData();
    const bool music = profile->GetMusic() != 0, sound = profile->GetSound() != 0;
    if (buttons_[kMusicOn]) buttons_[kMusicOn]->setVisible(music);
    if (buttons_[kMusicOff]) buttons_[kMusicOff]->setVisible(!music);
    if (buttons_[kSoundOn]) buttons_[kSoundOn]->setVisible(sound);
    if (buttons_[kSoundOff]) buttons_[kSoundOff]->setVisible(!sound);
}

// The four switches are left out here, because their visibility depends on the settings;
// UpdateMusicSwitch pops them in.
void PauseGameDialog::onEnter() {
    CCBaseDialog::onEnter();
    for (int tag : {kClose, kReplay, kExit, kHelp})
        if (buttons_[tag]) buttons_[tag]->EjactShow();
    inlevel::UpdateLevelClockHold(nullptr);
}

// Ends the buttons' endless breathing and passes this dialog to the clock update before the base
// class leaves the scene; onEnter passes null instead.
void PauseGameDialog::onExit() {
    for (MyMenuItemSprite* b : buttons_)
        if (b) b->StopAnim();
    inlevel::UpdateLevelClockHold(this);
    CCBaseDialog::onExit();
}

void PauseGameDialog::BtnClickCallback(eng::Ref* sender) {
    AudioEffectManager::instance()->PlayAudioEffect(kSoundButton);
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    DialogFactory* factory = DialogFactory::GetInstance();
    BaseData* profile = BaseData::sharedBaseData();
    // Swaps the two buttons of a switch in place, without a new pop-in. The setting is stored by
    // the caller just before.
    auto flip = [this](int hide, int show) {
        if (buttons_[hide]) buttons_[hide]->setVisible(false);
        if (buttons_[show]) buttons_[show]->setVisible(true);
    };
    switch (node->getTag()) {
    case kClose:
        Cancel();
        break;
    case kReplay:
    case kExit: {
        // The question goes on the level itself, so it outlives this dialog.
        BaseLayer* level = getShowParent() ? getShowParent() : factory->GetGameLayer();
        // The level is looked up and the question opened before this dialog closes, since
        // getShowParent is this dialog's own link to the level; the game layer stands in when
        // there is none.
        factory->ShowExitGameNoticeDialog(level, node->getTag() == kReplay ? kReplayQuestion : kLeaveQuestion);
        CancelNoAnim();
        break;
    }
    case kHelp:
        // Help opens on top of this dialog, which stays open beneath it.
        factory->ShowGameHelpDialog(this);
        break;
    case kMusicOn:
        profile->SetMusic(0);
        flip(kMusicOn, kMusicOff);
        break;
    case kMusicOff:
        profile->SetMusic(1);
        flip(kMusicOff, kMusicOn);
        break;
    case kSoundOn:
        profile->SetSound(0);
        flip(kSoundOn, kSoundOff);
        break;
    case kSoundOff:
        profile->SetSound(1);
        flip(kSoundOff, kSoundOn);
        break;
    default:
        break;
    }
}
