// Grid view: column layout, bringing cells into view, recycling, taps on cells.
#include "ui/CCGridView.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Touch.h"

// Builds an autoreleased view and returns null when init fails. The data source is set before
// measuring because cellSize and count answer zero without one; while measuring_ is set,
// scrollViewDidScroll returns at once, so no cell is requested here.
CCGridView* CCGridView::create(CCGridViewDataSource* dataSource, const eng::Size& viewSize, eng::Node* container) {
    auto* v = new CCGridView();
    if (!v->initWithViewSize(viewSize, container)) {
        delete v;
        return nullptr;
    }
    v->autorelease();
    v->setDataSource(dataSource);
    // Measured and placed at the start only: the owner sets rows and direction
    // next, so cells wait for reloadData or the first scroll.
    v->measuring_ = true;
    v->updateContentSize();
    v->measuring_ = false;
    return v;
}

bool CCGridView::initWithViewSize(const eng::Size& viewSize, eng::Node* container) {
    if (!eng::ScrollView::initWithViewSize(viewSize, container)) return false;
    fillOrder_ = 1;
    direction_ = eng::ScrollViewDirection::Vertical;
    // The view is its own scroll delegate: its scrollViewDidScroll recycles and fills cells, then
    // owners hear scrolls through gridDelegate_. Setting another delegate on the view would stop
    // the filling.
    setDelegate(this);
    return true;
}

eng::Size CCGridView::cellSize() const {
    return dataSource_ ? dataSource_->cellSizeForGrid(const_cast<CCGridView*>(this)) : eng::Size();
}

unsigned int CCGridView::count() const {
    return dataSource_ ? dataSource_->numberOfCellsInGridView(const_cast<CCGridView*>(this)) : 0;
}

void CCGridView::setVerticalFillOrder(int order) {
    if (order == fillOrder_) return;
    fillOrder_ = order;
    // Cells in use were placed by the old order, so they are laid out afresh; with none in use the
    // next fill picks up the new order.
    if (!cellsUsed_.empty()) reloadData();
}

// Inverse of rawIndexFromOffset for order 1. With 2 rows and 100 by 50 cells, index 3 is column 1,
// row 2 - 0.5 - 1 = 0.5, giving (150, 25).
eng::Vec2 CCGridView::offsetFromIndex(unsigned int i) const {
    const eng::Size s = cellSize();
    const unsigned int r = static_cast<unsigned int>(rowCount());
    // Order 1 puts the first cell of a column at its top, order 0 at its bottom.
    const float row = fillOrder_ == 0 ? float(i % r) + 0.5f : float(r) - 0.5f - float(i % r);
    return eng::Vec2((float(i / r) + 0.5f) * s.width, row * s.height);
}

long CCGridView::rawIndexFromOffset(const eng::Vec2& p) const {
    const eng::Size s = cellSize();
    if (s.width <= 0 || s.height <= 0) return -1;
    const long r = rowCount();
    // trunc, not floor: a point just left of or below the grid still counts as its first slot.
    const double col = std::trunc(double(p.x) / s.width), row = std::trunc(double(p.y) / s.height);
    // Far outside (a runaway drag) the slot number would not fit a long.
    if (std::fabs(col) > 1e9 || std::fabs(row) > 1e9) return col < 0 ? -1 : 0x7fffffffL;
    // Rows count upwards in y but indices run down the column, hence the subtraction. With 2 rows
    // of 100 by 50 cells, (150, 25) is column 1, row 0: 2 * 1 + 2 - 0 - 1 = 3.
    return r * long(col) + r - long(row) - 1;
}

long CCGridView::indexFromOffset(eng::Vec2 p) const {
    const unsigned int n = count();
    // Mirrored with the layout, so a point always finds the cell drawn there.
    if (fillOrder_ == 0) p.y = getContainerSize().height - p.y;
    const long k = rawIndexFromOffset(p);
    // Anything before the second slot, negatives included, clamps to cell 0 if there is one. Past
    // the end the answer is -1, which scrollViewDidScroll reads as "up to the last cell" and the
    // touch code as "no cell".
    if (k < 1) return n >= 1 ? 0 : -1;
    return k <= long(n) - 1 ? k : -1;
}

