// Table view: only visible cells exist, cells are recycled, fill orders,
// taps on cells versus drags.
#include <cmath>

#include "engine/TableView.h"
#include "tests/engine/WidgetFixture.h"

using namespace eng;

namespace {

// 50-point rows; counts the cells it had to make because none was free.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    explicit Rows(unsigned int n) : count(n) {}
    Size cellSizeForTable(TableView*) override { return Size(300, 50); }
    TableViewCell* tableCellAtIndex(TableView* table, unsigned int) override {
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            ++created;
        }
        return cell;
    }
    unsigned int numberOfCellsInTableView(TableView*) override { return count; }
    void tableCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
    void tableCellHighlight(TableView*, TableViewCell*) override { ++highlights; }
    void tableCellUnhighlight(TableView*, TableViewCell*) override { ++unhighlights; }

    unsigned int count;
    int created = 0, highlights = 0, unhighlights = 0;
    std::vector<unsigned int> touched;
};

class TableViewTest : public widgettest::WidgetFixture {
protected:
    // 300 x 200 viewport at (100, 100): four rows in view.
    TableView* MakeTable(Rows& rows, TableViewVerticalFillOrder order) {
        TableView* t = TableView::create(&rows, Size(300, 200));
        t->setTableDelegate(&rows);
        t->setVerticalFillOrder(order);
        t->setPosition(Vec2(100, 100));
        scene()->addChild(t);
        t->reloadData();
        return t;
    }
    static std::vector<unsigned int> UsedIndices(const TableView* t) {
        std::vector<unsigned int> out;
        for (const TableViewCell* c : t->getCellsUsed()) out.push_back(c->getIdx());
        return out;
    }
    // Rows of a top-down table that intersect the viewport at this offset.
    static std::vector<unsigned int> ExpectedTopDown(float offsetY, unsigned int n) {
        const float height = 50.0f * float(n);
        const float top = height - (-offsetY + 200);  // distance of the view's top from the first row
        const float bottom = top + 200;
        std::vector<unsigned int> out;
        for (unsigned int i = 0; i < n; ++i)
            if (float(i + 1) * 50 > top && float(i) * 50 < bottom) out.push_back(i);
        return out;
    }
};

TEST_F(TableViewTest, ScrollingAHundredRowsReusesCells) {
    Rows rows(100);
    TableView* t = MakeTable(rows, TableViewVerticalFillOrder::TopDown);
    EXPECT_EQ(UsedIndices(t), (std::vector<unsigned int>{0, 1, 2, 3}));
    EXPECT_EQ(t->getContainerSize(), Size(300, 5000));
    // Scroll to the end and back in uneven steps.
    for (float y = t->minContainerOffset().y; y <= 0; y += 37) {
        t->setContentOffset(Vec2(0, y));
        ASSERT_EQ(UsedIndices(t), ExpectedTopDown(y, 100)) << y;
    }
    for (float y = 0; y >= t->minContainerOffset().y; y -= 23) {
        t->setContentOffset(Vec2(0, y));
        ASSERT_EQ(UsedIndices(t), ExpectedTopDown(y, 100)) << y;
    }
    EXPECT_LE(rows.created, 4 + 2);
    // Cells sit in their rows: row i of a top-down table has its bottom at 5000 - 50 (i + 1).
    t->setContentOffset(Vec2(0, -2500));
    for (const TableViewCell* c : t->getCellsUsed())
        EXPECT_EQ(c->getPosition(), Vec2(0, 5000 - 50.0f * float(c->getIdx() + 1)));
    EXPECT_NE(t->cellAtIndex(ExpectedTopDown(-2500, 100).front()), nullptr);
    EXPECT_EQ(t->cellAtIndex(0), nullptr);
}

