// What the player sees of the score: numbers drawn from digit frames, the
// stars on the bar, the floating score labels, the result stars, and on the
// game screen the bar and stars following the level score and the points a
// landing bubble earns in each container.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/SpriteFrame.h"
#include "gameplay/BubbleScoreSprite.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/GameView.h"
#include "gameplay/NumberSprite.h"
#include "gameplay/ResultStarSprite.h"
#include "gameplay/StarSprite.h"
#include "progress/BaseData.h"
#include "tests/gameplay/GameArtFixture.h"
#include "ui/BaseLayer.h"
#include "ui/DialogFactory.h"

namespace {

// Only looks the name up in the shared frame cache, so the sheet holding it has to be loaded
// first.
eng::SpriteFrame* Frame(const std::string& name) { return eng::SpriteFrameCache::getInstance()->getSpriteFrameByName(name); }

// Compares the frame on display with the cached one. A null node, a node that is not a sprite and
// an unknown frame name all give false, so a missing frame fails an EXPECT_TRUE rather than
// crashing the test.
bool Shows(eng::Node* node, const std::string& frame) {
    auto* sprite = dynamic_cast<eng::Sprite*>(node);
    eng::SpriteFrame* f = Frame(frame);
    return sprite && f && sprite->isFrameDisplayed(f);
}

class ScoreDisplayTest : public testsupport::GameArtFixture {
protected:
    void SetUp() override {
        GameArtFixture::SetUp();
        layer_ = eng::Layer::create();
        scene()->addChild(layer_);
    }
    // Parent for the nodes under test. It hangs in the scene, so what is added to it takes part
    // when StepFrames runs.
    eng::Layer* layer_ = nullptr;
};

TEST_F(ScoreDisplayTest, ANumberIsDrawnFromItsDigitFramesSideBySide) {
    struct Case { const char* text; std::vector<int> frames; };
    // Each text is paired with the frame numbers it should draw. In ASCII 'x' minus '0' is 120 -
    // 48 = 72, which is the frame expected for the x in "x3". The 'a' in "1a2" must leave neither
    // a child nor a gap, and the empty text must leave no children at all.
    const Case cases[] = {{"12", {1, 2}}, {"x3", {72, 3}}, {"1a2", {1, 2}}, {"", {}}, {"907", {9, 0, 7}}};
    NumberSprite* number = NumberSprite::create("property_num_%d.png", 0);
    ASSERT_NE(number, nullptr);
    layer_->addChild(number);
    number->SetString("55");  // what was there before is always cleared
    for (const Case& c : cases) {
        number->SetString(c.text);
        ASSERT_EQ(number->getChildrenCount(), c.frames.size()) << c.text;
        // Running sum of the digit widths: each digit has to start where the previous one ended,
        // and the final sum is the total width, 0 for the empty text.
        float x = 0;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            eng::Node* digit = number->getChildren()[i];
            EXPECT_TRUE(Shows(digit, "property_num_" + std::to_string(c.frames[i]) + ".png")) << c.text << " #" << i;
            EXPECT_FLOAT_EQ(digit->getPositionX(), x) << c.text << " #" << i;
            x += digit->getContentSize().width;
        }
        EXPECT_FLOAT_EQ(number->getTotalWidth(), x) << c.text;
    }
}

TEST_F(ScoreDisplayTest, ACentredNumberSitsHalfItsScaledWidthLeftOfItsPoint) {
    NumberSprite* number = NumberSprite::create("property_num_%d.png", 1);
    layer_->addChild(number);
    number->SetPoinsition(eng::Vec2(300, 40));
    number->SetScale(2);
    // The text is set after the position and the scale, so the centring has to be worked out again
    // here, once the width is known.
    number->SetString(1234);
    ASSERT_EQ(number->getChildrenCount(), 4u);
    ASSERT_GT(number->getTotalWidth(), 0);
    // getTotalWidth is the unscaled width w. At scale 2 the number covers 2w, and half of that is
    // w, hence 300 - w.
    EXPECT_FLOAT_EQ(number->getPositionX(), 300 - number->getTotalWidth());
    EXPECT_FLOAT_EQ(number->getPositionY(), 40);
    EXPECT_EQ(number->getLength(), 4);
}

