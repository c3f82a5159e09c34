// The grid and its geometry: cell <-> screen position, valid cells, the
// neighbour order the rules rely on, the collision tests and the containers.
#include <gtest/gtest.h>

#include <cmath>

#include "board/BaseDataBoard.h"
#include "board/PointObject.h"
#include "board/RowColObject.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "engine/Touch.h"
#include "gameplay/GameControl.h"
#include "tests/support/BoardFixture.h"

namespace {

using testsupport::BoardFixture;

class GeometryTest : public BoardFixture {
protected:
    Util* util() const { return Util::sharedUtil(); }
};

TEST_F(GeometryTest, CellCentresOnTheDesignScreen) {
    eng::Vec2 a = util()->GetBubbleCCPoint(0, 0);
    EXPECT_FLOAT_EQ(a.x, 30.0f);
    EXPECT_FLOAT_EQ(a.y, 871.0f);
    eng::Vec2 b = util()->GetBubbleCCPoint(1, 0);
    EXPECT_FLOAT_EQ(b.x, 59.0f);
    EXPECT_NEAR(b.y, 820.786f, 0.001f);
    // Rows are 58 * k apart with k exactly 0.8657598394923444, not sqrt(3)/2.
    eng::Vec2 deep = util()->GetBubbleCCPoint(14, 3);
    EXPECT_NEAR(deep.y, 900.0 - (14 * 58 * 0.8657598394923444 + 29), 1e-3);
}

TEST_F(GeometryTest, EveryCellCentreMapsBackToItsCell) {
    // The design screen and others whose factors are not whole numbers, where
    // the integer steps and the one-pixel offset difference matter.
    for (eng::Size window : {eng::Size(640, 960), eng::Size(720, 1280), eng::Size(480, 800), eng::Size(1080, 1920)}) {
        util()->InitData(window);
        board()->setCurrentRow(16);
        for (int row = 0; row <= 15; ++row) {
            for (int col = 0; col < 11 - row % 2; ++col) {
                eng::Vec2 p = util()->GetBubbleCCPoint(row, col);
                int r = -1, c = -1;
                util()->GetRowColByPos(static_cast<int>(p.x), static_cast<int>(p.y), r, c);
                EXPECT_EQ(r, row) << window.width << "x" << window.height << " cell " << row << "," << col;
                EXPECT_EQ(c, col) << window.width << "x" << window.height << " cell " << row << "," << col;
            }
        }
    }
    util()->InitData(eng::Size(640, 960));
    // Row parity is the truncating remainder: -1 for a negative odd row.
    EXPECT_FLOAT_EQ(util()->GetBubbleCCPoint(-1, 0).x, 1.0f);
}

TEST_F(GeometryTest, PointRightOfAnOddRowIsPulledBackOntoIt) {
    board()->setCurrentRow(4);
    eng::Vec2 last = util()->GetBubbleCCPoint(1, 9);
    RowColObject* cell = util()->GetRowColByPos(static_cast<int>(last.x + 40), static_cast<int>(last.y));
    EXPECT_EQ(cell->getRow(), 1);
    EXPECT_EQ(cell->getCol(), 9);
}

TEST_F(GeometryTest, ValidCells) {
    board()->setCurrentRow(5);
    EXPECT_FALSE(util()->IsValidPos(1, 10));
    EXPECT_TRUE(util()->IsValidPos(0, 10));
    EXPECT_TRUE(util()->IsValidPos(5, 0));
    EXPECT_FALSE(util()->IsValidPos(6, 0));
    EXPECT_FALSE(util()->IsValidPos(-1, 0));
    EXPECT_FALSE(util()->IsValidPos(2, -1));
}

TEST_F(GeometryTest, NeighbourOrder) {
    board()->setCurrentRow(6);
    struct Case {
        int row, col;
        std::vector<std::pair<int, int>> expected;
    } cases[] = {
        // even row: the diagonals are on the left (col - 1)
        {2, 4, {{2, 3}, {2, 5}, {1, 4}, {3, 4}, {1, 3}, {3, 3}}},
        // odd row: the diagonals are on the right (col + 1)
        {3, 4, {{3, 3}, {3, 5}, {2, 4}, {4, 4}, {2, 5}, {4, 5}}},
        // the top-left corner keeps only cells that exist
        {0, 0, {{0, 1}, {1, 0}}},
        // the last cell of an odd row has no right-hand neighbours
        {1, 9, {{1, 8}, {0, 9}, {2, 9}, {0, 10}, {2, 10}}},
        // a cell off the board has no neighbours at all
        {1, 10, {}},
    };
    for (const Case& c : cases) {
        eng::RefArray* out = eng::RefArray::create();
        util()->AroundChoice(c.row, c.col, out);
        std::vector<std::pair<int, int>> got;
        for (eng::Ref* r : *out) got.emplace_back(static_cast<RowColObject*>(r)->getRow(), static_cast<RowColObject*>(r)->getCol());
        EXPECT_EQ(got, c.expected) << "around " << c.row << "," << c.col;
    }
}

TEST_F(GeometryTest, CollisionModes) {
    const float r = 29;
    eng::Vec2 c(300, 500);
    // Plain circle test: overlapping circles touch, tangent ones do not.
    EXPECT_TRUE(util()->IsCollisionWithBubble(c, r, c + eng::Vec2(57.9f, 0), r, 2));
    EXPECT_FALSE(util()->IsCollisionWithBubble(c, r, c + eng::Vec2(58, 0), r, 2));

    // Mode 1 in the middle of row 3 of an empty board: not held from above, so
    // the moving bubble must come 10 pixels closer.
    Build({"."});
    board()->setCurrentRow(5);
    eng::Vec2 cell = util()->GetBubbleCCPoint(3, 5);
    EXPECT_FALSE(util()->IsTopHasBubble(cell));
    EXPECT_FALSE(util()->IsCollisionWithBubble(cell + eng::Vec2(50, 0), r, cell, r, 1));
    EXPECT_TRUE(util()->IsCollisionWithBubble(cell + eng::Vec2(47, 0), r, cell, r, 1));
    EXPECT_TRUE(util()->IsCollisionWithBubble(cell + eng::Vec2(50, 0), r, cell, r, 2));
    // The first and last cells of a row count as held.
    EXPECT_TRUE(util()->IsTopHasBubble(util()->GetBubbleCCPoint(3, 0)));
    EXPECT_TRUE(util()->IsTopHasBubble(util()->GetBubbleCCPoint(3, 9)));
}

TEST_F(GeometryTest, HeldFromAboveNeedsBothCellsAbove) {
    // Row 1 (odd) hangs from (0, c) and (0, c + 1); row 2 (even) from (1, c) and (1, c - 1).
    Build({"1 1 1 . 1 1",
           " 1 1 . 1 1"});
    EXPECT_TRUE(util()->IsTopHasBubble(util()->GetBubbleCCPoint(1, 1)));
    EXPECT_FALSE(util()->IsTopHasBubble(util()->GetBubbleCCPoint(1, 2)));  // (0, 3) is empty
    EXPECT_TRUE(util()->IsTopHasBubble(util()->GetBubbleCCPoint(2, 1)));
    EXPECT_FALSE(util()->IsTopHasBubble(util()->GetBubbleCCPoint(2, 3)));  // (1, 2) is empty
    EXPECT_FALSE(util()->IsTopHasBubble(util()->GetBubbleCCPoint(0, 4)));  // row 0: nothing above
}

TEST_F(GeometryTest, BoardCollisionReportsTheFirstBubbleAdded) {
    Build({". . 1 1"});
    BaseBubble* first = At(0, 2);
    BaseBubble* second = At(0, 3);
    eng::Vec2 between = (first->getPosition() + second->getPosition()) * 0.5f - eng::Vec2(0, 40);
    ASSERT_TRUE(board()->IsCollision(between, 2));
    EXPECT_EQ(board()->CollidedBubble.get(), first);
    // Storing the first one again under its key moves it to the end of the iteration order.
    eng::RefPtr<BaseBubble> keep(first);
    board()->getBubbleDictionary()->removeObjectForKey(2);
    board()->getBubbleDictionary()->setObject(first, 2);
    ASSERT_TRUE(board()->IsCollision(between, 2));
    EXPECT_EQ(board()->CollidedBubble.get(), second);
}

TEST_F(GeometryTest, TopLineCollision) {
    Build({"."});
    const float limit = util()->GetTopLine() - 29 * util()->getScaleX();
    EXPECT_FALSE(board()->IsCollision(eng::Vec2(320, limit), 1));
    EXPECT_TRUE(board()->IsCollision(eng::Vec2(320, limit + 0.01f), 1));
    EXPECT_EQ(board()->CollidedBubble.get(), nullptr);
}

TEST_F(GeometryTest, BordersAndContainers) {
    EXPECT_TRUE(util()->IsCollisionWithBorder(eng::Vec2(28.9f, 300)));
    EXPECT_FALSE(util()->IsCollisionWithBorder(eng::Vec2(29, 300)));
    EXPECT_TRUE(util()->IsCollisionWithBorder(eng::Vec2(611.1f, 300)));
    EXPECT_FALSE(util()->IsCollisionWithBorder(eng::Vec2(611, 300)));

    EXPECT_EQ(util()->GetBubbleContainer(0), 0);
    EXPECT_EQ(util()->GetBubbleContainer(139.9f), 0);
    EXPECT_EQ(util()->GetBubbleContainer(140), 1);
    EXPECT_EQ(util()->GetBubbleContainer(385), 3);
    EXPECT_EQ(util()->GetBubbleContainer(499), 3);
    EXPECT_EQ(util()->GetBubbleContainer(640), 4);
    EXPECT_TRUE(util()->IsContainerTop(320, 88.1f));
    EXPECT_FALSE(util()->IsContainerTop(320, 88));
    EXPECT_TRUE(util()->IsContainerTop(50, 103.5f));
    EXPECT_FALSE(util()->IsContainerTop(50, 100));
}

// The rules again on windows whose two factors differ (and on the design screen,
// where both are 1 and a factor taken from the wrong axis goes unnoticed).
struct Window {
    const char* name;
    float width, height;
    // Failures name the case, not its bytes.
    friend void PrintTo(const Window& c, std::ostream* os) { *os << c.name; }
};

class GeometryOnWindow : public BoardFixture, public ::testing::WithParamInterface<Window> {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        util()->InitData(eng::Size(GetParam().width, GetParam().height));
        sx = GetParam().width / 640;
        sy = GetParam().height / 960;
        top = GetParam().height - 60 * sy;
    }
    Util* util() const { return Util::sharedUtil(); }
    float sx = 1, sy = 1, top = 900;
};

