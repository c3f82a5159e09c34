#pragma once
// A scrolling grid of reusable cells laid out in columns of `rows` cells,
// each column filled before the next. Only cells that have come into view are
// made; a cell taken out of use waits in a free list for the data source to
// refill it. Cell i's origin sits at the centre of its slot:
//   x = (floor(i / rows) + 0.5) * w,  y = (rows - 0.5 - i % rows) * h
// (with fill order 0 the column is mirrored: y = (i % rows + 0.5) * h).
// The content is ceil(n / rows) columns of w by rows * h.
#include <set>
#include <vector>

#include "engine/Ref.h"
#include "engine/ScrollView.h"
#include "ui/CCGridViewCell.h"
#include "ui/CCGridViewDataSource.h"
#include "ui/CCGridViewDelegate.h"

class CCGridView : public eng::ScrollView, public eng::ScrollViewDelegate {
public:
    static CCGridView* create(CCGridViewDataSource* dataSource, const eng::Size& viewSize,
                              eng::Node* container = nullptr);
    bool initWithViewSize(const eng::Size& viewSize, eng::Node* container = nullptr) override;

    void setDataSource(CCGridViewDataSource* ds) { dataSource_ = ds; }
    CCGridViewDataSource* getDataSource() const { return dataSource_; }
    void setGridDelegate(CCGridViewDelegate* d) { gridDelegate_ = d; }
    CCGridViewDelegate* getGridDelegate() const { return gridDelegate_; }

    // Where a column starts: 1 (the default) puts cell 0 of a column at its
    // top, 0 at its bottom. A change reloads the cells in use.
    void setVerticalFillOrder(int order);
    int getVerticalFillOrder() const { return fillOrder_; }

    // Recycles every cell, re-measures, returns to the start and fills the view.
    void reloadData();
    // The first free cell (autoreleased: the caller's to refill), or null.
    CCGridViewCell* dequeueCell();
    // The cell in use at i, or null.
    CCGridViewCell* cellAtIndex(unsigned int i) const;
    // Asks the data source for cell i again.
    void updateCellAtIndex(unsigned int i);
    // A cell has been added at i in the data: the cells in use from i on move up one place.
    void insertCellAtIndex(unsigned int i);
    // The cell at i has gone from the data: the cells in use after it move down one place.
    void removeCellAtIndex(unsigned int i);

    void scrollViewDidScroll(eng::ScrollView* view) override;
    void scrollViewDidZoom(eng::ScrollView*) override {}

    bool onTouchBegan(eng::Touch* touch) override;
    void onTouchMoved(eng::Touch* touch) override;
    void onTouchEnded(eng::Touch* touch) override;
    void onTouchCancelled(eng::Touch* touch) override;

    // Cells in use sorted by index, and the free list (for owners and tests).
    std::vector<CCGridViewCell*> getCellsUsed() const;
    size_t getFreeCellCount() const { return cellsFree_.size(); }
    const std::set<unsigned int>& getIndices() const { return indices_; }
    CCGridViewCell* getTouchedCell() const { return touchedCell_; }

    // The slot centre of cell i in the container's space.
    eng::Vec2 offsetFromIndex(unsigned int i) const;
    // The index of the slot holding a container point, before bounds checks.
    long rawIndexFromOffset(const eng::Vec2& p) const;
    // The index of the cell holding a container point, 0 before the first
    // column, -1 beyond the last cell or when there are none.
    long indexFromOffset(eng::Vec2 p) const;

    int columns = 2;  // kept for owners; the layout does not use it
    int rows = 2;     // cells per column

private:
    eng::Size cellSize() const;
    unsigned int count() const;
    int rowCount() const { return rows > 0 ? rows : 1; }
    void updateContentSize();
    void moveCellOutOfSight(CCGridViewCell* cell);
    void addCellIfNecessary(CCGridViewCell* cell);
    void placeCell(CCGridViewCell* cell, unsigned int i);

    CCGridViewDataSource* dataSource_ = nullptr;
    CCGridViewDelegate* gridDelegate_ = nullptr;
    CCGridViewCell* touchedCell_ = nullptr;
    std::set<unsigned int> indices_;
    std::vector<eng::RefPtr<CCGridViewCell>> cellsUsed_;  // sorted by index
    std::vector<eng::RefPtr<CCGridViewCell>> cellsFree_;
    int lastDirection_ = -1;
    bool measuring_ = false;
    int fillOrder_ = 1;
};
