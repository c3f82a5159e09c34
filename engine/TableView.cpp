// Table view: cell layout along one axis, recycling, taps on cells.
#include "engine/TableView.h"

#include <algorithm>

#include "engine/Log.h"

namespace eng {

TableViewCell* TableViewCell::create() { return CreateWithInit<TableViewCell>(); }

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize, Node* container) {
    auto* t = new TableView();
    // A failed init comes before autorelease, so no pool knows the object yet and a plain delete
    // is enough.
    if (!t->initWithViewSize(viewSize, container)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    t->setDataSource(dataSource);
    // Measured and placed at the start; cells come with reloadData or the first scroll.
    t->reloading_ = true;
    // While reloading_ is set, an offset change here does not ask for cells. Nor could the init
    // above: the data source was still null then, and scrollToVisibleCells returns without one.
    t->updateContentSize();
    t->setOffsetRaw(t->isVertical() ? Vec2(0, t->minContainerOffset().y) : Vec2(0, 0));
    t->reloading_ = false;
    return t;
}

TableView::~TableView() {
    // A cell in either list carries one reference for being there, given back here.
    for (TableViewCell* c : cellsUsed_) c->release();
    for (TableViewCell* c : cellsFree_) c->release();
}

bool TableView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!ScrollView::initWithViewSize(viewSize, container)) return false;
    direction_ = ScrollViewDirection::Vertical;
    fillOrder_ = TableViewVerticalFillOrder::BottomUp;
    return true;
}

void TableView::setVerticalFillOrder(TableViewVerticalFillOrder order) {
    if (order == fillOrder_) return;
    fillOrder_ = order;
    // The measured positions_ do not depend on the order, but the places of cells do, so cells in
    // use have to be laid out again. With none in use the new order applies at the next fill.
    if (!cellsUsed_.empty()) reloadData();
}

// Builds running sums: cells of 40, 60 and 30 give positions_ {0, 40, 100, 130}, so cell i spans
// positions_[i] to positions_[i + 1] and the last entry is the total. The leading 0 is there even
// without cells, which lets other methods take positions_.size() - 1 as the cell count.
void TableView::updateContentSize() {
    const unsigned int n = dataSource_ ? dataSource_->numberOfCellsInTableView(this) : 0;
    positions_.assign(1, 0.0f);
    positions_.reserve(n + 1);
    for (unsigned int i = 0; i < n; ++i) {
        Size s = dataSource_->tableCellSizeForIndex(this, i);
        positions_.push_back(positions_.back() + (isVertical() ? s.height : s.width));
    }
    const float total = positions_.back();
    if (isVertical()) setContentSize(Size(viewSize_.width, total));
    else setContentSize(Size(total, viewSize_.height));
}

void TableView::reloadData() {
    reloading_ = true;
    std::vector<TableViewCell*> used;
    // Emptied before the loop, so a delegate that looks at the used cells while they are recycled
    // finds none.
    used.swap(cellsUsed_);
    for (TableViewCell* cell : used) {
        if (tableDelegate_) tableDelegate_->tableCellWillRecycle(this, cell);
        cellsFree_.push_back(cell);  // the reference moves with it
        cell->reset();
        if (cell->getParent() == container_) container_->removeChild(cell, true);
    }
    indices_.clear();
    touchedCell_ = nullptr;
    updateContentSize();
    // A reload returns to the start: the top of a vertical list, the left of a horizontal one.
    if (isVertical()) setOffsetRaw(Vec2(0, minContainerOffset().y));
    else setOffsetRaw(Vec2(0, 0));
    // The offset above was set with filling held back; the call below then fills the view once,
    // from the new measurements.
    reloading_ = false;
    scrollToVisibleCells();
}

// Takes the cell that has waited longest. The free list's reference passes to the autorelease
// pool, so the cell must be added to the table or retained before the pool drains.
TableViewCell* TableView::dequeueCell() {
    if (cellsFree_.empty()) return nullptr;
    TableViewCell* cell = cellsFree_.front();
    cellsFree_.erase(cellsFree_.begin());
    cell->autorelease();
    return cell;
}

