// DialogFactory entry points of the pause, exit-notice and result dialogs.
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

void DialogFactory::ShowGameResultDialog(BaseLayer*) {
    RecordLevelOutcome();
    AudioEffectManager::instance()->CloseMusic();
    NotAvailable("the result dialog");
}
void DialogFactory::ShowFaildGameResultDialog(BaseLayer*) { NotAvailable("the result dialog"); }
void DialogFactory::CancelGameResultDialog() {
    if (CCBaseDialog* d = getDialog(kGameResult)) d->CancelNoAnim();
}
void DialogFactory::ShowExitGameNoticeDialog(BaseLayer*, int) { NotAvailable("the exit notice"); }
void DialogFactory::CancelExitGameNoticeDialog() {
    if (CCBaseDialog* d = getDialog(kExitGameNotice)) d->CancelNoAnim();
}
void DialogFactory::ShowPauseGameDialog(BaseLayer*) { NotAvailable("the pause dialog"); }
void DialogFactory::CancelPauseGameDialog() {
    if (CCBaseDialog* d = getDialog(kPause)) d->CancelNoAnim();
}