void CCGridView::updateContentSize() {
    const eng::Size s = cellSize();
    const unsigned int n = count(), r = static_cast<unsigned int>(rowCount());
    // Rounds up so a part-filled last column gets its full width: 5 cells in 2 rows give (5 + 2 -
    // 1) / 2 = 3 columns. rowCount is at least 1, so the division holds even when rows is 0 or
    // negative.
    const unsigned int cols = (n + r - 1) / r;
    setContentSize(eng::Size(float(cols) * s.width, float(r) * s.height));
    const int dir = static_cast<int>(direction_);
    // The offset moves only when the direction differs from the last one measured, so inserting or
    // removing a cell keeps the scroll position. reloadData sets lastDirection_ to -1 to force the
    // return to the start.
    if (dir != lastDirection_) {
        // A new direction starts at the beginning: the left of a horizontal grid,
        // the top of a vertical one.
        if (direction_ == eng::ScrollViewDirection::Horizontal) setContentOffset(eng::Vec2(0, 0));
        else setContentOffset(eng::Vec2(0, minContainerOffset().y));
        lastDirection_ = dir;
    }
}

void CCGridView::reloadData() {
    lastDirection_ = -1;
    std::vector<eng::RefPtr<CCGridViewCell>> used;
    // The list is emptied before the delegate is called, so a callback that looks at the cells in
    // use finds none of those being recycled.
    used.swap(cellsUsed_);
    for (eng::RefPtr<CCGridViewCell>& cell : used) {
        // Told before reset, while the cell still knows its index.
        if (gridDelegate_) gridDelegate_->GridCellWillRecycle(this, cell);
        cellsFree_.push_back(cell);
        cell->reset();
        if (cell->getParent() == container_) container_->removeChild(cell, true);
    }
    // Must be empty before the measuring and filling below, since scrollViewDidScroll skips every
    // index found here and would leave those slots blank.
    indices_.clear();
    touchedCell_ = nullptr;
    updateContentSize();
    if (count() > 0) scrollViewDidScroll(this);
}

// Hands out the cell that has been free longest. Null tells the data source to make a new one.
CCGridViewCell* CCGridView::dequeueCell() {
    if (cellsFree_.empty()) return nullptr;
    CCGridViewCell* cell = cellsFree_.front().get();
    // Outlives its place in the list until the caller has put it back into use.
    cell->retain();
    cell->autorelease();
    cellsFree_.erase(cellsFree_.begin());
    return cell;
}

CCGridViewCell* CCGridView::cellAtIndex(unsigned int i) const {
    // The set answers quickly for indices not in use; only a hit pays for the walk through the
    // list. Both must therefore change together.
    if (!indices_.count(i)) return nullptr;
    for (const auto& c : cellsUsed_)
        if (c->getIdx() == i) return c.get();
    return nullptr;
}

std::vector<CCGridViewCell*> CCGridView::getCellsUsed() const {
    std::vector<CCGridViewCell*> out;
    out.reserve(cellsUsed_.size());
    for (const auto& c : cellsUsed_) out.push_back(c.get());
    return out;
}

void CCGridView::moveCellOutOfSight(CCGridViewCell* cell) {
    // Keeps the cell alive through the delegate call and the list changes, whoever else lets go of
    // it.
    eng::RefPtr<CCGridViewCell> keep(cell);
    if (gridDelegate_) gridDelegate_->GridCellWillRecycle(this, cell);
    if (cell == touchedCell_) touchedCell_ = nullptr;
    auto it = std::find_if(cellsUsed_.begin(), cellsUsed_.end(),
                           [cell](const eng::RefPtr<CCGridViewCell>& c) { return c.get() == cell; });
    if (it == cellsUsed_.end()) return;
    cellsFree_.push_back(*it);
    cellsUsed_.erase(it);
    // Has to come before reset, which wipes the index being erased.
    indices_.erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == container_) container_->removeChild(cell, true);
}

