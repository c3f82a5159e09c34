// DialogFactory entry points of the buy, unlock and prop-help dialogs.
#include "engine/Log.h"
#include "ui/BuyPropertyDialog.h"
#include "ui/DialogFactory.h"
#include "ui/PropertyHelpDialog.h"

namespace {
// A dialog asked for again while it is still up (or still sliding out) is
// taken down properly first, so its layer's count of dialogs stays right.
void TakeDown(CCBaseDialog* dialog) {
    if (dialog->getShowParent()) dialog->CancelNoAnim();
    else dialog->Remove();
}
}  // namespace

void DialogFactory::ShowBuyPropertyDialog(BaseLayer* parent, PropertyInfoPtr prop) {
    if (!parent) {
        eng::Log("DialogFactory: the buy dialog has no layer to be shown on");
        return;
    }
    if (!prop) {
        eng::Log("DialogFactory: the buy dialog was asked for no item");
        return;
    }
    BuyPropertyDialog* dialog = Obtain<BuyPropertyDialog>(kBuyProperty);
    if (!dialog) return;
    TakeDown(dialog);
    dialog->SetBuyInfo(prop);
    dialog->Show(parent);
}

void DialogFactory::ShowBuyPropertyDialog(PropertyInfoPtr prop) { ShowBuyPropertyDialog(GetGameLayer(), prop); }

void DialogFactory::UpdateBuyPropertyDialog() {
    if (auto* dialog = static_cast<BuyPropertyDialog*>(getDialog(kBuyProperty))) dialog->UpdateUI();
}

void DialogFactory::ShowBuyUnlockPropertyDialog(BaseLayer* parent, int lockIndex) {
    if (!parent) {
        eng::Log("DialogFactory: the unlock dialog has no layer to be shown on");
        return;
    }
    BuyPropertyDialog* dialog = Obtain<BuyPropertyDialog>(kBuyProperty);
    if (!dialog) return;
    TakeDown(dialog);
    dialog->SetBuyUnlockInfo(lockIndex);
    // Without item 200 in the configuration there is nothing to offer.
    if (!dialog->getBuyItem()) return;
    dialog->Show(parent);
}

void DialogFactory::NoticeBuyPropertyResult() {
    if (auto* dialog = static_cast<BuyPropertyDialog*>(getDialog(kBuyProperty))) dialog->BuyPropertyResult();
}

void DialogFactory::ShowPropertyHelpDialog(BaseLayer* parent, int type) {
    if (!parent) {
        eng::Log("DialogFactory: the prop help has no layer to be shown on");
        return;
    }
    PropertyHelpDialog* dialog = Obtain<PropertyHelpDialog>(kPropertyHelp);
    if (!dialog) return;
    TakeDown(dialog);
    dialog->Show(parent);
    dialog->UpdatePropertyHelp(type);
}
