// The colour-blind symbols on plain bubbles, with the generated bubble sheet:
// present only with the preference on, the right symbol for each colour, and
// the symbol follows a change of colour.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "bubbles/BaseBubble.h"
#include "bubbles/ColourBlindSymbol.h"
#include "bubbles/NormalBubble.h"
#include "engine/SpriteFrame.h"
#include "progress/Preferences.h"
#include "tests/gameplay/GameArtFixture.h"

namespace {

// Builds plain bubbles through the real colour setter and looks at the symbol child each one ends
// up with. The preference is read while a colour is being set, so a test switches it first and
// then creates or recolours a bubble. Find gives the symbol or null, Shows compares a sprite with
// a cached frame, and SymbolCount catches duplicates that Find alone would not reveal.
class ColourBlindSymbolTest : public testsupport::GameArtFixture {
protected:
    void SetUp() override {
        GameArtFixture::SetUp();
        // The preferences are shared by the whole process, so they are reset on both sides of a
        // test; the off-by-default case sets nothing itself and relies on this.
        Preferences::ResetForTest();
    }
    void TearDown() override {
        Preferences::ResetForTest();
        GameArtFixture::TearDown();
    }
    static NormalBubble* Plain(int color) {
        NormalBubble* b = NormalBubble::create();
        EXPECT_NE(b, nullptr);
        if (b) {
            EXPECT_TRUE(b->SetBubbleColor(static_cast<BubbleColor>(color)));
        }
        return b;
    }
    // A null sprite counts as not showing the frame, so a missing symbol fails the expectation
    // instead of crashing the test.
    static bool Shows(eng::Sprite* s, const char* frame) {
        return s && s->isFrameDisplayed(eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
    }
    static int SymbolCount(eng::Node* bubble) {
        int n = 0;
        // Each comparison adds 0 or 1, and only direct children are looked at.
        for (eng::Node* c : bubble->getChildren()) n += c->getTag() == ColourBlindSymbol::kTag;
        return n;
    }
};

TEST_F(ColourBlindSymbolTest, OffByDefaultNoBubbleCarriesASymbol) {
    for (int c = 1; c <= 8; ++c) {
        eng::RefPtr<NormalBubble> b(Plain(c));
        EXPECT_EQ(ColourBlindSymbol::Find(b.get()), nullptr) << "colour " << c;
    }
}

TEST_F(ColourBlindSymbolTest, OnEachColourShowsItsOwnCentredSymbol) {
    // Must come before Plain(), which sets the colour and with it the symbol.
    ASSERT_TRUE(Preferences::sharedPreferences()->setColourBlind(true));
    std::set<std::string> frames;
    for (int c = 1; c <= 8; ++c) {
        eng::RefPtr<NormalBubble> b(Plain(c));
        eng::Sprite* symbol = ColourBlindSymbol::Find(b.get());
        ASSERT_NE(symbol, nullptr) << "colour " << c;
        const std::string frame = "bubble_symbol_" + std::to_string(c) + ".png";
        EXPECT_TRUE(Shows(symbol, frame.c_str())) << "colour " << c << " shows " << frame;
        EXPECT_TRUE(Shows(b.get(), ("bubble_" + std::to_string(c) + ".png").c_str())) << "the colour stays";
        const eng::Size& size = b->getContentSize();
        // The position is in the bubble's own space, so half its size is the centre: a 60 by 60
        // bubble would need (30, 30).
        EXPECT_EQ(symbol->getPosition(), eng::Vec2(size.width / 2, size.height / 2));
        EXPECT_TRUE(symbol->isVisible());
        frames.insert(frame);
    }
    // Eight different pictures, not one picture eight times.
    std::set<std::pair<float, float>> origins;
    // The eight names differ by construction, so the places in the sheet are compared: two names
    // cut from the same spot would leave only 7 origins.
    for (const std::string& f : frames) {
        eng::SpriteFrame* sf = eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(f);
        ASSERT_NE(sf, nullptr) << f;
        origins.insert({sf->getRect().origin.x, sf->getRect().origin.y});
    }
    EXPECT_EQ(origins.size(), 8u) << "each colour has a frame of its own in the sheet";
}

TEST_F(ColourBlindSymbolTest, TheSymbolFollowsAChangeOfColour) {
    ASSERT_TRUE(Preferences::sharedPreferences()->setColourBlind(true));
    eng::RefPtr<NormalBubble> b(Plain(2));
    ASSERT_TRUE(b->SetBubbleColor(BubbleColor(5)));
    EXPECT_EQ(SymbolCount(b.get()), 1) << "the symbol is switched, not stacked";
    EXPECT_TRUE(Shows(ColourBlindSymbol::Find(b.get()), "bubble_symbol_5.png"));
    // The rainbow's "any" colour has no symbol: a stale one would lie.
    ASSERT_TRUE(b->SetBubbleColor(BubbleColor::Any));
    EXPECT_EQ(ColourBlindSymbol::Find(b.get()), nullptr);
    ASSERT_TRUE(b->SetBubbleColor(BubbleColor(8)));
    EXPECT_TRUE(Shows(ColourBlindSymbol::Find(b.get()), "bubble_symbol_8.png"));
    // Switching off takes it away at the next colour.
    ASSERT_TRUE(Preferences::sharedPreferences()->setColourBlind(false));
    // The new colour is what applies the changed preference to a bubble that already exists.
    ASSERT_TRUE(b->SetBubbleColor(BubbleColor(3)));
    EXPECT_EQ(ColourBlindSymbol::Find(b.get()), nullptr);
}

TEST_F(ColourBlindSymbolTest, AMissingSymbolFrameCostsOnlyTheSymbol) {
    ASSERT_TRUE(Preferences::sharedPreferences()->setColourBlind(true));
    // Removed before the bubble is made, so the lookup fails while colour 4 is being set.
    eng::SpriteFrameCache::getInstance()->removeSpriteFrameByName("bubble_symbol_4.png");
    eng::RefPtr<NormalBubble> b(Plain(4));
    EXPECT_EQ(ColourBlindSymbol::Find(b.get()), nullptr);
    EXPECT_EQ(b->getbubbleColor(), BubbleColor(4));
    EXPECT_TRUE(Shows(b.get(), "bubble_4.png"));
}

}  // namespace