// Expects placeCell to have run first, because the index decides the position in the sorted list.
// The cell ends up once in cellsUsed_, not in the free list, and as a child of the container.
void CCGridView::addCellIfNecessary(CCGridViewCell* cell) {
    if (cell->getParent() != container_) {
        // A cell may come from another view's tree: it joins this container only.
        if (cell->getParent()) cell->removeFromParentAndCleanup(false);
        container_->addChild(cell);
    }
    // A cell the data source handed back straight from the free list leaves it.
    cellsFree_.erase(std::remove_if(cellsFree_.begin(), cellsFree_.end(),
                                    [cell](const eng::RefPtr<CCGridViewCell>& c) { return c.get() == cell; }),
                     cellsFree_.end());
    // A cell already in use may carry a new index, so its old entry goes before the search;
    // upper_bound needs the rest in order.
    auto same = std::find_if(cellsUsed_.begin(), cellsUsed_.end(),
                             [cell](const eng::RefPtr<CCGridViewCell>& c) { return c.get() == cell; });
    if (same != cellsUsed_.end()) cellsUsed_.erase(same);
    auto pos = std::upper_bound(cellsUsed_.begin(), cellsUsed_.end(), cell->getIdx(),
                                [](unsigned int i, const eng::RefPtr<CCGridViewCell>& c) { return i < c->getIdx(); });
    cellsUsed_.insert(pos, eng::RefPtr<CCGridViewCell>(cell));
    indices_.insert(cell->getIdx());
}

void CCGridView::placeCell(CCGridViewCell* cell, unsigned int i) {
    cell->setIdx(i);
    cell->setAnchorPoint(eng::Vec2(0, 0));
    cell->setPosition(offsetFromIndex(i));
}

void CCGridView::updateCellAtIndex(unsigned int i) {
    const unsigned int n = count();
    // The n == 0 test comes first because n - 1 would wrap round to the largest unsigned value.
    if (i == CCGridViewCell::kNoIndex || n == 0 || i > n - 1) return;
    // Recycling the old cell before asking lets the data source dequeue it again when no other is
    // free.
    if (CCGridViewCell* old = cellAtIndex(i)) moveCellOutOfSight(old);
    CCGridViewCell* cell = dataSource_->GridCellAtIndex(this, i);
    // The index stays out of indices_, so the next scroll that reaches it asks again.
    if (!cell) {
        eng::Log("grid view: the data source gave no cell for index %u", i);
        return;
    }
    // Another index already showing this very cell gives it up.
    if (cell->getIdx() != CCGridViewCell::kNoIndex && cell->getIdx() != i && cellAtIndex(cell->getIdx()) == cell)
        indices_.erase(cell->getIdx());
    // Overwrites the cell's index, so the check for its previous index has to stand above.
    placeCell(cell, i);
    addCellIfNecessary(cell);
}

// The count must already include the new item, or adding at the very end fails the range check.
// With 0 to 3 in use, inserting at 1 renumbers them 0, 2, 3, 4 and then fetches cell 1.
void CCGridView::insertCellAtIndex(unsigned int i) {
    const unsigned int n = count();
    if (i == CCGridViewCell::kNoIndex || n == 0 || i > n - 1) return;
    if (CCGridViewCell* at = cellAtIndex(i)) {
        auto from = std::find_if(cellsUsed_.begin(), cellsUsed_.end(),
                                 [at](const eng::RefPtr<CCGridViewCell>& c) { return c.get() == at; });
        std::set<unsigned int> moved;
        for (auto it = cellsUsed_.begin(); it != cellsUsed_.end(); ++it) {
            if (it >= from) placeCell(it->get(), (*it)->getIdx() + 1);
            moved.insert((*it)->getIdx());
        }
        // Replaced as a whole: shifting the numbers one by one inside the set would collide with
        // neighbours not yet moved.
        indices_ = moved;
    }
    if (CCGridViewCell* cell = dataSource_->GridCellAtIndex(this, i)) {
        placeCell(cell, i);
        addCellIfNecessary(cell);
    }
    updateContentSize();
}

void CCGridView::removeCellAtIndex(unsigned int i) {
    const unsigned int n = count();
    if (i == CCGridViewCell::kNoIndex || n == 0 || i > n - 1) return;
    CCGridViewCell* cell = cellAtIndex(i);
    if (!cell) return;
    // The position is taken while the cell is still listed; once it has gone, the same position
    // names the cell that followed it.
    const size_t place = size_t(std::find_if(cellsUsed_.begin(), cellsUsed_.end(),
                                             [cell](const eng::RefPtr<CCGridViewCell>& c) { return c.get() == cell; }) -
                                cellsUsed_.begin());
    moveCellOutOfSight(cell);
    indices_.erase(i);
    // With 0 to 3 in use and 1 removed, place is 1 and cells 2 and 3 become 1 and 2. The set is
    // then rebuilt from the list.
    for (size_t k = cellsUsed_.size(); k-- > place;) placeCell(cellsUsed_[k].get(), cellsUsed_[k]->getIdx() - 1);
    indices_.clear();
    for (const auto& c : cellsUsed_) indices_.insert(c->getIdx());
    // The content shrinks with the data (the offset stays where it is).
    updateContentSize();
}

