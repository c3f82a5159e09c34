/*
 * Shows a text message on a panel with an OK and a close button, both of which dismiss it. init
 * builds the widgets once through CreateUI; SetMessage then fills in the text, shrinks it to fit
 * and pops the buttons in. Each widget may be null if it could not be made, so the later steps
 * test for that.
 */
#include "ui/NoticeDialog.h"

#include <algorithm>

#include "board/Util.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "media/AudioEffectManager.h"
#include "media/DataModel.h"
#include "ui/InfoDialogParts.h"
#include "ui/MyMenuItemSprite.h"

namespace {
// The inner panel is 220 high; the message keeps a margin inside it.
constexpr float kMessageHeight = 196;
constexpr float kMessageWidth = 480;
// The floor for shrinking; text still too tall at half size is shown at that size.
constexpr float kSmallestScale = 0.5f;
}  // namespace

NoticeDialog* NoticeDialog::create() { return eng::CreateWithInit<NoticeDialog>(); }

NoticeDialog::~NoticeDialog() = default;

// Has to run before CreateUI, since it would otherwise drop the pointers that SetMessage and
// Cancel work with.
void NoticeDialog::InitFiled() {
    CCBaseDialog::InitFiled();
    message_ = nullptr;
    ok_ = close_ = nullptr;
}

bool NoticeDialog::init() {
    if (!CCBaseDialog::init()) return false;
    CreateUI();
    return true;
}

eng::Vec2 NoticeDialog::GetCCPoint(float x, float y) const { return infodialog::PanelPoint(kPanelHeight, x, y); }

void NoticeDialog::CreateUI() {
    infodialog::EnsureSheet("game/dialog.plist");
    const float s = Util::sharedUtil()->getScale();
    if (eng::Scale9Sprite* bg = infodialog::Panel("dialogBackground.png", 640, kPanelHeight)) {
        bg->setScale(s);
        bg->setPosition(GetCCPoint(320, 260));
        addChild(bg, 2);
    }
    CreateMenu(10);
    auto onButton = [this](eng::Ref* sender) { ButtonCallback(sender); };
    close_ = infodialog::Button("dialog_close1.png", "dialog_close2.png", "", s, onButton);
    if (close_) {
        close_->setPosition(GetCCPoint(600, 430));
        AddMenuItem(close_, 0, kTagClose);
    }
    ok_ = infodialog::Button("exitDialog_sure1.png", "exitDialog_sure2.png", "", s, onButton);
    if (ok_) {
        ok_->setPosition(GetCCPoint(320, 100));
        AddMenuItem(ok_, 0, kTagOk);
    }
    if (eng::Scale9Sprite* inner = infodialog::Panel("dialogContextBackground.png", 530, 220)) {
        // Anchored at its bottom edge: from 180 and 220 high, its middle is at 290, where the
        // message is centred.
        inner->setAnchorPoint(eng::Vec2(0.5f, 0));
        inner->setScale(s);
        inner->setPosition(GetCCPoint(320, 180));
        addChild(inner, 2);
    }
    message_ = eng::LabelBMFont::create("", "fnt/notice_dialog.fnt", kMessageWidth * s, eng::TextAlignment::Center);
    if (message_) {
        // Chinese breaks between any two characters; English only at spaces, so words stay whole.
        message_->setLineBreakWithoutSpace(DataModel::GetLanguage() != "en");
        message_->setScale(s);
        message_->setPosition(GetCCPoint(320, 290));
        // Above both panels, which are at 2.
        addChild(message_, 4);
    } else {
        eng::Log("notice dialog: the font fnt/notice_dialog.fnt cannot be read; notices show no text");
    }
}

// A null text leaves the message as it was, but the buttons still pop in.
void NoticeDialog::SetMessage(const char* text) {
    if (text && message_) {
        // A long message shrinks, re-wrapped to the full width at every step, until it
        // fits the inner panel instead of running over its edges.
        const float s = Util::sharedUtil()->getScale();
        float k = 1;
        message_->setString(text);
        for (;;) {
            // The label is drawn at k times its size, so the wrapping width grows by 1 / k to keep
            // the drawn width constant. At k = 0.5 lines wrap at twice the width.
            message_->setWidth(kMessageWidth * s / k);
            // The height is compared as drawn: 240 is too tall at k = 1, but would fit at 0.8 as
            // 192.
            if (message_->getContentSize().height * k <= kMessageHeight || k <= kSmallestScale) break;
            // The clamp makes k land exactly on the floor, so the loop is sure to end.
            k = std::max(kSmallestScale, k - 0.05f);
        }
        message_->setScale(s * k);
    }
    for (MyMenuItemSprite* b : {ok_, close_})
        if (b) b->EjactShow();
}

void NoticeDialog::ButtonCallback(eng::Ref*) {
    AudioEffectManager::instance()->PlayAudioEffect(kSoundButton);
    Cancel();
}

void NoticeDialog::Cancel() {
    // The buttons stop and return to their base scale before the base class closes the dialog.
    for (MyMenuItemSprite* b : {ok_, close_})
        if (b) b->StopAnim();
    CCBaseDialog::Cancel();
}
