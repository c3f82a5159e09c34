// DialogFactory entry points of the pause, exit-notice and result dialogs.
#include "engine/Log.h"
#include "media/AudioEffectManager.h"
#include "ui/DialogFactory.h"
#include "ui/ExitGameNoticeDialog.h"
#include "ui/GameResultDialog.h"
#include "ui/PauseGameDialog.h"

namespace {
// A dialog asked for again while it is still up (or still sliding out) is
// closed properly first, so the layer's count of open dialogs stays right.
void Detach(CCBaseDialog* d) {
    if (d && d->getParent()) d->CancelNoAnim();
}
}  // namespace

void DialogFactory::ShowGameResultDialog(BaseLayer* parent) {
    GameResultDialog* d = Obtain<GameResultDialog>(kGameResult);
    if (!d) return;
    // The result on screen has already been recorded and paid; a second
    // request for the same end of level must not pay it again.
    if (parent && d->getParent() == parent) {
        eng::Log("DialogFactory: the result of level %d is already shown; not recorded again", d->getLevel());
        return;
    }
    Detach(d);
    d->SetShowData();
    eng::Log("DialogFactory: the result dialog of level %d, %s", d->getLevel(), d->getPassed() ? "passed" : "failed");
    d->Show(parent);
    AudioEffectManager::instance()->CloseMusic();
}

void DialogFactory::ShowFaildGameResultDialog(BaseLayer* parent) {
    GameResultDialog* d = Obtain<GameResultDialog>(kGameResult);
    if (!d) return;
    Detach(d);
    d->SetShowFailedData();
    eng::Log("DialogFactory: the result dialog of level %d, failed", d->getLevel());
    d->Show(parent);
    AudioEffectManager::instance()->CloseMusic();
}

void DialogFactory::CancelGameResultDialog() {
    if (CCBaseDialog* d = getDialog(kGameResult)) d->CancelNoAnim();
}

void DialogFactory::ShowExitGameNoticeDialog(BaseLayer* parent, int kind) {
    ExitGameNoticeDialog* d = Obtain<ExitGameNoticeDialog>(kExitGameNotice);
    if (!d) return;
    Detach(d);
    d->ShowEyeAnim(kind);
    d->Show(parent);
}

void DialogFactory::CancelExitGameNoticeDialog() {
    if (CCBaseDialog* d = getDialog(kExitGameNotice)) d->CancelNoAnim();
}

void DialogFactory::ShowPauseGameDialog(BaseLayer* parent) {
    PauseGameDialog* d = Obtain<PauseGameDialog>(kPause);
    if (!d) return;
    Detach(d);
    d->UpdateMusicSwitch();
    d->Show(parent);
}

void DialogFactory::CancelPauseGameDialog() {
    if (CCBaseDialog* d = getDialog(kPause)) d->CancelNoAnim();
}