void CCGridView::scrollViewDidScroll(eng::ScrollView*) {
    const unsigned int n = count();
    if (n == 0 || measuring_) return;
    if (gridDelegate_) gridDelegate_->scrollViewDidScroll(this);
    const float sx = container_ && container_->getScaleX() != 0 ? container_->getScaleX() : 1;
    // The far edge at the height of a column's last slot, so a column the edge
    // cuts is made whole: its bottom with fill order 1, its top with order 0.
    const float lastSlotY = fillOrder_ == 0 ? getContainerSize().height - cellSize().height / 2 : 0;
    const eng::Vec2 farEdge(-getContentOffset().x + viewSize_.width / sx, lastSlotY);
    long e = indexFromOffset(farEdge);
    if (e == -1) e = long(n) - 1;
    while (!cellsUsed_.empty()) {
        const long last = long(cellsUsed_.back()->getIdx());
        if (last <= e || last > long(n) - 1) break;
        moveCellOutOfSight(cellsUsed_.back().get());
    }
    for (long i = 0; i <= e; ++i)
        if (!indices_.count(unsigned(i))) updateCellAtIndex(unsigned(i));
}

// ---- touches ----------------------------------------------------------------

bool CCGridView::onTouchBegan(eng::Touch* touch) {
    if (!isVisible()) return false;
    const bool claimed = eng::ScrollView::onTouchBegan(touch);
    // The base class has already recorded the touch, so a size of 1 means a single finger. A
    // second finger makes the gesture something other than a tap and drops the highlighted cell.
    if (touches_.size() == 1 && claimed) {
        const long i = indexFromOffset(container_->convertTouchToNodeSpace(touch));
        touchedCell_ = i >= 0 ? cellAtIndex(unsigned(i)) : nullptr;
        if (touchedCell_ && gridDelegate_) {
            gridDelegate_->GridCellHighlight(this, touchedCell_);
            touchedCell_->ccTouchBegan(touch);
        }
    } else if (touches_.size() > 1 && touchedCell_) {
        if (gridDelegate_) gridDelegate_->GridCellUnhighlight(this, touchedCell_);
        touchedCell_ = nullptr;
    }
    return claimed;
}

void CCGridView::onTouchMoved(eng::Touch* touch) {
    eng::ScrollView::onTouchMoved(touch);
    // isTouchMoved is read after the base class has handled the move. Once the gesture is a drag
    // the cell is let go, so it hears ccTouchMoved once and can no longer be tapped.
    if (touchedCell_ && isTouchMoved()) {
        CCGridViewCell* cell = touchedCell_;
        touchedCell_ = nullptr;
        if (gridDelegate_) gridDelegate_->GridCellUnhighlight(this, cell);
        cell->ccTouchMoved(touch);
    }
}

void CCGridView::onTouchEnded(eng::Touch* touch) {
    if (!isVisible()) return;
    if (touchedCell_) {
        // The delegate may reload (recycling the cell) or take the view away.
        eng::RefPtr<CCGridViewCell> cell(touchedCell_);
        eng::RefPtr<CCGridView> keep(this);
        // Cleared before the callbacks, so a reload inside them finds no touched cell; the local
        // reference serves the rest of the method.
        touchedCell_ = nullptr;
        if (gridDelegate_ && getViewRect().containsPoint(touch->getLocation())) {
            gridDelegate_->GridCellUnhighlight(this, cell);
            gridDelegate_->GridCellTouched(this, cell, touch);
            cell->ccTouchEnded(touch);
        }
    }
    eng::ScrollView::onTouchEnded(touch);
}

void CCGridView::onTouchCancelled(eng::Touch* touch) {
    eng::ScrollView::onTouchCancelled(touch);
    if (touchedCell_) {
        CCGridViewCell* cell = touchedCell_;
        // A cancelled touch ends the highlight but never reports a tap.
        touchedCell_ = nullptr;
        if (gridDelegate_) gridDelegate_->GridCellUnhighlight(this, cell);
        cell->ccTouchCancelled(touch);
    }
}