TEST_F(ScoreDisplayTest, AStarLightsOncePerLevel) {
    struct Case { int n; const char* dim; const char* lit; };
    // Stars 1 and 2 share their art; star 3 has its own pair of frames.
    for (const Case& c : {Case{1, "game_star_bg_1.png", "game_star_1.png"}, Case{2, "game_star_bg_1.png", "game_star_1.png"},
                          Case{3, "game_star_bg_3.png", "game_star_3.png"}}) {
        StarSprite* star = StarSprite::create(c.n);
        ASSERT_NE(star, nullptr) << c.n;
        EXPECT_TRUE(Shows(star, c.dim)) << c.n;
        // Effects played for earlier stars in this loop are still counted, so the check is on the
        // increase and not on the total.
        const int before = Played("music/get_star.mp3");
        star->LightenStarf();
        star->LightenStarf();
        EXPECT_TRUE(Shows(star, c.lit)) << c.n;
        EXPECT_EQ(Played("music/get_star.mp3"), before + 1) << "the star sound plays once";
        star->ResetData();
        EXPECT_TRUE(Shows(star, c.dim)) << c.n;
        EXPECT_FALSE(star->getIsLit());
    }
}

TEST_F(ScoreDisplayTest, ABubblesScoreFadesInAndOutThenOnlyHides) {
    BubbleScoreSprite* label = BubbleScoreSprite::create("");
    ASSERT_NE(label, nullptr);
    layer_->addChild(label);
    label->setVisible(false);
    label->setString("120");
    label->ShowScore();
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->getOpacity(), 0);
    StepFrames(12);
    EXPECT_EQ(label->getOpacity(), 255);
    StepFrames(18);
    EXPECT_EQ(label->getOpacity(), 255) << "held for 0.3 s";
    StepFrames(14);
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(label->getParent(), layer_) << "the bubble keeps its label for the next burst";
    // Shown again, it starts from nothing once more.
    label->ShowScore();
    EXPECT_EQ(label->getOpacity(), 0);
    EXPECT_TRUE(label->isVisible());
}

TEST_F(ScoreDisplayTest, ALandingScoreRisesFadesAndRemovesItself) {
    BubbleScoreSprite* label = BubbleScoreSprite::create("500");
    ASSERT_NE(label, nullptr);
    // The label takes itself off its parent when it is done, which drops the parent's reference.
    // This extra one keeps it alive for the checks that follow and is given back by the release at
    // the end.
    label->retain();
    label->setPosition(200, 100);
    layer_->addChild(label);
    label->ShowFallScore();
    StepFrames(12);
    // Only the rise of 30 is scaled to the screen; the starting height of 100 was set directly.
    EXPECT_FLOAT_EQ(label->getPositionY(), 100 + 30 * Util::sharedUtil()->getScaleY());
    EXPECT_EQ(label->getOpacity(), 255);
    StepFrames(32);
    EXPECT_EQ(label->getParent(), nullptr);
    EXPECT_FALSE(label->isVisible());
    label->release();
}

TEST_F(ScoreDisplayTest, AResultStarLightsAfterItsTurnThenPulses) {
    ResultStarSprite* star = ResultStarSprite::create(2);
    ASSERT_NE(star, nullptr);
    star->setPosition(320, 480);
    layer_->addChild(star);
    EXPECT_TRUE(Shows(star, "resultDialog_star_bg.png"));
    star->LightenStar();
    // Stops one frame short of the 60 that make up the second. The next two frames step past it,
    // so the check does not hang on the exact frame.
    StepFrames(59);  // the second star waits 1 s
    EXPECT_TRUE(Shows(star, "resultDialog_star_bg.png"));
    EXPECT_EQ(Played("music/light_star2.mp3"), 0);
    StepFrames(2);
    EXPECT_TRUE(Shows(star, "resultDialog_star.png"));
    EXPECT_EQ(Played("music/light_star2.mp3"), 1);
    bool sparkle = false;
    // The sparkle is looked for among the star's siblings, so the star must already have a parent
    // when it lights.
    for (eng::Node* child : layer_->getChildren()) sparkle = sparkle || dynamic_cast<eng::ParticleSystem*>(child);
    EXPECT_TRUE(sparkle) << "the win sparkle is added beside the star";
    StepFrames(90);
    EXPECT_NE(star->getRotation(), 0) << "it turns";
    star->HideSmallStar();
    // Read after the call that stops the turning, so any rotation in the next ten frames would
    // show up as a difference.
    float rotation = star->getRotation();
    StepFrames(10);
    EXPECT_EQ(star->getRotation(), rotation) << "and stops when told";
    star->ResetStar();
    EXPECT_TRUE(Shows(star, "resultDialog_star_bg.png"));
}

