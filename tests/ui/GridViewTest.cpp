// The grid view on the headless engine, its touches through the real touch
// dispatcher: the column layout, which cells exist while it scrolls, reuse
// from the free list, reloads, taps against drags, and indices out of range.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Ref.h"
#include "engine/Scheduler.h"
#include "tests/support/TestSupport.h"
#include "ui/CCGridView.h"

namespace {

int g_cellsAlive = 0;

class CountedCell : public CCGridViewCell {
public:
    static CountedCell* create() { return eng::CreateWithInit<CountedCell>(); }
    CountedCell() { ++g_cellsAlive; }
    ~CountedCell() override { --g_cellsAlive; }
    bool ccTouchBegan(eng::Touch*) override {
        ++began;
        return true;
    }
    void ccTouchMoved(eng::Touch*) override { ++moved; }
    void ccTouchEnded(eng::Touch*) override { ++ended; }
    int began = 0, moved = 0, ended = 0;
};

// Counts and cell size of its own; remembers what it was asked and what it told.
class Grid : public CCGridViewDataSource, public CCGridViewDelegate {
public:
    eng::Size cellSizeForGrid(CCGridView*) override { return size; }
    unsigned int numberOfCellsInGridView(CCGridView*) override { return count; }
    CCGridViewCell* GridCellAtIndex(CCGridView* view, unsigned int idx) override {
        asked.push_back(idx);
        CCGridViewCell* cell = view->dequeueCell();
        if (cell) ++reused;
        else ++made, cell = CountedCell::create();
        return cell;
    }
    void GridCellTouched(CCGridView*, CCGridViewCell* cell, eng::Touch*) override { touched.push_back(cell->getIdx()); }
    void GridCellHighlight(CCGridView*, CCGridViewCell* cell) override { events.push_back("on " + std::to_string(cell->getIdx())); }
    void GridCellUnhighlight(CCGridView*, CCGridViewCell* cell) override { events.push_back("off " + std::to_string(cell->getIdx())); }
    void GridCellWillRecycle(CCGridView*, CCGridViewCell*) override { ++recycled; }

    eng::Size size{100, 92};
    unsigned int count = 12;
    std::vector<unsigned int> asked, touched;
    std::vector<std::string> events;
    int made = 0, reused = 0, recycled = 0;
};

std::vector<unsigned int> IndicesInUse(const CCGridView* view) {
    std::vector<unsigned int> out;
    for (CCGridViewCell* c : view->getCellsUsed()) out.push_back(c->getIdx());
    return out;
}

std::vector<unsigned int> Range(unsigned int from, unsigned int to) {
    std::vector<unsigned int> out;
    for (unsigned int i = from; i <= to; ++i) out.push_back(i);
    return out;
}

class GridViewTest : public testsupport::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        g_cellsAlive = 0;
    }
    // A one-row horizontal strip like the props bar's: 580 x 92 at (30, 100).
    CCGridView* Strip(int rows = 1, eng::Size view = eng::Size(580, 92)) {
        CCGridView* v = CCGridView::create(&grid_, view);
        v->setDirection(eng::ScrollViewDirection::Horizontal);
        v->rows = rows;
        v->setGridDelegate(&grid_);
        v->setPosition(eng::Vec2(30, 100));
        scene()->addChild(v);
        v->reloadData();
        StepFrames(1);
        return v;
    }
    // Every cell is either in use (a child of the container, once) or free, never both.
    static void ExpectConsistent(const CCGridView* v) {
        const std::vector<CCGridViewCell*> used = v->getCellsUsed();
        EXPECT_EQ(v->getContainer()->getChildren().size(), used.size());
        std::set<unsigned int> seen;
        for (CCGridViewCell* c : used) {
            EXPECT_EQ(c->getParent(), v->getContainer());
            EXPECT_TRUE(seen.insert(c->getIdx()).second) << "index " << c->getIdx() << " shown twice";
            EXPECT_EQ(v->cellAtIndex(c->getIdx()), c);
        }
        EXPECT_EQ(std::set<unsigned int>(v->getIndices().begin(), v->getIndices().end()), seen);
        EXPECT_TRUE(std::is_sorted(used.begin(), used.end(),
                                   [](CCGridViewCell* a, CCGridViewCell* b) { return a->getIdx() < b->getIdx(); }));
    }
    Grid grid_;
};

