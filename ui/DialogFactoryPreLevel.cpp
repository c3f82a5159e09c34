// DialogFactory entry points of the start dialog and the pre-level notice.
#include "board/BaseDataBoard.h"
#include "engine/Log.h"
#include "gameplay/GameView.h"
#include "media/AudioEffectManager.h"
#include "progress/BaseData.h"
#include "ui/DialogFactory.h"

namespace {
void NotAvailable(const char* what) { eng::Log("DialogFactory: %s is not available in this build", what); }
}  // namespace

void DialogFactory::ShowStartGameDialog(BaseLayer*, int) { NotAvailable("the start dialog"); }
void DialogFactory::UpdateStartGameDialogProperty() {}
void DialogFactory::ShowGamePreNoticeDialog(BaseLayer*) {
    NotAvailable("the pre-level notice");
    // The notice ends by starting the level; without it the level starts at once.
    if (GameView* view = GameView::sharedGameView()) view->StartGame();
}