TEST_P(GeometryOnWindow, CellCentresFollowTheWidthBelowATopMarginOfTheHeight) {
    // Rows 58 * k apart and cells 58 apart, both in horizontal units: the board
    // keeps its shape; only the 60-pixel margin above it follows the height.
    const double k = 0.8657598394923444;
    struct Cell {
        int row, col;
    };
    for (Cell c : {Cell{0, 0}, Cell{0, 10}, Cell{1, 0}, Cell{1, 9}, Cell{7, 4}, Cell{14, 3}}) {
        eng::Vec2 p = util()->GetBubbleCCPoint(c.row, c.col);
        EXPECT_NEAR(p.x, (58 * c.col + 29 * (c.row % 2) + 30) * sx, 1e-3) << c.row << "," << c.col;
        EXPECT_NEAR(p.y, top - (c.row * 58 * k + 29) * sx, 2e-3) << c.row << "," << c.col;
    }
    eng::Vec2 a = util()->GetBubbleCCPoint(4, 2), right = util()->GetBubbleCCPoint(4, 3), below = util()->GetBubbleCCPoint(5, 2);
    EXPECT_NEAR(right.x - a.x, 58 * sx, 1e-3);
    EXPECT_NEAR(a.y - below.y, 58 * k * sx, 2e-3);
}

