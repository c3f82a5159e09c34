/*
 * Lays out one row in unscaled units and leaves scaling to whoever places it. init adds the fixed
 * background and tile, while UpdateUI creates the icon and labels on the first fill and afterwards
 * changes just their content, so a reused row gains no extra children. Both texts are fitted to
 * their space on each fill.
 */
#include "ui/PropertyHelpItem.h"

#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "media/DataModel.h"

namespace {
// Light enough to read on the cream row, dark enough to stay calm.
const eng::Color3B kDescriptionColour(0, 111, 172);
// Tried from left to right until the text fits; the last size stays even if it does not.
constexpr float kDescriptionSizes[] = {25, 20, 18};
// The name sits between the icon tile and the row's right edge.
constexpr float kNameWidth = 380;
}  // namespace

PropertyHelpItem* PropertyHelpItem::create() { return eng::CreateWithInit<PropertyHelpItem>(); }

bool PropertyHelpItem::init() {
    if (!eng::TableViewCell::init()) return false;
    if (auto* back = eng::Scale9Sprite::createWithSpriteFrameName("dialogContextBackground.png")) {
        back->setContentSize(eng::Size(560, 140));
        back->setAnchorPoint(eng::Vec2(0, 0.5f));
        // The panel is 140 high and centred on y 80, which leaves a gap of 10 above and below it
        // in a row of 160.
        back->setPosition(eng::Vec2(0, 80));
        addChild(back, 0);
    } else {
        eng::Log("PropertyHelpItem: sprite frame dialogContextBackground.png is missing; the row has no panel");
    }
    if (auto* tile = eng::Sprite::createWithSpriteFrameName("item_background.png")) {
        tile->setPosition(eng::Vec2(50, 80));
        addChild(tile, 1);
    } else {
        eng::Log("PropertyHelpItem: sprite frame item_background.png is missing; the icon has no tile");
    }
    return true;
}

// A null item leaves the row as it was. Otherwise the row keeps the record in item_ and reads
// everything it shows from there.
void PropertyHelpItem::UpdateUI(PropertyInfoPtr item) {
    if (!item) return;
    item_ = std::move(item);
    DataModel* texts = DataModel::sharedDataModel();
    if (!icon_) {
        icon_ = eng::Sprite::create();
        icon_->setPosition(eng::Vec2(50, 80));
        addChild(icon_, 2);
    }
    if (!icon_->setSpriteFrameByName(item_->Icon))
        eng::Log("PropertyHelpItem: sprite frame %s is missing; the row has no icon", item_->Icon.c_str());
    if (!nameLabel_) {
        nameLabel_ = eng::LabelBMFont::create("", "fnt/property_buy.fnt", 0, eng::TextAlignment::Center);
        if (nameLabel_) {
            nameLabel_->setPosition(eng::Vec2(280, 106));
            addChild(nameLabel_, 2);
        } else {
            eng::Log("PropertyHelpItem: font fnt/property_buy.fnt unavailable; the row has no name");
        }
    }
    if (nameLabel_) {
        // One line: a long name is drawn smaller rather than broken in two.
        nameLabel_->setString(texts->GetString(item_->NameKey));
        // The width is measured after the new text is set. A name 475 wide gets 380 / 475 = 0.8;
        // one of 380 or less gets 1, which also undoes the shrinking left by an earlier item.
        const float w = nameLabel_->getContentSize().width;
        nameLabel_->setScale(w > kNameWidth ? kNameWidth / w : 1.0f);
    }
    if (!descriptionLabel_) {
        descriptionLabel_ = eng::LabelTTF::create("", "", kDescriptionSizes[0], eng::Size(400, 66),
                                                  eng::TextAlignment::Center, eng::VerticalTextAlignment::Center);
        if (descriptionLabel_) {
            descriptionLabel_->setColor(kDescriptionColour);
            descriptionLabel_->setPosition(eng::Vec2(300, 51));
            addChild(descriptionLabel_, 2);
        }
    }
    if (descriptionLabel_) {
        // Two lines at the full size; a longer text steps down so that no
        // line is cut off by the box.
        descriptionLabel_->setString(texts->GetString(item_->AffectKey));
        // The size is set before the lines are counted, since it decides where they break. A text
        // of three lines at 25 is refused, then accepted at 20 if it still takes three; with four
        // lines there it goes on to 18. Each fill starts again from 25.
        for (size_t i = 0; i < sizeof kDescriptionSizes / sizeof *kDescriptionSizes; ++i) {
            descriptionLabel_->setFontSize(kDescriptionSizes[i]);
            if (descriptionLabel_->getLines().size() <= (i == 0 ? 2u : 3u)) break;
        }
    }
}
