/*
 * Carries out the purchase of the item on offer and passes the result on. BuyPropertyFlow decides
 * the outcome; on success the props bar is refreshed first, then the dialog factory is told, then
 * the delivery runs, and last any notice is shown. Without an item on offer nothing happens.
 */
#include "ui/BuyPropertyBaseDialog.h"

#include "app/UmengUtil.h"
#include "board/BaseDataBoard.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "gameplay/ReplaySession.h"
#include "media/DataModel.h"
#include "progress/BaseData.h"
#include "progress/PropertyPurchase.h"
#include "ui/DialogFactory.h"
#include "ui/NotificationNames.h"

namespace {
PropsBarListener* g_propsBar = nullptr;
}  // namespace

void BuyPropertyBaseDialog::SetPropsBarListener(PropsBarListener* listener) { g_propsBar = listener; }
PropsBarListener* BuyPropertyBaseDialog::GetPropsBarListener() { return g_propsBar; }

void BuyPropertyBaseDialog::InitFiled() {
    CCBaseDialog::InitFiled();
    item_.reset();
    lastNotice_.clear();
    unlockGate_ = 0;
}

void BuyPropertyBaseDialog::BuyProperty() {
    if (!item_) return;
    // Both are forgotten when the dialog closes itself after a success.
    const PropertyInfoPtr item = item_;
    // Fetched before the purchase because the notice at the end still needs this layer, when the
    // dialog may already have closed.
    BaseLayer* parent = getShowParent();
    const bool playing = BaseDataBoard::sharedBaseDataBoard()->getIsPlayingGame();
    DataModel* texts = DataModel::sharedDataModel();
    PurchaseOutcome outcome =
        BuyPropertyFlow(item->ID, playing, [texts](const char* key) { return std::string(texts->GetString(key)); },
                        BaseData::GateLevel(unlockGate_));

    // Status 0 without an item matches neither branch: nothing is delivered or logged, but a
    // notice text would still be shown.
    if (outcome.Status == 0 && outcome.Item) {
        const PropertyInfo& bought = *outcome.Item;
        if (PropsBarListener* bar = g_propsBar) {
            if (outcome.refreshPropsBar) bar->UpdateProperty(bought.ID);
            // A negative page means the bar stays on the page it shows.
            if (outcome.propsBarPage >= 0) bar->ShowPropertyIndex(outcome.propsBarPage);
        }
        DialogFactory* factory = DialogFactory::GetInstance();
        // This can close the dialog and clear item_, so the code after it works only with locals
        // such as item, outcome and parent.
        factory->NoticeBuyPropertyResult();
        switch (outcome.delivery) {
            case PurchaseOutcome::Delivery::RelieveCurse:
                ReplaySession::shared()->OnCurseRelieved();
                BaseDataBoard::sharedBaseDataBoard()->RelieveCurseBubble();
                break;
            case PurchaseOutcome::Delivery::StartItem:
                factory->UpdateStartGameDialogProperty();
                break;
            case PurchaseOutcome::Delivery::UnlockGate:
                // The map opens the gate and says so itself.
                eng::NotificationCenter::getInstance()->postNotification(notify::kUnlockNewLevel);
                // Leaves the whole method, so a gate purchase skips both the analytics call and
                // the notice below.
                return;
            case PurchaseOutcome::Delivery::None:
                break;
        }
        if (!outcome.analyticsName.empty())
            UmengUtil::GetInstance()->MobClickCppBuy(outcome.analyticsName.c_str(), bought.BuyCount,
                                                     double(bought.Price));
    } else if (outcome.Status != 0) {
        eng::Log("BuyPropertyDialog: item %d not bought (status %d)", item->ID, outcome.Status);
    }
    // A silent outcome ends here and leaves lastNotice_ untouched. A failed purchase also gets
    // this far, so its notice is shown the same way as one after a success.
    if (outcome.NoticeText.empty()) return;
    lastNotice_ = outcome.NoticeText;
    DialogFactory::GetInstance()->ShowNoticeDialog(parent, outcome.NoticeText);
}
