// Level-map records into bubbles: the colour shuffle, the kinds made for the
// board and for the cannon, and what each record's extras do.
#include <gtest/gtest.h>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "bubbles/BlastBubble.h"
#include "bubbles/BubbleFactory.h"
#include "bubbles/NormalBubble.h"
#include "bubbles/VenomBubble.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "tests/support/BoardFixture.h"

namespace {

using testsupport::BoardFixture;

// Builds one attribute record per call and hands it to the shared factory, so each test sees
// exactly what a single level-map record or cannon load turns into. The factory is a singleton and
// keeps its colour factor between calls, so a test that expects a particular board colour sets the
// factor first.
class FactoryTest : public BoardFixture {
protected:
    // Every record gets the same cell, row 2 and column 3, which BoardKinds and
    // BoardColoursAndStates check against. Returns null when the factory makes nothing for the
    // record, so callers test the result before using it.
    BaseBubble* Board(int type, int color, int statues = 0) {
        auto a = BubbleAttribute::create();
        a->setRow(2);
        a->setCol(3);
        a->setType(type);
        a->setColor(color);
        a->setStatues(statues);
        return BubbleFactory::sharedBubbleFactory()->GetBubble(a.get(), pageLayer(), effectLayer());
    }
    // Sets no row or column: a loaded shot has no cell yet, and CannonKinds expects its row to be
    // -1.
    BaseBubble* Cannon(int type, int color) {
        auto a = BubbleAttribute::create();
        a->setType(type);
        a->setColor(color);
        return BubbleFactory::sharedBubbleFactory()->GetShootBubble(a.get(), pageLayer(), effectLayer());
    }
};

// The shown colour depends on both the code and the factor: code 8 gives 4 under factor 3 but 2
// under factor 8.
TEST_F(FactoryTest, ColourShuffle) {
    BubbleFactory* f = BubbleFactory::sharedBubbleFactory();
    f->setColorFactor(3);
    std::vector<int> shown;
    for (int code = 1; code <= 8; ++code) shown.push_back(f->ColorTransformation(code));
    EXPECT_EQ(shown, (std::vector<int>{3, 7, 1, 8, 2, 6, 5, 4}));
    // Code 0 means no colour and must stay 0 whatever the factor, or a colourless record would
    // gain a colour.
    EXPECT_EQ(f->ColorTransformation(0), 0);
    f->setColorFactor(8);
    EXPECT_EQ(f->ColorTransformation(8), 2);
    // A negative code would index before the table: it takes the first entry.
    f->setColorFactor(1);
    EXPECT_EQ(f->ColorTransformation(-4), 2);
    // Twenty calls sample the factor the function picks and returns; each must lie within 1 to 8.
    for (int i = 0; i < 20; ++i) {
        int factor = f->SetColorFactor();
        EXPECT_GE(factor, 1);
        EXPECT_LE(factor, 8);
    }
}

TEST_F(FactoryTest, BoardKinds) {
    struct Case {
        int type;
        BubbleType made;  // None: no bubble
    } cases[] = {
        {0, BubbleType::None},      {1, BubbleType::Normal},  {2, BubbleType::Stone},
        {3, BubbleType::Cursed},    {4, BubbleType::None},    {5, BubbleType::None},
        {6, BubbleType::None},      {7, BubbleType::None},    {8, BubbleType::Blast},
        {9, BubbleType::None},      {10, BubbleType::Animal}, {11, BubbleType::None},
    };
    // Colour 2 goes with every type because types 1 and 7 make nothing without a colour, which
    // would hide whether the type itself is supported.
    for (const Case& c : cases) {
        BaseBubble* b = Board(c.type, 2);
        // None in the table covers two outcomes. Types 6 and 7 do make a bubble, but its kind
        // reads None; for type 4, say, None means a null result, and the loop moves on.
        const bool expectBubble = c.made != BubbleType::None || c.type == 6 || c.type == 7;
        ASSERT_EQ(b != nullptr, expectBubble) << "type " << c.type;
        if (!b) continue;
        // Venom and deduction bubbles never report a kind of their own.
        EXPECT_EQ(b->getbubbleType(), c.made) << "type " << c.type;
        EXPECT_EQ(b->getRow(), 2);
        EXPECT_EQ(b->getCol(), 3);
        EXPECT_EQ(b->getPageLayer(), pageLayer());
    }
}

// An animal wears the stone's frame; its face over it tells it from a stone.
TEST_F(FactoryTest, AnAnimalShowsItsFaceOverTheStone) {
    eng::SpriteFrame* face = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName("bubble_animal.png");
    ASSERT_NE(face, nullptr);
    // Looks only at direct children and compares frame rectangles rather than frame pointers, so
    // it finds the face by the image area it shows. A hidden face does not count.
    auto wearsFace = [face](BaseBubble* b) {
        for (eng::Node* child : b->getChildren())
            if (auto* sprite = dynamic_cast<eng::Sprite*>(child))
                if (sprite->getSpriteFrame()->getRect() == face->getRect() && sprite->isVisible()) return true;
        return false;
    };
    BaseBubble* animal = Board(10, 0);
    BaseBubble* stone = Board(2, 0);
    ASSERT_NE(animal, nullptr);
    ASSERT_NE(stone, nullptr);
    EXPECT_TRUE(wearsFace(animal));
    EXPECT_FALSE(wearsFace(stone));
}

// With factor 3, code 2 shows as colour 7, the second entry of the list in ColourShuffle.
TEST_F(FactoryTest, BoardColoursAndStates) {
    BubbleFactory::sharedBubbleFactory()->setColorFactor(3);
    auto* n = dynamic_cast<NormalBubble*>(Board(1, 2));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->getbubbleColor(), BubbleColor::Color7);
    EXPECT_EQ(n->getPosition(), Util::sharedUtil()->GetBubbleCCPoint(2, 3));
    // A normal cell without a colour, or a deduction one, makes nothing.
    EXPECT_EQ(Board(1, 0), nullptr);
    EXPECT_EQ(Board(7, 0), nullptr);
    // The deduction bubble differs from a normal one in the sign of its score: -1 takes points
    // away.
    EXPECT_EQ(Board(7, 2)->getScorePlusMinus(), -1);
    // State 4 is ignored; a stone ignores its state.
    EXPECT_EQ(dynamic_cast<NormalBubble*>(Board(1, 2, 4))->getStatues(), BubbleStatues::None);
    EXPECT_EQ(dynamic_cast<NormalBubble*>(Board(1, 2, 1))->getStatues(), BubbleStatues::Ice);
    EXPECT_NE(dynamic_cast<NormalBubble*>(Board(1, 2, 1))->getIceSprite(), nullptr);
    EXPECT_EQ(dynamic_cast<NormalBubble*>(Board(1, 2, 2))->getStatues(), BubbleStatues::Fog);
    EXPECT_EQ(Board(2, 0, 1)->getbubbleType(), BubbleType::Stone);
    // A venom cell without colour still gives a venom bubble, of colour 0.
    auto* v = dynamic_cast<VenomBubble*>(Board(6, 0));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->getbubbleColor(), BubbleColor::None);
    EXPECT_NE(v->getVenomSprite(), nullptr);
}