TEST_P(GeometryOnWindow, TopLineAndGapAllowanceScaleWithTheWidth) {
    Build({"."});
    board()->setCurrentRow(5);
    const float limit = top - 29 * sx;
    EXPECT_FALSE(board()->IsCollision(eng::Vec2(320 * sx, limit), 1));
    EXPECT_TRUE(board()->IsCollision(eng::Vec2(320 * sx, limit + 0.01f), 1));

    // A cell not held from above lets the moving bubble come 10 scaled pixels closer.
    const float r = 29 * sx, inner = 58 * sx - 10 * sx;
    eng::Vec2 gap = util()->GetBubbleCCPoint(3, 5);
    ASSERT_FALSE(util()->IsTopHasBubble(gap));
    EXPECT_TRUE(util()->IsCollisionWithBubble(gap + eng::Vec2(inner - 0.5f, 0), r, gap, r, 1));
    EXPECT_FALSE(util()->IsCollisionWithBubble(gap + eng::Vec2(inner + 0.5f, 0), r, gap, r, 1));
    EXPECT_TRUE(util()->IsCollisionWithBubble(gap + eng::Vec2(inner + 0.5f, 0), r, gap, r, 2));
    EXPECT_FALSE(util()->IsCollisionWithBubble(gap + eng::Vec2(58 * sx + 0.5f, 0), r, gap, r, 2));
    // The end of a row counts as held: no allowance there.
    eng::Vec2 edge = util()->GetBubbleCCPoint(3, 0);
    EXPECT_TRUE(util()->IsCollisionWithBubble(edge + eng::Vec2(inner + 0.5f, 0), r, edge, r, 1));
}

