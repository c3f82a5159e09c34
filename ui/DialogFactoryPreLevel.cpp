// DialogFactory entry points of the start dialog and the pre-level notice.
#include "ui/DialogFactory.h"
#include "ui/GamePreNoticeDialog.h"
#include "ui/StartGameDialog.h"

void DialogFactory::ShowStartGameDialog(BaseLayer* parent, int level) {
    StartGameDialog* dialog = Obtain<StartGameDialog>(kStartGame);
    if (!dialog) return;
    // Asked again while still up or sliding out: closed properly first, so the
    // map does not go on counting the earlier one (and ignoring its back key).
    if (dialog->getParent() && dialog->getShowParent())
        dialog->CancelNoAnim();
    else
        dialog->Remove();
    dialog->SetLevel(level);
    dialog->Show(parent);
}

void DialogFactory::UpdateStartGameDialogProperty() {
    if (auto* dialog = static_cast<StartGameDialog*>(getDialog(kStartGame))) dialog->UpdataProperty();
}

void DialogFactory::ShowGamePreNoticeDialog(BaseLayer* parent) {
    GamePreNoticeDialog* notice = Obtain<GamePreNoticeDialog>(kGamePreNotice);
    if (!notice) return;
    // A notice still up from a level that was left under it is closed
    // properly, so its layer stops counting it before it is shown again.
    if (notice->getParent())
        notice->CancelNoAnim();
    else
        notice->Remove();
    notice->CreateUI();
    notice->ShowShadowLayer(parent);
    notice->Show(parent, 500);
}
