#pragma once
// A table view: a scroll view showing one row (or column) of cells from a
// data source. Only cells inside the viewport exist; a cell that scrolls out
// is recycled into a free list, and the data source takes cells from there
// (dequeueCell) before making new ones.
#include <set>
#include <string>
#include <vector>

#include "engine/ScrollView.h"

namespace eng {

class TableView;

class TableViewCell : public Node {
public:
    static constexpr unsigned int INVALID_INDEX = 0xffffffffu;
    static TableViewCell* create();
    unsigned int getIdx() const { return idx_; }
    void setIdx(unsigned int i) { idx_ = i; }
    // Forgets the index (the cell waits for reuse).
    virtual void reset() { idx_ = INVALID_INDEX; }
    void setReuseIdentifier(const std::string& id) { reuseIdentifier_ = id; }
    const std::string& getReuseIdentifier() const { return reuseIdentifier_; }

private:
    unsigned int idx_ = INVALID_INDEX;
    std::string reuseIdentifier_;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // The size of every cell, unless tableCellSizeForIndex says otherwise.
    virtual Size cellSizeForTable(TableView*) { return Size(); }
    virtual Size tableCellSizeForIndex(TableView* table, unsigned int) { return cellSizeForTable(table); }
    virtual TableViewCell* tableCellAtIndex(TableView* table, unsigned int idx) = 0;
    virtual unsigned int numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // A tap (no scroll) that began and ended on the cell.
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void tableCellHighlight(TableView*, TableViewCell*) {}
    virtual void tableCellUnhighlight(TableView*, TableViewCell*) {}
    virtual void tableCellWillRecycle(TableView*, TableViewCell*) {}
};

enum class TableViewVerticalFillOrder { TopDown, BottomUp };

class TableView : public ScrollView {
public:
    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize, Node* container = nullptr);
    ~TableView() override;
    bool initWithViewSize(const Size& viewSize, Node* container = nullptr) override;

    void setDataSource(TableViewDataSource* ds) { dataSource_ = ds; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    void setTableDelegate(TableViewDelegate* d) { tableDelegate_ = d; }
    TableViewDelegate* getTableDelegate() const { return tableDelegate_; }
    void setVerticalFillOrder(TableViewVerticalFillOrder order);
    TableViewVerticalFillOrder getVerticalFillOrder() const { return fillOrder_; }

    // Recycles every cell, re-measures, returns to the start and fills the view.
    void reloadData();
    // A free cell (autoreleased, yours to refill), or null.
    TableViewCell* dequeueCell();
    // A free cell with this reuse identifier, or null.
    TableViewCell* dequeueCell(const std::string& reuseIdentifier);
    // The cell in use at idx, or null.
    TableViewCell* cellAtIndex(unsigned int idx) const;
    // Asks the data source for the cell at idx again (when it is in view).
    void updateCellAtIndex(unsigned int idx);
    void insertCellAtIndex(unsigned int idx);
    void removeCellAtIndex(unsigned int idx);
    // Cells in use, sorted by index; the free list.
    const std::vector<TableViewCell*>& getCellsUsed() const { return cellsUsed_; }
    size_t getFreeCellCount() const { return cellsFree_.size(); }
    // The index of the cell containing a point in the container's space, or -1.
    long indexFromOffset(const Vec2& containerPoint) const;
    // A cell's bottom-left corner in the container's space.
    Vec2 offsetFromIndex(unsigned int idx) const;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

protected:
    void onContentOffsetChanged() override;
    void updateContentSize();
    void updateCellPositions();
    void scrollToVisibleCells();
    void moveCellOutOfSight(TableViewCell* cell);
    void setIndexForCell(unsigned int idx, TableViewCell* cell);
    void addCellIfNecessary(TableViewCell* cell);
    bool isVertical() const { return direction_ != ScrollViewDirection::Horizontal; }
    // Distance along the fill direction from the first cell's edge.
    float fillCoordinate(const Vec2& containerPoint) const;
    long indexForFillCoordinate(float d) const;

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* tableDelegate_ = nullptr;
    TableViewVerticalFillOrder fillOrder_ = TableViewVerticalFillOrder::BottomUp;
    std::vector<TableViewCell*> cellsUsed_;  // retained
    std::vector<TableViewCell*> cellsFree_;  // retained
    std::set<unsigned int> indices_;
    std::vector<float> positions_;  // cumulative start of each cell along the fill direction, n + 1 entries
    TableViewCell* touchedCell_ = nullptr;
    bool reloading_ = false;
};

}  // namespace eng