TEST_P(GeometryOnWindow, TopBarLineAndAimingConeOnTheScreen) {
    Build({"1 2 3"});
    GameControl::ResetForTest();
    GameControl* control = GameControl::sharedGameControl();
    auto touchAt = [](eng::Vec2 p) {
        eng::Touch t;
        t.location = t.startLocation = t.previousLocation = p;
        return t;
    };
    // The top bar keeps every touch above 890 design pixels of height.
    for (float dy : {1.0f, -1.0f}) {
        eng::Touch t = touchAt(eng::Vec2(320 * sx, 890 * sy + dy));
        EXPECT_EQ(control->ccTouchBegan(&t), dy < 0) << "at " << t.location.y;
        control->setIsCouldClick(true);
        control->ccTouchEnded(&t);
        control->setIsCouldClick(true);
    }
    // The cone is measured on the screen from the cannon at design (320, 200).
    const eng::Vec2 cannon(320 * sx, 200 * sy);
    struct Case {
        float degrees;
        bool valid;
    };
    for (Case c : {Case{0, true}, Case{69.5f, true}, Case{70, true}, Case{70.5f, false}, Case{-69.5f, true},
                   Case{-70.5f, false}}) {
        const float a = eng::DegreesToRadians(c.degrees);
        eng::Touch t = touchAt(cannon + eng::Vec2(std::sin(a), std::cos(a)) * (300 * sx));
        EXPECT_NEAR(control->AngleTo(t.location), c.degrees, 0.01f);
        EXPECT_TRUE(control->ccTouchBegan(&t));
        EXPECT_EQ(control->getAimValid(), c.valid) << c.degrees << " degrees";
        control->ccTouchEnded(&t);
        control->setIsCouldClick(true);
    }
}

TEST_P(GeometryOnWindow, ContainersAndAimingDotsScaleByTheirOwnAxis) {
    // Container edges are across (width), rims are heights (height).
    struct Edge {
        float designX;
        int left, right;
    };
    for (Edge e : {Edge{140, 0, 1}, Edge{255, 1, 2}, Edge{385, 2, 3}, Edge{500, 3, 4}}) {
        EXPECT_EQ(util()->GetBubbleContainer(e.designX * sx - 0.01f), e.left) << e.designX;
        EXPECT_EQ(util()->GetBubbleContainer(e.designX * sx), e.right) << e.designX;
    }
    struct Rim {
        float designX, height;
    };
    for (Rim r : {Rim{50, 103}, Rim{200, 92}, Rim{320, 88}, Rim{450, 92}, Rim{600, 103}}) {
        EXPECT_FALSE(util()->IsContainerTop(r.designX * sx, r.height * sy)) << r.designX;
        EXPECT_TRUE(util()->IsContainerTop(r.designX * sx, r.height * sy + 0.01f)) << r.designX;
    }
    // The aiming line: a step of 9 across-units, every fourth one kept.
    Build({"2,0 2,0 2,0 2,0 2,0 2,0 2,0 2,0 2,0 2,0 2,0"});
    const eng::Vec2 cannon(320 * sx, 200 * sy);
    eng::RefArray* dots = util()->GetLinePoint(cannon + eng::Vec2(0, 500), cannon, 0);
    ASSERT_GT(dots->count(), 3u);
    auto at = [dots](size_t i) { return static_cast<PointObject*>(dots->objectAtIndex(i))->getPoint(); };
    EXPECT_NEAR(at(0).y - cannon.y, 9 * 9 * sx, 1e-2) << "the ninth step is the first dot";
    for (size_t i = 1; i < dots->count(); ++i) EXPECT_NEAR(at(i).y - at(i - 1).y, 36 * sx, 1e-2) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, GeometryOnWindow,
    ::testing::Values(Window{"design_640x960", 640, 960}, Window{"phone_720x1280", 720, 1280},
                      Window{"phone_1080x1920", 1080, 1920}, Window{"small_480x800", 480, 800},
                      Window{"wide_1280x1440", 1280, 1440}),
    [](const ::testing::TestParamInfo<Window>& info) { return std::string(info.param.name); });