// Both records name the same cell, yet the list counts two, so it is not keyed by position. The
// first reset drops whatever was listed before, and the second shows that a reset empties the
// list.
TEST_F(FactoryTest, EveryBlastCellJoinsTheBlastList) {
    board()->ResetData();
    Board(8, 0);
    Board(8, 0);
    EXPECT_EQ(board()->getBlastBubbleArray()->count(), 2u);
    board()->ResetData();
    EXPECT_EQ(board()->getBlastBubbleArray()->count(), 0u);
}

// Colours 1 to 9 are the range for a normal shot, so 0 and 10 give null. Bomb, thunder and rainbow
// need no colour, while stone and blast cannot be loaded at all.
TEST_F(FactoryTest, CannonKinds) {
    struct Case {
        int type, color;
        BubbleType made;
        bool none;
    } cases[] = {
        {1, 3, BubbleType::Normal, false},  {1, 9, BubbleType::Normal, false}, {1, 0, BubbleType::None, true},
        {1, 10, BubbleType::None, true},    {4, 0, BubbleType::Bomb, false},   {5, 0, BubbleType::Thunder, false},
        {9, 0, BubbleType::Rainbow, false}, {2, 1, BubbleType::None, true},    {8, 0, BubbleType::None, true},
    };
    for (const Case& c : cases) {
        BaseBubble* b = Cannon(c.type, c.color);
        ASSERT_EQ(b == nullptr, c.none) << c.type << "," << c.color;
        if (!b) continue;
        EXPECT_EQ(b->getbubbleType(), c.made);
        EXPECT_EQ(b->getRow(), -1);
        // Of the shots made here, only the rainbow has this flag set as soon as it is created.
        EXPECT_EQ(b->getIsShoot(), c.type == 9);
    }
    // The cannon takes the colour as it is, the rainbow colour included.
    EXPECT_EQ(Cannon(1, 9)->getbubbleColor(), BubbleColor::Any);
    // The board's shuffle is not applied here: under factor 3 it would turn code 3 into 1.
    EXPECT_EQ(Cannon(1, 3)->getbubbleColor(), BubbleColor::Color3);
    EXPECT_EQ(BubbleFactory::sharedBubbleFactory()->GetShootBubble(nullptr, pageLayer(), effectLayer()), nullptr);
}

}  // namespace
