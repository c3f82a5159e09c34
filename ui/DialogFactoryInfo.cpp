// DialogFactory entry points of the help, notice and reward dialogs.
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/Log.h"
#include "ui/DialogFactory.h"
#include "ui/FlopRewardDialog.h"
#include "ui/GameHelpDialog.h"
#include "ui/LoginRewardDialog.h"
#include "ui/NoticeDialog.h"

namespace {

// A kept dialog asked for again while it is still up: take it down properly
// first, so its parent's count of shown dialogs stays right.
void TakeDown(CCBaseDialog* dialog) {
    if (dialog->getParent() && dialog->getShowParent())
        dialog->CancelNoAnim();
    else
        dialog->Remove();
}

// The layer a notice goes on when the game screen is not there to hold it:
// the level map, the scene's first screen.
BaseLayer* FallbackParent() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (eng::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<BaseLayer*>(child)) return layer;
    return nullptr;
}

}  // namespace

void DialogFactory::ShowGameHelpDialog(BaseLayer* parent) {
    GameHelpDialog* help = Obtain<GameHelpDialog>(kGameHelp);
    if (!help) return;
    TakeDown(help);
    help->Show(parent);
}

NoticeDialog* DialogFactory::ShowNoticeDialog(BaseLayer* parent, const std::string& text) {
    if (!parent) {
        parent = FallbackParent();
        eng::Log("notice \"%s\": no layer to show it on was given; shown on %s", text.c_str(),
                 parent ? "the level map" : "nothing");
        if (!parent) return nullptr;
    }
    NoticeDialog* notice = Obtain<NoticeDialog>(kNotice);
    if (!notice) return nullptr;
    TakeDown(notice);
    if (text.empty()) eng::Log("notice: an empty message was asked for");
    notice->SetMessage(text.c_str());
    notice->Show(parent);
    return notice;
}

NoticeDialog* DialogFactory::ShowNoticeDialog(const std::string& text) { return ShowNoticeDialog(GetGameLayer(), text); }

void DialogFactory::ShowLoginRewardDialog(BaseLayer* parent) {
    LoginRewardDialog* reward = Obtain<LoginRewardDialog>(kLoginReward);
    if (!reward) return;
    TakeDown(reward);
    reward->Show(parent);
}

void DialogFactory::ShowReceiveLoginRewardDialog(BaseLayer* parent, int streak, int day) {
    // A new dialog each time: it reads today's streak when it is built.
    LoginRewardDialog* reward = LoginRewardDialog::create();
    if (!reward) {
        eng::Log("login reward: the dialog could not be built");
        return;
    }
    reward->ShowReceive(parent, streak, day);
}

void DialogFactory::ShowFlopRewardDialog(BaseLayer* parent) {
    FlopRewardDialog* flop = Obtain<FlopRewardDialog>(kFlopReward);
    if (!flop) return;
    TakeDown(flop);
    flop->Show(parent);
}