TEST(UtilScaleTest, FactorsFollowTheWindowAndBordersStayUnscaled) {
    Util::ResetForTest();
    Util* util = Util::sharedUtil();
    util->InitData(eng::Size(1280, 1440));
    EXPECT_FLOAT_EQ(util->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(util->getScaleY(), 1.5f);
    EXPECT_FLOAT_EQ(util->getScale(), 1.5f);
    EXPECT_FLOAT_EQ(util->getCoordinateScaleY(), 1.5f);
    EXPECT_FLOAT_EQ(util->getFontScale(), 1.5f);
    // The vertical grid follows the horizontal factor; only the top margin the vertical one.
    eng::Vec2 p = util->GetBubbleCCPoint(0, 0);
    EXPECT_FLOAT_EQ(p.x, 60.0f);
    EXPECT_FLOAT_EQ(p.y, 1440 - 90 - 58);
    EXPECT_TRUE(util->IsCollisionWithBorder(eng::Vec2(28, 0)));
    EXPECT_FALSE(util->IsCollisionWithBorder(eng::Vec2(30, 0)));
    EXPECT_EQ(util->GetBubbleContainer(279), 0);
    EXPECT_EQ(util->GetBubbleContainer(280), 1);
    Util::ResetForTest();
}

TEST(UtilHelpersTest, TextAndAngles) {
    Util* util = Util::sharedUtil();
    EXPECT_EQ(util->TimeLongToChar(65)->getString(), "1:05");
    EXPECT_EQ(util->TimeLongToChar(600)->getString(), "10:00");
    EXPECT_EQ(util->TimeLongToChar(59)->getString(), "0:59");
    EXPECT_NEAR(Util::GetRotationAngle(eng::Vec2(0, 0), eng::Vec2(0, 10)), 0.0f, 1e-4);
    EXPECT_NEAR(Util::GetRotationAngle(eng::Vec2(0, 0), eng::Vec2(10, 10)), 45.0f, 1e-3);
    EXPECT_NEAR(Util::GetRotationAngle(eng::Vec2(0, 0), eng::Vec2(-10, 0)), -90.0f, 1e-3);
    // Aims where the float atan2 of one processor's C library is a bit off
    // (ARM's for the first, x86-64's for the second): the angle, and so the
    // shot, is the same everywhere.
    EXPECT_EQ(Util::GetRotationAngle(eng::Vec2(0, 0), eng::Vec2(-304, 433)), -35.0718689f);
    EXPECT_EQ(Util::GetRotationAngle(eng::Vec2(0, 0), eng::Vec2(-130, 312)), -22.6198654f);
    std::vector<std::string> parts;
    Util::Split(",a,,bc;d,", ",;", parts);
    EXPECT_EQ(parts, (std::vector<std::string>{"a", "bc", "d"}));
    Util::Split(nullptr, ",", parts);
    EXPECT_EQ(parts.size(), 3u);
    EXPECT_EQ(Util::GetNumStrCount(""), 0);
    EXPECT_EQ(Util::GetNumStrCount("abc"), 3);
    EXPECT_EQ(Util::getRandomNumberNoSrand(0), 0);
    Util::ResetForTest();
}

}  // namespace