TableViewCell* TableView::dequeueCell(const std::string& reuseIdentifier) {
    for (auto it = cellsFree_.begin(); it != cellsFree_.end(); ++it) {
        if ((*it)->getReuseIdentifier() != reuseIdentifier) continue;
        TableViewCell* cell = *it;
        cellsFree_.erase(it);
        cell->autorelease();
        return cell;
    }
    return nullptr;
}

// indices_ answers quickly for cells not in use; only a hit walks the list.
TableViewCell* TableView::cellAtIndex(unsigned int idx) const {
    if (!indices_.count(idx)) return nullptr;
    for (TableViewCell* c : cellsUsed_)
        if (c->getIdx() == idx) return c;
    return nullptr;
}

// With sizes 40, 60, 30 and a container 130 high, cell 1 sits at y = 40 when filled from the
// bottom. From the top it is 130 - 100 = 30, because a cell is placed by its lower edge, which is
// where the next cell starts.
Vec2 TableView::offsetFromIndex(unsigned int idx) const {
    if (idx + 1 >= positions_.size()) return Vec2();
    if (!isVertical()) return Vec2(positions_[idx], 0);
    if (fillOrder_ == TableViewVerticalFillOrder::TopDown)
        return Vec2(0, getContainerSize().height - positions_[idx + 1]);
    return Vec2(0, positions_[idx]);
}

// The y axis points up, so a top-down table measures from the container's top edge: y = 30 in a
// height of 130 is 100 along the fill.
float TableView::fillCoordinate(const Vec2& p) const {
    if (!isVertical()) return p.x;
    if (fillOrder_ == TableViewVerticalFillOrder::TopDown) return getContainerSize().height - p.y;
    return p.y;
}

long TableView::indexForFillCoordinate(float d) const {
    const size_t n = positions_.size() - 1;
    if (n == 0 || d < 0 || d >= positions_.back()) return -1;
    // upper_bound finds the first start beyond d, and the cell before it contains d. With {0, 40,
    // 100, 130}, d = 40 finds 100 at position 2 and gives cell 1, so a shared edge belongs to the
    // later cell.
    auto it = std::upper_bound(positions_.begin(), positions_.end(), d);
    long idx = long(it - positions_.begin()) - 1;
    return idx >= 0 && size_t(idx) < n ? idx : -1;
}

long TableView::indexFromOffset(const Vec2& containerPoint) const {
    return indexForFillCoordinate(fillCoordinate(containerPoint));
}

// Has to run before addCellIfNecessary, which sorts the cell and records it by the index set here.
void TableView::setIndexForCell(unsigned int idx, TableViewCell* cell) {
    cell->setAnchorPoint(Vec2(0, 0));
    cell->setPosition(offsetFromIndex(idx));
    cell->setIdx(idx);
}

void TableView::addCellIfNecessary(TableViewCell* cell) {
    if (cell->getParent() != container_) container_->addChild(cell);
    // A cell already in use is not retained or listed again, so one release still balances it. A
    // new one goes in at its sorted place.
    if (std::find(cellsUsed_.begin(), cellsUsed_.end(), cell) == cellsUsed_.end()) {
        cell->retain();
        auto pos = std::upper_bound(cellsUsed_.begin(), cellsUsed_.end(), cell,
                                    [](const TableViewCell* a, const TableViewCell* b) { return a->getIdx() < b->getIdx(); });
        cellsUsed_.insert(pos, cell);
    }
    indices_.insert(cell->getIdx());
}

// Moves a cell from use to the free list. The delegate is told first, while the cell still has its
// index and its parent.
void TableView::moveCellOutOfSight(TableViewCell* cell) {
    if (tableDelegate_) tableDelegate_->tableCellWillRecycle(this, cell);
    if (cell == touchedCell_) touchedCell_ = nullptr;
    auto it = std::find(cellsUsed_.begin(), cellsUsed_.end(), cell);
    if (it == cellsUsed_.end()) return;
    cellsUsed_.erase(it);
    cellsFree_.push_back(cell);  // the in-use reference becomes the free list's
    // Must come before reset(), which wipes the index needed here.
    indices_.erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == container_) container_->removeChild(cell, true);
}