// On the game screen of level 1.
class ScoreOnScreenTest : public testsupport::GameArtFixture {
protected:
    // The level is chosen before the game screen opens, and the notice is run through before the
    // screen is searched. The bar and its stars are then found by type: without a bar, bar_ stays
    // null and stars_ stays empty.
    void SetUp() override {
        GameArtFixture::SetUp();
        BaseData::sharedBaseData()->setCurrentLevel(1);
        map_ = BaseLayer::create();
        scene()->addChild(map_);
        DialogFactory::GetInstance()->ShowGameLayerDialog(map_);
        RunThroughPreLevelNotice();
        screen_ = DialogFactory::GetInstance()->getGameLayerDialog();
        for (eng::Node* n : screen_->getTopLayer()->getChildren())
            if (auto* bar = dynamic_cast<eng::ProgressTimer*>(n)) bar_ = bar;
        if (bar_)
            for (eng::Node* n : bar_->getChildren())
                if (auto* s = dynamic_cast<StarSprite*>(n)) stars_.push_back(s);
    }
    BaseDataBoard* Board() const { return BaseDataBoard::sharedBaseDataBoard(); }
    GameView* View() const { return GameView::sharedGameView(); }
    int Lit() const {
        int n = 0;
        for (StarSprite* s : stars_) n += s->getIsLit();
        return n;
    }
    BaseLayer* map_ = nullptr;
    GameLayerDialog* screen_ = nullptr;
    eng::ProgressTimer* bar_ = nullptr;
    // In the bar's child order. The tests take index 1 as the second star and index 2 as the
    // third, so the order of those children matters.
    std::vector<StarSprite*> stars_;
};

TEST_F(ScoreOnScreenTest, TheBarAndStarsFollowTheScore) {
    ASSERT_NE(bar_, nullptr);
    ASSERT_EQ(stars_.size(), 3u);
    const float third = Board()->GetStarScore(3);
    const float second = Board()->GetStarScore(2);
    ASSERT_GT(third, second);
    EXPECT_FLOAT_EQ(stars_[2]->getPositionX(), 220) << "the third star sits at the end of the bar";
    // The third star's threshold stands for the full 220 of the bar, and the others sit in
    // proportion. With thresholds of 2000 and 4000, say, the second star would be at 110.
    EXPECT_FLOAT_EQ(stars_[1]->getPositionX(), 220 * second / third);
    EXPECT_EQ(Lit(), 0);

    View()->UpdateScore(second);
    EXPECT_EQ(Lit(), 2) << "exactly the second threshold lights two stars";
    EXPECT_EQ(Played("music/get_star.mp3"), 2);
    // The bar is given seven frames to reach its new percentage, while the stars are checked
    // straight after the call.
    StepFrames(7);
    EXPECT_NEAR(bar_->getPercentage(), 100 * second / third, 0.01f);

    View()->UpdateScore(third * 2);
    EXPECT_EQ(Lit(), 3);
    EXPECT_EQ(Played("music/get_star.mp3"), 3) << "stars already lit stay silent";
    StepFrames(7);
    EXPECT_FLOAT_EQ(bar_->getPercentage(), 100) << "the bar stops full";
}

TEST_F(ScoreOnScreenTest, ALandingBubbleEarnsItsContainersBonusWithItsSign) {
    Util* u = Util::sharedUtil();
    struct Case { float x, score; int sign; float points; const char* text; };
    // The points are the container's bonus plus the bubble's own score, times the sign: at x 30
    // that is 100 + 250 = 350, and for the deduction bubble (1000 + 0) * -1 = -1000.
    const Case cases[] = {
        {320, 0, 1, 1000, "1000"},   // the middle one
        {140, 0, 1, 500, "500"},     // the second from the left
        {30, 250, 1, 350, "350"},    // bumper points on top of the outer bonus
        {320, 0, -1, -1000, "-1000"},  // a deduction bubble
    };
    for (const Case& c : cases) {
        // The level score carries over from case to case, so each landing is measured as a
        // difference.
        const float before = Board()->getAllScore();
        // A copy, not a reference: the landing adds a child to this same list, and the old
        // contents are needed to tell which one is new.
        const std::vector<eng::Node*> old = screen_->getGameLayer()->getChildren();
        // The x values in the table are in design units, so they are scaled to the screen before
        // the container is picked.
        View()->UpdateScore(c.x * u->getScaleX(), c.score, c.sign);
        EXPECT_FLOAT_EQ(Board()->getAllScore() - before, c.points) << c.x;
        const std::vector<eng::Node*>& now = screen_->getGameLayer()->getChildren();
        ASSERT_EQ(now.size(), old.size() + 1) << c.x;
        // The new child, wherever its z-order put it among the others.
        BubbleScoreSprite* label = nullptr;
        for (eng::Node* n : now)
            if (std::find(old.begin(), old.end(), n) == old.end()) label = dynamic_cast<BubbleScoreSprite*>(n);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), c.text);
        EXPECT_EQ(label->getZOrder(), 6);
    }
    // One sound for each of the four landings, the deduction included.
    EXPECT_EQ(Played("music/bubble_fall.mp3"), 4);
    StepFrames(60);
}

}  // namespace