// Cells fill each column before the next; a cell's origin is its slot's centre.
TEST_F(GridViewTest, CellsFillColumnByColumn) {
    struct Case {
        int rows;
        unsigned int count;
        eng::Size cell;
        eng::Size content;
        std::vector<std::pair<unsigned int, eng::Vec2>> at;
    };
    const Case cases[] = {
        {1, 3, {100, 92}, {300, 92}, {{0, {50, 46}}, {1, {150, 46}}, {2, {250, 46}}}},
        {1, 12, {100, 92}, {1200, 92}, {{11, {1150, 46}}}},
        {2, 7, {100, 92}, {400, 184}, {{0, {50, 138}}, {1, {50, 46}}, {2, {150, 138}}, {6, {350, 138}}}},
        {3, 10, {60, 40}, {240, 120}, {{2, {30, 20}}, {3, {90, 100}}, {9, {210, 100}}}},
        {1, 0, {100, 92}, {0, 92}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, " + std::to_string(c.count) + " cells");
        grid_.count = c.count;
        grid_.size = c.cell;
        CCGridView* v = Strip(c.rows, eng::Size(2000, 400));
        EXPECT_EQ(v->getContainerSize(), c.content);
        for (const auto& [idx, pos] : c.at) {
            EXPECT_EQ(v->offsetFromIndex(idx), pos) << "cell " << idx;
            ASSERT_NE(v->cellAtIndex(idx), nullptr) << "cell " << idx;
            EXPECT_EQ(v->cellAtIndex(idx)->getPosition(), pos);
            EXPECT_EQ(v->cellAtIndex(idx)->getAnchorPoint(), eng::Vec2(0, 0));
            // The slot holding the cell's own origin is the cell.
            EXPECT_EQ(v->indexFromOffset(pos), long(idx));
        }
        ExpectConsistent(v);
        v->removeFromParent();
    }
}

// A point left of the first slot counts as cell 0; beyond the last cell, -1.
TEST_F(GridViewTest, PointsMapToCellsWithinTheCount) {
    grid_.count = 7;
    CCGridView* v = Strip(2);
    struct Case { eng::Vec2 p; long idx; };
    // Within one cell left of or below the grid a point still belongs to the
    // first column or the bottom row: the slot numbers are truncated, not floored.
    for (const Case c : {Case{{10, 150}, 0}, Case{{10, 20}, 1}, Case{{120, 150}, 2}, Case{{320, 150}, 6},
                         Case{{320, 20}, -1}, Case{{900, 150}, -1}, Case{{-50, 150}, 0}, Case{{-50, 20}, 1},
                         Case{{10, -20}, 1}, Case{{150, -20}, 3}, Case{{-50, -20}, 1}, Case{{-99, -91}, 1}}) {
        EXPECT_EQ(v->indexFromOffset(c.p), c.idx) << c.p.x << ", " << c.p.y;
    }
    v->setVerticalFillOrder(0);  // from the top down: row 0 is the upper one
    EXPECT_EQ(v->indexFromOffset(eng::Vec2(10, 150)), 1);
    EXPECT_EQ(v->indexFromOffset(eng::Vec2(10, 20)), 0);
}

// A column cut by the far edge of the viewport is made whole, whichever end
// of the column its first cell sits at.
TEST_F(GridViewTest, PartlyVisibleFarColumnIsMade) {
    struct Case { int order; float width; unsigned int last; };
    for (const Case c : {Case{1, 250, 5}, Case{0, 250, 5}, Case{1, 150, 3}, Case{0, 150, 3}, Case{0, 199, 3},
                         Case{0, 580, 6}}) {
        SCOPED_TRACE("fill order " + std::to_string(c.order) + ", view " + std::to_string(int(c.width)));
        grid_.count = 7;
        CCGridView* v = CCGridView::create(&grid_, eng::Size(c.width, 184));
        v->setDirection(eng::ScrollViewDirection::Horizontal);
        v->rows = 2;
        v->setVerticalFillOrder(c.order);
        scene()->addChild(v);
        v->reloadData();
        EXPECT_EQ(IndicesInUse(v), Range(0, c.last));
        // Scrolled by half a column, the next column shows and is made too.
        if (c.last < 6) {
            v->setContentOffset(eng::Vec2(-50, 0));
            EXPECT_EQ(IndicesInUse(v), Range(0, std::min(c.last + 2, 6u)));
        }
        ExpectConsistent(v);
        v->removeFromParent();
    }
}

// A finger just below or just left of the cells (the grid pulled past its
// start, inside the viewport) taps the cell of the bottom row or the first
// column it is nearest, not the next column's.
TEST_F(GridViewTest, TapsJustOutsideTheCellsFindTheEdgeCells) {
    grid_.count = 7;
    CCGridView* v = CCGridView::create(&grid_, eng::Size(580, 300));
    v->rows = 2;
    v->setGridDelegate(&grid_);
    v->setPosition(eng::Vec2(30, 100));
    scene()->addChild(v);
    v->reloadData();
    StepFrames(1);
    struct Case { eng::Vec2 p; unsigned int idx; };
    for (const Case c : {Case{{150, -20}, 3}, Case{{50, -80}, 1}, Case{{-20, 46}, 1}, Case{{-20, 138}, 0},
                         Case{{-20, -20}, 1}}) {
        SCOPED_TRACE(std::to_string(int(c.p.x)) + ", " + std::to_string(int(c.p.y)));
        v->setContentOffset(eng::Vec2(40, 100));  // 40 right of the start, the cells' bottom 100 up
        const eng::Vec2 at = v->getContainer()->convertToWorldSpace(c.p);
        ASSERT_TRUE(v->getViewRect().containsPoint(at));
        grid_.touched.clear();
        Tap(at.x, at.y);
        EXPECT_EQ(grid_.touched, std::vector<unsigned int>({c.idx}));
        StepFrames(30);  // the spring back into place
    }
}

// Only the cells up to the far edge of the viewport are made; scrolling on
// makes the next ones and keeps those before; scrolling back frees the ones
// past the edge, and they are the ones reused when the strip comes back.
TEST_F(GridViewTest, OnlyCellsInViewExistAndFreedCellsAreReused) {
    CCGridView* v = Strip();
    EXPECT_EQ(IndicesInUse(v), Range(0, 5));  // 580 wide: the sixth cell is half in view
    EXPECT_EQ(grid_.made, 6);
    EXPECT_EQ(grid_.asked, Range(0, 5));
    ExpectConsistent(v);

    v->setContentOffset(eng::Vec2(-400, 0));
    EXPECT_EQ(IndicesInUse(v), Range(0, 9));
    EXPECT_EQ(grid_.made, 10);

    v->setContentOffset(eng::Vec2(-620, 0));  // the end
    EXPECT_EQ(IndicesInUse(v), Range(0, 11));
    EXPECT_EQ(v->getFreeCellCount(), 0u);

    v->setContentOffset(eng::Vec2(0, 0));
    EXPECT_EQ(IndicesInUse(v), Range(0, 5));
    EXPECT_EQ(v->getFreeCellCount(), 6u);
    EXPECT_EQ(grid_.recycled, 6);
    ExpectConsistent(v);

    v->setContentOffset(eng::Vec2(-400, 0));
    EXPECT_EQ(IndicesInUse(v), Range(0, 9));
    EXPECT_EQ(grid_.made, 12) << "cells came back from the free list";
    EXPECT_EQ(grid_.reused, 4);
    EXPECT_EQ(v->getFreeCellCount(), 2u);
    EXPECT_EQ(g_cellsAlive, 12);
    ExpectConsistent(v);
}

// A reload recycles everything, returns to the start and refills from the free list.
TEST_F(GridViewTest, ReloadReturnsToTheStart) {
    CCGridView* v = Strip();
    v->setContentOffset(eng::Vec2(-300, 0));
    ASSERT_EQ(IndicesInUse(v), Range(0, 8));
    grid_.count = 8;
    v->reloadData();
    EXPECT_EQ(v->getContentOffset(), eng::Vec2(0, 0));
    EXPECT_EQ(v->getContainerSize(), eng::Size(800, 92));
    EXPECT_EQ(IndicesInUse(v), Range(0, 5));
    EXPECT_EQ(grid_.made, 9) << "a reload refills from the free list";
    EXPECT_EQ(v->getFreeCellCount(), 3u);
    ExpectConsistent(v);

    grid_.count = 0;
    v->reloadData();
    EXPECT_TRUE(v->getCellsUsed().empty());
    EXPECT_EQ(v->getFreeCellCount(), 9u);
    EXPECT_TRUE(v->getContainer()->getChildren().empty());
}

// Every cell, in use or free, goes with the grid view.
TEST_F(GridViewTest, NoCellOutlivesTheView) {
    CCGridView* v = Strip();
    v->setContentOffset(eng::Vec2(-620, 0));
    v->setContentOffset(eng::Vec2(0, 0));
    ASSERT_EQ(g_cellsAlive, 12);
    v->removeFromParent();
    StepFrames(2);
    EXPECT_EQ(g_cellsAlive, 0);
}

// Highlight on touch down, the cell told of a tap only when the finger comes
// up over the view without having dragged.
TEST_F(GridViewTest, TapsReachTheCellAndDragsNever) {
    CCGridView* v = Strip();
    auto* third = static_cast<CountedCell*>(v->cellAtIndex(2));
    ASSERT_NE(third, nullptr);
    Tap(30 + 250, 146);
    EXPECT_EQ(grid_.touched, std::vector<unsigned int>({2}));
    EXPECT_EQ(grid_.events, std::vector<std::string>({"on 2", "off 2"}));
    EXPECT_EQ(third->began, 1);
    EXPECT_EQ(third->ended, 1);

    grid_.touched.clear();
    grid_.events.clear();
    Drag(30 + 250, 146, 30 + 150, 146, 6);
    EXPECT_TRUE(grid_.touched.empty()) << "a drag is no tap";
    EXPECT_EQ(grid_.events, std::vector<std::string>({"on 2", "off 2"}));
    EXPECT_EQ(third->ended, 1);
    EXPECT_EQ(third->moved, 1);
    EXPECT_LT(v->getContentOffset().x, 0) << "the drag scrolled the strip";

    // Lifted outside the view: nothing, however still the finger was.
    StepFrames(60);
    grid_.touched.clear();
    grid_.events.clear();
    v->setTouchThreshold(1000);  // the slide off the view stays a tap for the scroll view
    Drag(30 + 250, 146, 30 + 250, 400, 4);
    EXPECT_TRUE(grid_.touched.empty());
}

// Indices beyond the last cell (or none at all) leave the grid as it was.
TEST_F(GridViewTest, OutOfRangeChangesNothing) {
    CCGridView* v = Strip();
    const std::vector<unsigned int> before = IndicesInUse(v);
    const size_t asked = grid_.asked.size();
    for (unsigned int idx : {12u, 13u, 1000u, CCGridViewCell::kNoIndex}) {
        SCOPED_TRACE(idx);
        v->updateCellAtIndex(idx);
        v->insertCellAtIndex(idx);
        v->removeCellAtIndex(idx);
        EXPECT_EQ(IndicesInUse(v), before);
        EXPECT_EQ(grid_.asked.size(), asked);
        EXPECT_EQ(v->getContainerSize(), eng::Size(1200, 92));
        ExpectConsistent(v);
    }
    // A cell in range but not in use cannot be removed either.
    v->removeCellAtIndex(9);
    EXPECT_EQ(IndicesInUse(v), before);
}

// Insert moves the cells from that index on up one place; remove moves the
// ones after it down; each stays where its index says.
TEST_F(GridViewTest, InsertAndRemoveRenumberTheCellsInUse) {
    CCGridView* v = Strip();
    CCGridViewCell* wasThird = v->cellAtIndex(2);
    grid_.count = 13;
    v->insertCellAtIndex(2);
    EXPECT_EQ(v->cellAtIndex(3), wasThird);
    EXPECT_EQ(wasThird->getPosition(), v->offsetFromIndex(3));
    EXPECT_EQ(IndicesInUse(v), Range(0, 6));
    EXPECT_EQ(grid_.asked.back(), 2u);
    EXPECT_EQ(v->getContainerSize(), eng::Size(1300, 92));
    ExpectConsistent(v);

    grid_.count = 12;
    v->removeCellAtIndex(1);
    EXPECT_EQ(v->cellAtIndex(2), wasThird);
    EXPECT_EQ(wasThird->getPosition(), v->offsetFromIndex(2));
    EXPECT_EQ(IndicesInUse(v), Range(0, 5));
    EXPECT_EQ(v->getFreeCellCount(), 1u);
    ExpectConsistent(v);
}

// Changing the fill order rebuilds the cells in use; the same order does nothing.
TEST_F(GridViewTest, FillOrderChangeReloads) {
    CCGridView* v = Strip(2);
    const int recycled = grid_.recycled;
    v->setVerticalFillOrder(1);
    EXPECT_EQ(grid_.recycled, recycled);
    v->setVerticalFillOrder(0);
    EXPECT_GT(grid_.recycled, recycled);
    EXPECT_EQ(v->getVerticalFillOrder(), 0);
    ExpectConsistent(v);
}

}  // namespace