void TableView::updateCellAtIndex(unsigned int idx) {
    if (!dataSource_ || idx == TableViewCell::INVALID_INDEX) return;
    const unsigned int n = dataSource_->numberOfCellsInTableView(this);
    if (n == 0 || idx >= n) return;
    // Only a changed count is noticed here. Sizes that change while the count stays the same need
    // reloadData.
    if (positions_.size() != size_t(n) + 1) updateContentSize();
    // Recycled before the data source is asked, so it can dequeue this very cell and refill it.
    if (TableViewCell* old = cellAtIndex(idx)) moveCellOutOfSight(old);
    TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx);
    if (!cell) {
        Log("table view: the data source gave no cell for index %u", idx);
        return;
    }
    setIndexForCell(idx, cell);
    addCellIfNecessary(cell);
}

void TableView::updateCellPositions() {
    for (TableViewCell* c : cellsUsed_) c->setPosition(offsetFromIndex(c->getIdx()));
}

// The data source must already count the new cell, as idx is checked against the new count.
// Inserting at 4 with cells 3, 4, 5 in use turns them into 3, 5, 6 and leaves 4 for the new cell.
void TableView::insertCellAtIndex(unsigned int idx) {
    if (!dataSource_ || idx == TableViewCell::INVALID_INDEX) return;
    const unsigned int n = dataSource_->numberOfCellsInTableView(this);
    if (n == 0 || idx >= n) return;
    updateContentSize();
    // Cells from idx on move one place further.
    std::set<unsigned int> moved;
    for (TableViewCell* c : cellsUsed_) {
        if (c->getIdx() >= idx) c->setIdx(c->getIdx() + 1);
        moved.insert(c->getIdx());
    }
    indices_ = moved;
    TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx);
    if (cell) {
        setIndexForCell(idx, cell);
        addCellIfNecessary(cell);
    }
    // Sizes and starts have changed, and in a top-down table a new container height shifts cells
    // before idx too.
    updateCellPositions();
    scrollToVisibleCells();
}

void TableView::removeCellAtIndex(unsigned int idx) {
    if (!dataSource_ || idx == TableViewCell::INVALID_INDEX) return;
    TableViewCell* cell = cellAtIndex(idx);
    if (!cell) return;
    // Recycled under its old index, before the others move down: removing 4 from 3, 4, 5 leaves 3
    // and 5, and 5 becomes 4.
    moveCellOutOfSight(cell);
    std::set<unsigned int> kept;
    for (TableViewCell* c : cellsUsed_) {
        if (c->getIdx() > idx) c->setIdx(c->getIdx() - 1);
        kept.insert(c->getIdx());
    }
    indices_ = kept;
    // Asks the data source for its count and sizes again, so the item must be gone from there
    // before removeCellAtIndex is called.
    updateContentSize();
    updateCellPositions();
    scrollToVisibleCells();
}

void TableView::onContentOffsetChanged() {
    ScrollView::onContentOffsetChanged();
    // A table delegate that is also the plain scroll delegate is not called from here.
    if (tableDelegate_ && static_cast<ScrollViewDelegate*>(tableDelegate_) != delegate_)
        tableDelegate_->scrollViewDidScroll(this);
    if (!reloading_) scrollToVisibleCells();
}

