#pragma once
// The props bar: a strip at the bottom of the game screen with a row of prop
// cells that scrolls sideways, four cells to a page. It shows every prop the
// current level has unlocked and the next two still locked, and listens to
// the diamond offer so a prop bought there is used at once.
#include <set>
#include <vector>

#include "data/ConfigRecords.h"
#include "engine/Sprite.h"
#include "ui/BuyPropertyBaseDialog.h"
#include "ui/CCGridView.h"

class BaseData;
class PropertyItem;
class Util;

class GamePropertySprite : public eng::Sprite,
                           public CCGridViewDataSource,
                           public CCGridViewDelegate,
                           public PropsBarListener {
public:
    static constexpr float kViewWidth = 580, kViewHeight = 92;
    static constexpr float kViewLeft = -290;  // from the bar's centre
    static constexpr float kCellWidth = 100, kCellHeight = 92;
    static constexpr float kPageWidth = 400;  // four cells
    static constexpr int kFirstProp = 4, kLastProp = 13;
    static constexpr int kLockedShown = 2;
    static constexpr int kPropsPerPage = 4;

    static GamePropertySprite* create();
    bool init() override;
    ~GamePropertySprite() override;
    void onExit() override;

    // Builds the background, the list and the grid view afresh.
    void InitUI();
    // Re-reads the props from the save and picks the ones the bar shows.
    void GetPropertyData();
    // Re-reads and rebuilds the cells now.
    void Reload();
    // Re-reads and rebuilds the cells on the next frame.
    void ReloadNextFrame();
    // Rebuilds with the prop `id` used as soon as its cell is made.
    void ReloadAndUse(int id);
    // Page n (from 1) shows the cells from 4(n-1) on; the last one ends at the last cell.
    void ShowPage(int n);
    // The page that shows prop `id`, 0 when the bar does not list it.
    int PageOf(int id) const;

    bool SetTouchBegan(eng::Touch* touch);
    void SetTouchMoved(eng::Touch* touch);
    void SetTouchEnded(eng::Touch* touch);

    // The diamond offer's listener.
    void UpdateProperty(int id) override;
    void ShowPropertyIndex(int page) override;

    // Grid view data source and delegate.
    eng::Size cellSizeForGrid(CCGridView* view) override;
    CCGridViewCell* GridCellAtIndex(CCGridView* view, unsigned int idx) override;
    unsigned int numberOfCellsInGridView(CCGridView* view) override;
    void GridCellTouched(CCGridView* view, CCGridViewCell* cell, eng::Touch* touch) override;
    void GridCellHighlight(CCGridView* view, CCGridViewCell* cell) override;

    CCGridView* getGridView() const { return gridView_; }
    const std::vector<PropertyInfoPtr>& getProps() const { return props_; }
    bool getReloadPending() const { return reloadPending_; }
    // The prop waiting for its cell to be used (ReloadAndUse), 0 for none.
    int getPendingAutoUse() const { return autoUse_ ? autoUseID_ : 0; }
    // The cell showing prop `id`, or null when it is not in use.
    PropertyItem* ItemFor(int id) const;
    // Props that last the level and have been used in this one.
    bool IsInUse(int id) const { return inUse_.count(id) != 0; }
    void SetInUse(int id) { inUse_.insert(id); }

private:
    Util* util_ = nullptr;
    BaseData* baseData_ = nullptr;
    CCGridView* gridView_ = nullptr;  // a child
    std::vector<PropertyInfoPtr> props_;
    bool haveList_ = false;
    eng::Vec2 origin_;
    bool autoUse_ = false;
    int autoUseID_ = 0;
    bool reloadPending_ = false;
    bool touching_ = false;
    int boughtID_ = 0;  // the prop the offer just sold, until it turns the page
    std::set<int> inUse_;  // cleared when the bar is built for a level
};
