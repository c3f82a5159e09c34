// DialogFactory entry points of the help, notice and reward dialogs.
#include "board/BaseDataBoard.h"
#include "engine/Log.h"
#include "gameplay/GameView.h"
#include "media/AudioEffectManager.h"
#include "progress/BaseData.h"
#include "ui/DialogFactory.h"

namespace {
void NotAvailable(const char* what) { eng::Log("DialogFactory: %s is not available in this build", what); }
}  // namespace

void DialogFactory::ShowGameHelpDialog(BaseLayer*) { NotAvailable("the help dialog"); }
NoticeDialog* DialogFactory::ShowNoticeDialog(BaseLayer*, const std::string&) {
    NotAvailable("the notice dialog");
    return nullptr;
}
NoticeDialog* DialogFactory::ShowNoticeDialog(const std::string& text) { return ShowNoticeDialog(GetGameLayer(), text); }
void DialogFactory::ShowLoginRewardDialog(BaseLayer*) { NotAvailable("the login reward dialog"); }
void DialogFactory::ShowReceiveLoginRewardDialog(BaseLayer*) { NotAvailable("the login reward dialog"); }
void DialogFactory::ShowFlopRewardDialog(BaseLayer*) { NotAvailable("the card-flip reward dialog"); }
