// Entry points of the dialogs that are built with the pre-level, in-level,
// reward and information screens. Until a dialog's class exists its entry
// point only reports that nothing could be shown, so callers keep working.
#include "board/BaseDataBoard.h"
#include "engine/Log.h"
#include "gameplay/GameView.h"
#include "media/AudioEffectManager.h"
#include "progress/BaseData.h"
#include "ui/DialogFactory.h"

namespace {
void NotAvailable(const char* what) { eng::Log("DialogFactory: %s is not available in this build", what); }

// What the result dialog records when it takes over a finished level: a pass
// is saved with its score and stars and gives back the life it cost; a fail
// only brings the lives up to date. The chosen start items are spent either way.
void RecordLevelOutcome() {
    BaseDataBoard* board = BaseDataBoard::sharedBaseDataBoard();
    BaseData* profile = BaseData::sharedBaseData();
    if (board->IsPassLevel()) {
        profile->AddAndSaveHealthData();
        if (!board->SavePassLevelData()) eng::Log("DialogFactory: the result of level %d could not be stored",
                                                  profile->getCurrentLevel());
    } else {
        profile->CalculateHealth();
        AudioEffectManager::instance()->PlayAudioEffect(kSoundUnpassLevel);
    }
    for (bool& flag : board->StartPropertyFlags) flag = false;
}
}  // namespace

void DialogFactory::ShowStartGameDialog(BaseLayer*, int) { NotAvailable("the start dialog"); }
void DialogFactory::UpdateStartGameDialogProperty() {}
void DialogFactory::ShowGamePreNoticeDialog(BaseLayer*) {
    NotAvailable("the pre-level notice");
    // The notice ends by starting the level; without it the level starts at once.
    if (GameView* view = GameView::sharedGameView()) view->StartGame();
}
void DialogFactory::ShowGameResultDialog(BaseLayer*) {
    RecordLevelOutcome();
    AudioEffectManager::instance()->CloseMusic();
    NotAvailable("the result dialog");
}
void DialogFactory::ShowFaildGameResultDialog(BaseLayer*) { NotAvailable("the result dialog"); }
void DialogFactory::CancelGameResultDialog() {
    if (CCBaseDialog* d = getDialog(kGameResult)) d->CancelNoAnim();
}
void DialogFactory::ShowBuyPropertyDialog(BaseLayer*, PropertyInfoPtr) { NotAvailable("the buy dialog"); }
void DialogFactory::ShowBuyPropertyDialog(PropertyInfoPtr prop) { ShowBuyPropertyDialog(GetGameLayer(), prop); }
void DialogFactory::UpdateBuyPropertyDialog() {}
void DialogFactory::ShowBuyUnlockPropertyDialog(BaseLayer*, int) { NotAvailable("the unlock dialog"); }
void DialogFactory::NoticeBuyPropertyResult() {}
void DialogFactory::ShowGameHelpDialog(BaseLayer*) { NotAvailable("the help dialog"); }
void DialogFactory::ShowExitGameNoticeDialog(BaseLayer*, int) { NotAvailable("the exit notice"); }
void DialogFactory::CancelExitGameNoticeDialog() {
    if (CCBaseDialog* d = getDialog(kExitGameNotice)) d->CancelNoAnim();
}
void DialogFactory::ShowPauseGameDialog(BaseLayer*) { NotAvailable("the pause dialog"); }
void DialogFactory::CancelPauseGameDialog() {
    if (CCBaseDialog* d = getDialog(kPause)) d->CancelNoAnim();
}
NoticeDialog* DialogFactory::ShowNoticeDialog(BaseLayer*, const std::string&) {
    NotAvailable("the notice dialog");
    return nullptr;
}
NoticeDialog* DialogFactory::ShowNoticeDialog(const std::string& text) { return ShowNoticeDialog(GetGameLayer(), text); }
void DialogFactory::ShowPropertyHelpDialog(BaseLayer*, int) { NotAvailable("the prop help dialog"); }
void DialogFactory::ShowLoginRewardDialog(BaseLayer*) { NotAvailable("the login reward dialog"); }
void DialogFactory::ShowFlopRewardDialog(BaseLayer*) { NotAvailable("the card-flip reward dialog"); }
