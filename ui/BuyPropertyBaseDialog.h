#pragma once
// The part of the diamond offer that does not depend on its looks: the item on
// offer and the purchase itself, with the hand-over of what was bought.
#include <string>

#include "data/ConfigRecords.h"
#include "ui/CCBaseDialog.h"

// The props bar at the bottom of the game screen shows how many of each prop
// the player owns. It registers here to hear about a prop bought from this
// dialog, so the count changes at once while the dialog closes.
class PropsBarListener {
public:
    virtual ~PropsBarListener() = default;
    // The owned count of item `id` changed in the save.
    virtual void UpdateProperty(int id) = 0;
    // Turn the bar to the page holding the item just bought (`page` when the
    // bar does not show it).
    virtual void ShowPropertyIndex(int page) = 0;
};

class BuyPropertyBaseDialog : public CCBaseDialog {
public:
    // Not owned: the bar removes itself (null) before it goes away.
    static void SetPropsBarListener(PropsBarListener* listener);
    static PropsBarListener* GetPropsBarListener();

    void InitFiled() override;

    // Spends the diamonds on the item on offer and hands it over; shows the
    // notice the outcome calls for over the layer this dialog is shown on.
    virtual void BuyProperty();

    const PropertyInfoPtr& getBuyItem() const { return item_; }
    // The text of the last notice a purchase asked for ("" when none since the
    // offer was made), so a caller can tell a silent success from a notice.
    const std::string& getLastNoticeText() const { return lastNotice_; }

protected:
    PropertyInfoPtr item_;
    std::string lastNotice_;
    int unlockGate_ = 0;  // the gate on offer (item 200), 0 for any other offer
};
