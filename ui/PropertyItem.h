#pragma once
// One cell of the props bar: the prop's icon on its tile, the number owned
// (or a "+" when none is left), the lock below the prop's first level and the
// glow while a prop that lasts the level is working. A tap uses the prop.
#include <functional>

#include "data/ConfigRecords.h"
#include "ui/CCGridViewCell.h"

namespace eng {
class Sprite;
}  // namespace eng
class GamePropertySprite;
class MySprite;
class PropertyCountSprite;

class PropertyItem : public CCGridViewCell {
public:
    // The bar is a low shelf under the baskets: the 88-point tile art is drawn
    // at about half size there, and the badge a little larger so it reads.
    static constexpr float kTileArt = 88, kFaceScale = 0.5f, kIconScale = 1.2f, kBadgeScale = 0.8f;
    static constexpr float kTile = kTileArt * kFaceScale;
    static PropertyItem* create();
    bool init() override;

    // Shows `info` (null: keeps what is shown and does nothing more).
    void UpdateUI(const PropertyInfoPtr& info);
    // The prop may be used now: already working, or at least one owned.
    bool JudgeUseable() const;
    // The highlight of a touch: nothing to show.
    void SetTouchBegan() {}
    // A tap: uses the prop, offers it for diamonds when none is owned. True
    // when the prop was used.
    bool SetTouchEnded();

    const PropertyInfoPtr& getInfo() const { return info_; }
    bool getLocked() const { return locked_; }
    // A prop that lasts the level (the line, the de-icer, the fan) is working.
    bool getInUse() const;
    // The bar keeps what is in use per prop, so it survives the cell being
    // recycled for another prop while the bar scrolls. Not owned.
    void setOwner(GamePropertySprite* bar) { owner_ = bar; }
    void reset() override {
        CCGridViewCell::reset();
        inUse_ = false;
    }
    eng::Node* getFace() const { return face_; }
    eng::Sprite* getIconSprite() const { return iconSprite_; }
    eng::Sprite* getInUseSprite() const { return inUseSprite_; }
    eng::Sprite* getLockSprite() const { return lockSprite_; }
    MySprite* getPlusSprite() const { return plusSprite_; }
    PropertyCountSprite* getCountSprite() const { return countSprite_; }

private:
    // The prop's effect; false when it cannot be used now (nothing is spent).
    bool CarryOut();
    void ShowInUse();
    void MarkInUse();
    // The de-icer and the fan work once a level: a second tap is told so.
    bool UseOncePerLevel(const std::function<void()>& effect);
    eng::Sprite* Frame(eng::Sprite*& slot, const char* name, int z);
    // Where the badge and the "+" hang by their top right corner: the tile's.
    eng::Vec2 BadgeCorner() const;

    PropertyInfoPtr info_;
    eng::Node* face_ = nullptr;           // the tile and what is drawn on it
    eng::Sprite* iconSprite_ = nullptr;   // children, made on first need
    eng::Sprite* inUseSprite_ = nullptr;
    eng::Sprite* lockSprite_ = nullptr;
    MySprite* plusSprite_ = nullptr;
    PropertyCountSprite* countSprite_ = nullptr;
    GamePropertySprite* owner_ = nullptr;
    bool locked_ = false;
    bool inUse_ = false;  // without an owner
};
