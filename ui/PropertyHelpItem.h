#pragma once
// One row of the prop help list: the prop's icon on its tile, its name and
// what it does. Rows are reused as the list scrolls; UpdateUI refills one.
#include "data/ConfigRecords.h"
#include "engine/TableView.h"

namespace eng {
class LabelBMFont;
class LabelTTF;
class Sprite;
}  // namespace eng

class PropertyHelpItem : public eng::TableViewCell {
public:
    static PropertyHelpItem* create();
    bool init() override;
    void UpdateUI(PropertyInfoPtr item);

    const PropertyInfoPtr& getItem() const { return item_; }
    eng::Sprite* getIcon() const { return icon_; }
    eng::LabelBMFont* getNameLabel() const { return nameLabel_; }
    eng::LabelTTF* getDescriptionLabel() const { return descriptionLabel_; }

private:
    PropertyInfoPtr item_;
    eng::Sprite* icon_ = nullptr;
    eng::LabelBMFont* nameLabel_ = nullptr;
    eng::LabelTTF* descriptionLabel_ = nullptr;
};