TEST_F(TableViewTest, FillOrders) {
    Rows rows(10);
    TableView* bottomUp = MakeTable(rows, TableViewVerticalFillOrder::BottomUp);
    // A reload shows the top of the container: with bottom-up filling that is the last rows.
    EXPECT_EQ(UsedIndices(bottomUp), (std::vector<unsigned int>{6, 7, 8, 9}));
    EXPECT_EQ(bottomUp->cellAtIndex(9)->getPosition(), Vec2(0, 450));
    bottomUp->setContentOffset(Vec2(0, 0));
    EXPECT_EQ(UsedIndices(bottomUp), (std::vector<unsigned int>{0, 1, 2, 3}));
    EXPECT_EQ(bottomUp->cellAtIndex(0)->getPosition(), Vec2(0, 0));
    bottomUp->setVerticalFillOrder(TableViewVerticalFillOrder::TopDown);
    EXPECT_EQ(UsedIndices(bottomUp), (std::vector<unsigned int>{0, 1, 2, 3}));
    EXPECT_EQ(bottomUp->cellAtIndex(0)->getPosition(), Vec2(0, 450));
}

TEST_F(TableViewTest, ReloadRecyclesAndFollowsTheNewCount) {
    Rows rows(10);
    TableView* t = MakeTable(rows, TableViewVerticalFillOrder::TopDown);
    const int made = rows.created;
    rows.count = 2;
    t->reloadData();
    EXPECT_EQ(UsedIndices(t), (std::vector<unsigned int>{0, 1}));
    EXPECT_EQ(rows.created, made);  // both came from the free list
    EXPECT_EQ(t->getFreeCellCount(), size_t(made - 2));
    rows.count = 0;
    t->reloadData();
    EXPECT_TRUE(t->getCellsUsed().empty());
    t->updateCellAtIndex(5);  // beyond the last cell: nothing
    EXPECT_TRUE(t->getCellsUsed().empty());
}

TEST_F(TableViewTest, TapTouchesACellButADragDoesNot) {
    Rows rows(20);
    MakeTable(rows, TableViewVerticalFillOrder::TopDown);
    StepFrames(1);
    // y 280 is 20 below the viewport's top: row 0.
    touches()->touchBegan(1, Vec2(200, 280));
    touches()->touchMoved(1, Vec2(202, 277));  // a wobble, still a tap
    touches()->touchEnded(1, Vec2(202, 277));
    EXPECT_EQ(rows.touched, (std::vector<unsigned int>{0}));
    EXPECT_EQ(rows.highlights, 1);
    EXPECT_EQ(rows.unhighlights, 1);
    // y 160 is row 2.
    touches()->touchBegan(1, Vec2(200, 160));
    touches()->touchEnded(1, Vec2(200, 160));
    EXPECT_EQ(rows.touched, (std::vector<unsigned int>{0, 2}));

    touches()->touchBegan(1, Vec2(200, 150));
    for (int i = 1; i <= 6; ++i) {
        touches()->touchMoved(1, Vec2(200, 150 + 10.0f * float(i)));
        StepFrames(1);
    }
    touches()->touchEnded(1, Vec2(200, 210));
    EXPECT_EQ(rows.touched.size(), 2u);
    EXPECT_EQ(rows.highlights, rows.unhighlights);
    // Lifting outside the view after a tap-sized touch reports nothing either.
    touches()->touchBegan(1, Vec2(200, 110));
    touches()->touchEnded(1, Vec2(200, 50));
    EXPECT_EQ(rows.touched.size(), 2u);
    EXPECT_EQ(rows.highlights, rows.unhighlights);  // no cell is left highlighted
}

TEST_F(TableViewTest, RemovingACellShiftsTheOnesAfterIt) {
    Rows rows(10);
    TableView* t = MakeTable(rows, TableViewVerticalFillOrder::TopDown);
    TableViewCell* third = t->cellAtIndex(3);
    rows.count = 9;
    t->removeCellAtIndex(1);
    // Old cell 3 is now cell 2 in row 2's place of the shorter (450) container;
    // the offset stays, so only rows 0 to 2 reach into the view.
    EXPECT_EQ(third->getIdx(), 2u);
    EXPECT_EQ(third->getPosition(), Vec2(0, 450 - 50 - 100));
    EXPECT_EQ(UsedIndices(t), (std::vector<unsigned int>{0, 1, 2}));
}

}  // namespace
