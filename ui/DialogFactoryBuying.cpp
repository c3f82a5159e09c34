// DialogFactory entry points of the buy, unlock and prop-help dialogs.
#include "board/BaseDataBoard.h"
#include "engine/Log.h"
#include "gameplay/GameView.h"
#include "media/AudioEffectManager.h"
#include "progress/BaseData.h"
#include "ui/DialogFactory.h"

namespace {
void NotAvailable(const char* what) { eng::Log("DialogFactory: %s is not available in this build", what); }
}  // namespace

void DialogFactory::ShowBuyPropertyDialog(BaseLayer*, PropertyInfoPtr) { NotAvailable("the buy dialog"); }
void DialogFactory::ShowBuyPropertyDialog(PropertyInfoPtr prop) { ShowBuyPropertyDialog(GetGameLayer(), prop); }
void DialogFactory::UpdateBuyPropertyDialog() {}
void DialogFactory::ShowBuyUnlockPropertyDialog(BaseLayer*, int) { NotAvailable("the unlock dialog"); }
void DialogFactory::NoticeBuyPropertyResult() {}
void DialogFactory::ShowPropertyHelpDialog(BaseLayer*, int) { NotAvailable("the prop help dialog"); }