void TableView::scrollToVisibleCells() {
    if (!dataSource_ || !container_) return;
    const size_t n = positions_.size() - 1;
    if (n == 0) {
        // Works on a copy, since moveCellOutOfSight erases from cellsUsed_.
        std::vector<TableViewCell*> used = cellsUsed_;
        for (TableViewCell* c : used) moveCellOutOfSight(c);
        return;
    }
    const float sx = container_->getScaleX() != 0 ? container_->getScaleX() : 1;
    const float sy = container_->getScaleY() != 0 ? container_->getScaleY() : 1;
    const Vec2 o = getContentOffset();
    // Turns the viewport's corner into container space: an offset of -200 at scale 2 gives 100.
    // The fallback to 1 above avoids dividing by zero.
    const Vec2 lo(-o.x / sx, -o.y / sy);
    const Vec2 hi = lo + Vec2(viewSize_.width / sx, viewSize_.height / sy);
    float d0 = fillCoordinate(lo), d1 = fillCoordinate(hi);
    // A top-down table measures against the y axis, so the upper corner has the smaller distance.
    if (d0 > d1) std::swap(d0, d1);
    const float total = positions_.back();
    if (d1 <= 0 || d0 >= total) {
        std::vector<TableViewCell*> used = cellsUsed_;
        for (TableViewCell* c : used) moveCellOutOfSight(c);
        return;
    }
    // A cell that only touches the viewport's edge is not in view.
    const long first = std::max(0L, indexForFillCoordinate(std::max(0.0f, d0)));
    // With cells of 40 and a view from 40 to 120, the small step back gives 119.999 and cell 2;
    // without it cell 3, which only touches the edge, would be filled.
    long last = indexForFillCoordinate(std::min(d1, total) - 0.001f);
    // In a long table the step can vanish in float rounding: 40000 - 0.001 is 40000 again, which
    // lies past the last cell and gives -1. The last cell is meant then.
    if (last < 0) last = long(n) - 1;
    // Recycle first, so the data source finds those cells in the free list.
    std::vector<TableViewCell*> used = cellsUsed_;
    for (TableViewCell* c : used) {
        const long i = long(c->getIdx());
        if (i < first || i > last) moveCellOutOfSight(c);
    }
    for (long i = first; i <= last; ++i)
        if (!indices_.count(unsigned(i))) updateCellAtIndex(unsigned(i));
}

// --- touches -----------------------------------------------------------------------

bool TableView::onTouchBegan(Touch* touch) {
    if (!ScrollView::onTouchBegan(touch)) return false;
    if (touches_.size() == 1) {
        // The point is taken in the container's space, so scrolling and scale are already
        // accounted for.
        const long idx = indexFromOffset(container_->convertTouchToNodeSpace(touch));
        touchedCell_ = idx >= 0 ? cellAtIndex(unsigned(idx)) : nullptr;
        if (touchedCell_ && tableDelegate_) tableDelegate_->tableCellHighlight(this, touchedCell_);
    } else if (touchedCell_) {
        // A second finger means the gesture is no tap, so the highlight goes and lifting a finger
        // will not report a touch.
        if (tableDelegate_) tableDelegate_->tableCellUnhighlight(this, touchedCell_);
        touchedCell_ = nullptr;
    }
    return true;
}

void TableView::onTouchMoved(Touch* touch) {
    ScrollView::onTouchMoved(touch);
    // Once the touch counts as a scroll, the cell is forgotten and onTouchEnded has nothing to
    // report.
    if (touchedCell_ && isTouchMoved()) {
        if (tableDelegate_) tableDelegate_->tableCellUnhighlight(this, touchedCell_);
        touchedCell_ = nullptr;
    }
}

void TableView::onTouchEnded(Touch* touch) {
    if (touchedCell_) {
        // The delegate may reload (recycling the cell) or remove the view.
        RefPtr<TableViewCell> cell(touchedCell_);
        RefPtr<TableView> keep(this);
        // Cleared before the delegate runs, so a reload or recycle from within the callbacks finds
        // no touch in progress.
        touchedCell_ = nullptr;
        if (tableDelegate_) {
            // Unhighlighted however the touch ends; touched only when lifted over the view.
            tableDelegate_->tableCellUnhighlight(this, cell);
            if (isShownInTree() && getViewRect().containsPoint(touch->getLocation()))
                tableDelegate_->tableCellTouched(this, cell);
        }
    }
    ScrollView::onTouchEnded(touch);
}

void TableView::onTouchCancelled(Touch* touch) {
    ScrollView::onTouchCancelled(touch);
    // A cancelled touch takes the highlight away but is not reported as a tap.
    if (touchedCell_) {
        if (tableDelegate_) tableDelegate_->tableCellUnhighlight(this, touchedCell_);
        touchedCell_ = nullptr;
    }
}

}  // namespace eng
