// A window draws a frame only when it would show something new, and then only
// where it changed. These tests run the real director on the headless surface
// with the window's economy switched on, and hold every frame that was drawn in
// part to the picture a full redraw gives, pixel for pixel.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/ProgressTimer.h"
#include "engine/RenderRecording.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/headless/HeadlessBackend.h"
#include "tests/engine/RenderFixture.h"
#include "tests/support/TestSupport.h"

namespace {

using eng::Director;
using eng::Sprite;
using eng::Texture2D;
using rendertest::Rgba;

Texture2D* MakeTexture(int w, int h, const std::function<Rgba(int, int)>& paint) {
    SDL_Surface* s = rendertest::MakeSurface(w, h, paint);
    Texture2D* t = Texture2D::createWithSurface(s);
    SDL_FreeSurface(s);
    return t;
}


// Where two pictures first differ, for the failure message.
std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return "sizes differ";
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            const size_t pixel = i / 4;
            return "pixel (" + std::to_string(pixel % 640) + ", " + std::to_string(pixel / 640) + " from the top)";
        }
    return "none";
}

class FrameEconomyTest : public testsupport::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        backend()->setSkipUnchangedFrames(true);
        layer_ = eng::Layer::create();
        scene()->addChild(layer_);
        // An opaque background over the whole screen, a translucent ball and a
        // turned card: the kinds of quad a screen is made of.
        background_ = Sprite::createWithTexture(MakeTexture(640, 960, [](int x, int y) {
            return Rgba{uint8_t(x / 3), uint8_t(y / 4), uint8_t(120 + (x ^ y) % 7), 255};
        }));
        background_->setAnchorPoint(eng::Vec2(0, 0));
        layer_->addChild(background_, 0);
        // A stretched strip: a clip would sample it differently, so a change
        // that reaches it takes it in whole.
        strip_ = Sprite::createWithTexture(MakeTexture(16, 8, [](int x, int y) {
            return Rgba{uint8_t(x * 15), 200, uint8_t(y * 30), 255};
        }));
        strip_->setScaleX(12.5f);
        strip_->setScaleY(3.3f);
        strip_->setPosition(330, 180);
        layer_->addChild(strip_, 1);
        ball_ = Sprite::createWithTexture(MakeTexture(40, 40, [](int x, int y) {
            const int dx = x - 20, dy = y - 20;
            const bool inside = dx * dx + dy * dy < 380;
            return inside ? Rgba{250, 220, 40, uint8_t(160 + x)} : Rgba{0, 0, 0, 0};
        }));
        ball_->setPosition(200, 300);
        layer_->addChild(ball_, 1);
        card_ = Sprite::createWithTexture(MakeTexture(30, 50, [](int x, int y) {
            return Rgba{uint8_t(40 + x * 6), 30, uint8_t(200 - y * 3), 230};
        }));
        card_->setPosition(420, 640);
        card_->setRotation(20);
        layer_->addChild(card_, 2);
        // The table of changes takes nodes out and back: the test keeps them alive.
        kept_ = {background_, strip_, ball_, card_};
    }

    void TearDown() override {
        kept_.clear();
        HeadlessFixture::TearDown();
    }

    Director* director() const { return Director::getInstance(); }

    // The picture a full redraw of the current scene gives (the economy off
    // for one frame, then on again).
    std::vector<uint8_t> FullRedraw() {
        backend()->setSkipUnchangedFrames(false);
        StepFrames(1);
        std::vector<uint8_t> full = testsupport::WindowPixels();
        backend()->setSkipUnchangedFrames(true);
        StepFrames(1);  // the economy starts again from what is shown
        return full;
    }

public:  // the table of changes below reaches the scene's nodes
    eng::Layer* layer_ = nullptr;
    Sprite* background_ = nullptr;
    Sprite* ball_ = nullptr;
    Sprite* card_ = nullptr;
    Sprite* strip_ = nullptr;
    std::vector<eng::RefPtr<Sprite>> kept_;
};

TEST_F(FrameEconomyTest, AStillScreenIsNotRedrawnAndAMovingOneOnlyWhereItMoves) {
    StepFrames(1);
    const unsigned long drawn = director()->getDrawnFrames();
    EXPECT_GE(drawn, 1u);
    StepFrames(30);
    EXPECT_EQ(director()->getDrawnFrames(), drawn) << "nothing moved, nothing is drawn";
    EXPECT_GE(director()->getSkippedFrames(), 30u);

    ball_->runAction(eng::MoveBy::create(0.25f, eng::Vec2(60, 40)));
    card_->runAction(eng::RotateBy::create(0.25f, 90));  // far from the ball: two small parts, not one big one
    const unsigned long partialBefore = director()->getPartialFrames();
    StepFrames(20);
    EXPECT_GE(director()->getPartialFrames() - partialBefore, 14u) << "a small move is drawn in part";
    const std::vector<uint8_t> economical = testsupport::WindowPixels();
    EXPECT_EQ(economical, FullRedraw()) << "first difference at " << FirstDifference(economical, testsupport::WindowPixels());

    const unsigned long drawnAfter = director()->getDrawnFrames();
    StepFrames(10);
    EXPECT_EQ(director()->getDrawnFrames(), drawnAfter) << "the move is over: still again";
}

TEST_F(FrameEconomyTest, EveryKindOfChangeDrawnInPartMatchesAFullRedraw) {
    struct Case {
        const char* name;
        std::function<void(FrameEconomyTest&)> change;
        bool shows = true;  // false: the change lies wholly under the opaque background
    };
    const Case cases[] = {
        {"move", [](FrameEconomyTest& t) { t.ball_->setPosition(213.5f, 288.25f); }},
        {"fade", [](FrameEconomyTest& t) { t.ball_->setOpacity(90); }},
        {"tint", [](FrameEconomyTest& t) { t.card_->setColor(eng::Color3B{255, 120, 120}); }},
        {"turn", [](FrameEconomyTest& t) { t.card_->setRotation(65); }},
        {"scale", [](FrameEconomyTest& t) { t.ball_->setScale(1.7f); }},
        {"hide", [](FrameEconomyTest& t) { t.card_->setVisible(false); }},
        {"show again", [](FrameEconomyTest& t) { t.card_->setVisible(true); }},
        {"two far apart", [](FrameEconomyTest& t) {
             t.ball_->setPosition(180, 320);
             t.card_->setRotation(35);
         }},
        {"over the stretched strip", [](FrameEconomyTest& t) { t.ball_->setPosition(300, 190); }},
        {"over a corner of the turned card", [](FrameEconomyTest& t) { t.ball_->setPosition(395, 612); }},
        {"off the turned card", [](FrameEconomyTest& t) { t.ball_->setPosition(380, 590); }},
        {"stretch the turned card", [](FrameEconomyTest& t) { t.card_->setScaleX(1.7f);
             t.card_->setScaleY(0.8f); }},
        {"over a corner of the stretched turned card", [](FrameEconomyTest& t) { t.ball_->setPosition(392, 618); }},
        {"card as it was", [](FrameEconomyTest& t) { t.card_->setScale(1.0f); }},
        {"remove", [](FrameEconomyTest& t) { t.ball_->removeFromParent(); }},
        {"add", [](FrameEconomyTest& t) {
             Sprite* s = Sprite::createWithTexture(t.card_->getTexture());
             s->setPosition(100, 800);
             t.layer_->addChild(s, 3);
         }},
        {"new image", [](FrameEconomyTest& t) { t.card_->setTexture(t.background_->getTexture()); }},
        {"restack", [](FrameEconomyTest& t) { t.card_->setZOrder(-1); }},
        {"turn behind the background", [](FrameEconomyTest& t) { t.card_->setRotation(80); }, false},
        {"new image behind the background", [](FrameEconomyTest& t) { t.card_->setTexture(t.ball_->getTexture()); },
         false},
        {"back in front", [](FrameEconomyTest& t) { t.card_->setZOrder(2); }},
    };
    StepFrames(2);
    for (const Case& c : cases) {
        c.change(*this);
        const unsigned long drawn = director()->getDrawnFrames();
        StepFrames(1);
        EXPECT_EQ(director()->getDrawnFrames(), drawn + (c.shows ? 1 : 0))
            << c.name << (c.shows ? ": a change is drawn" : ": a hidden change is not drawn");
        const std::vector<uint8_t> economical = testsupport::WindowPixels();
        const std::vector<uint8_t> full = FullRedraw();
        EXPECT_TRUE(economical == full) << c.name << ": first difference at " << FirstDifference(economical, full);
    }
}

TEST_F(FrameEconomyTest, ARenderTexturePaintedBetweenFramesIsShownAgain) {
    eng::RenderTexture* canvas = eng::RenderTexture::create(64, 64);
    ASSERT_NE(canvas, nullptr);
    canvas->setPosition(320, 480);
    layer_->addChild(canvas, 5);
    StepFrames(3);
    const unsigned long drawn = director()->getDrawnFrames();
    StepFrames(2);
    ASSERT_EQ(director()->getDrawnFrames(), drawn);
    // The game paints into it outside any frame: nothing in the scene moved,
    // but the picture did.
    canvas->beginWithClear(1, 0, 0, 1);
    canvas->end();
    StepFrames(1);
    EXPECT_EQ(director()->getDrawnFrames(), drawn + 1);
    const std::vector<uint8_t> economical = testsupport::WindowPixels();
    EXPECT_EQ(economical, FullRedraw());
}

TEST_F(FrameEconomyTest, HeadlessRunsDrawEveryFrameUnlessAsked) {
    backend()->setSkipUnchangedFrames(false);
    const unsigned long drawn = director()->getDrawnFrames();
    StepFrames(5);
    EXPECT_EQ(director()->getDrawnFrames(), drawn + 5);
    EXPECT_EQ(director()->getSkippedFrames(), 0u);
}

// The area a frame drawn in part covers, after the frame.
float ChangedArea() {
    std::vector<eng::Rect> changed;
    if (!Director::getInstance()->getRenderer()->getChangedRects(changed)) return 1e30f;
    float area = 0;
    for (const eng::Rect& r : changed) area += r.size.width * r.size.height;
    return area;
}

// What moves is drawn again, and little more: not the stretched picture it
// passes over, nor the box round a slanting line of small moving things.
TEST_F(FrameEconomyTest, ASmallChangeIsDrawnOnlyRoundItself) {
    std::vector<Sprite*> dots;
    auto dotTexture = MakeTexture(12, 12, [](int, int) { return Rgba{240, 240, 240, 200}; });
    for (int k = 0; k < 12; ++k) {
        Sprite* dot = Sprite::createWithTexture(dotTexture);
        layer_->addChild(dot, 3);
        dots.push_back(dot);
    }
    struct Case {
        const char* name;
        std::function<void(FrameEconomyTest&, int)> step;
        float mostArea;  // window pixels a frame may draw again
    };
    const Case cases[] = {
        // The ball is 40 x 40; moving by 3 pixels it and its old place fit 50 x 50.
        {"a ball moving over the stretched strip",
         [](FrameEconomyTest& t, int i) { t.ball_->setPosition(280 + 3.0f * float(i), 185); }, 2500},
        // Twelve dots of 12 x 12 on a slant across 330 x 330 pixels: each
        // dot's old and new places, not the square round them all.
        {"a slanting line of dots sliding along",
         [&dots](FrameEconomyTest&, int i) {
             for (size_t k = 0; k < dots.size(); ++k)
                 dots[k]->setPosition(100 + 30.0f * float(k) + 2.0f * float(i), 400 + 30.0f * float(k));
         },
         12 * 20 * 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.step(*this, 0);
        StepFrames(2);
        for (int i = 1; i <= 5; ++i) {
            c.step(*this, i);
            StepFrames(1);
            EXPECT_LE(ChangedArea(), c.mostArea) << "frame " << i;
            const std::vector<uint8_t> economical = testsupport::WindowPixels();
            const std::vector<uint8_t> full = FullRedraw();
            ASSERT_TRUE(economical == full) << "frame " << i << ": first difference at "
                                            << FirstDifference(economical, full);
        }
    }
}

// The SDL calls a frame made, replayed through SDL alone, draw the same
// picture: what the benchmarks set the engine's cost beside.
TEST_F(FrameEconomyTest, AFramesRecordedCallsReplayToTheSamePicture) {
    backend()->setSkipUnchangedFrames(false);
    layer_->addChild(eng::LayerColor::create(eng::Color4B(20, 200, 90, 120), 200, 90), 4);
    eng::ProgressTimer* bar = eng::ProgressTimer::create(Sprite::createWithTexture(card_->getTexture()));
    ASSERT_NE(bar, nullptr);
    bar->setType(eng::ProgressTimer::Type::Radial);
    bar->setPercentage(62);
    bar->setPosition(500, 200);
    layer_->addChild(bar, 4);
    card_->setScaleX(-1.3f);  // mirrored and turned
    StepFrames(1);
    eng::RenderRecording recording;
    eng::Renderer* renderer = director()->getRenderer();
    renderer->setRecording(&recording);
    StepFrames(1);
    renderer->setRecording(nullptr);
    const std::vector<uint8_t> engine = testsupport::WindowPixels();
    ASSERT_TRUE(recording.replayable);
    int kinds[9] = {};
    for (const eng::RenderCall& c : recording.calls) ++kinds[c.kind];
    EXPECT_GT(kinds[eng::RenderCall::Copy], 0);
    EXPECT_GT(kinds[eng::RenderCall::CopyEx], 0);
    EXPECT_GT(kinds[eng::RenderCall::Geometry], 0);
    // Wipe the output, replay, compare.
    SDL_Renderer* sdl = renderer->getSdlRenderer();
    SDL_SetRenderDrawColor(sdl, 255, 0, 255, 255);
    SDL_RenderClear(sdl);
    eng::ReplayRenderCalls(sdl, recording.calls);
    SDL_RenderFlush(sdl);
    const std::vector<uint8_t> replay = testsupport::WindowPixels();
    EXPECT_TRUE(engine == replay) << "first difference at " << FirstDifference(engine, replay);
}

// A node that draws its children inside a clip over the whole window.
class WholeWindowClip : public eng::Node {
public:
    static WholeWindowClip* create() { return eng::CreateWithInit<WholeWindowClip>(); }
    void visit(eng::Renderer* renderer, const eng::AffineTransform& parent) override {
        renderer->pushClip(eng::Rect(0, 0, 640, 960));
        Node::visit(renderer, parent);
        renderer->popClip();
    }
};

// A screen laid over the whole window (the start screen's logo over the map, a
// level over the map) hides what lies under it: changes there draw nothing, and
// a frame drawn leaves the hidden draws out. Only what really paints every
// pixel opaque counts as such a cover; the pixels always match a full redraw.
TEST_F(FrameEconomyTest, ChangesUnderAScreenThatCoversTheWindowAreNotDrawn) {
    auto opaquePicture = [](int w, int h) {
        return MakeTexture(w, h, [](int x, int y) { return Rgba{uint8_t(90 + x % 50), uint8_t(y % 200), 60, 255}; });
    };
    struct Case {
        const char* name;
        std::function<eng::Node*()> cover;
        bool hides;
    };
    const Case cases[] = {
        {"opaque picture", [&] {
             Sprite* s = Sprite::createWithTexture(opaquePicture(640, 960));
             s->setAnchorPoint(eng::Vec2(0, 0));
             return s;
         }, true},
        {"small opaque picture stretched over the window", [&] {
             Sprite* s = Sprite::createWithTexture(opaquePicture(64, 96));
             s->setAnchorPoint(eng::Vec2(0, 0));
             s->setScaleX(10.01f);
             s->setScaleY(10.01f);
             return s;
         }, true},
        {"opaque colour layer", [] { return eng::LayerColor::create(eng::Color4B(10, 20, 30, 255), 640, 960); },
         true},
        {"picture a pixel short", [&] {
             Sprite* s = Sprite::createWithTexture(opaquePicture(640, 959));
             s->setAnchorPoint(eng::Vec2(0, 0));
             return s;
         }, false},
        {"picture a pixel off the edge", [&] {
             Sprite* s = Sprite::createWithTexture(opaquePicture(640, 960));
             s->setAnchorPoint(eng::Vec2(0, 0));
             s->setPosition(1, 0);
             return s;
         }, false},
        {"opaque picture shown at 254", [&] {
             Sprite* s = Sprite::createWithTexture(opaquePicture(640, 960));
             s->setAnchorPoint(eng::Vec2(0, 0));
             s->setOpacity(254);
             return s;
         }, false},
        {"picture with one transparent pixel", [] {
             Sprite* s = Sprite::createWithTexture(MakeTexture(640, 960, [](int x, int y) {
                 return Rgba{120, 40, 200, uint8_t(x == 300 && y == 400 ? 0 : 255)};
             }));
             s->setAnchorPoint(eng::Vec2(0, 0));
             return s;
         }, false},
        {"translucent colour layer", [] { return eng::LayerColor::create(eng::Color4B(10, 20, 30, 200), 640, 960); },
         false},
        {"additive colour layer", [] {
             eng::LayerColor* l = eng::LayerColor::create(eng::Color4B(10, 20, 30, 255), 640, 960);
             l->setBlendMode(eng::BlendMode::Additive);
             return l;
         }, false},
        {"opaque picture turned half round", [&] {
             Sprite* s = Sprite::createWithTexture(opaquePicture(640, 960));
             s->setPosition(320, 480);
             s->setRotation(180);
             return s;
         }, false},
        {"opaque picture inside a clip", [&] {
             WholeWindowClip* clip = WholeWindowClip::create();
             Sprite* s = Sprite::createWithTexture(opaquePicture(640, 960));
             s->setAnchorPoint(eng::Vec2(0, 0));
             clip->addChild(s);
             return clip;
         }, false},
    };
    eng::Renderer* renderer = director()->getRenderer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::RefPtr<eng::Node> cover(c.cover());
        ASSERT_TRUE(cover);
        layer_->addChild(cover.get(), 10);
        // Something small that moves above the cover, far from the ball.
        eng::RefPtr<Sprite> top(Sprite::createWithTexture(ball_->getTexture()));
        top->setPosition(560, 880);
        layer_->addChild(top.get(), 11);
        StepFrames(1);
        // The cover's arrival is drawn in one full pass: with a real cover that
        // pass draws the cover and what is above it, nothing under it.
        EXPECT_EQ(renderer->getDrawCallCount() == 2, c.hides) << renderer->getDrawCallCount() << " draws";
        EXPECT_EQ(renderer->getHiddenDrawCount() > 0, c.hides);
        StepFrames(1);

        unsigned long drawn = director()->getDrawnFrames();
        ball_->setPosition(ball_->getPositionX() + 25, ball_->getPositionY() + 15);
        card_->setRotation(card_->getRotation() + 30);
        StepFrames(1);
        EXPECT_EQ(director()->getDrawnFrames(), drawn + (c.hides ? 0 : 1)) << "a change under the cover";
        std::vector<uint8_t> economical = testsupport::WindowPixels();
        std::vector<uint8_t> full = FullRedraw();
        EXPECT_TRUE(economical == full) << "under: first difference at " << FirstDifference(economical, full);

        drawn = director()->getDrawnFrames();
        top->setPosition(540, 870);
        StepFrames(1);
        EXPECT_EQ(director()->getDrawnFrames(), drawn + 1) << "a change over the cover";
        economical = testsupport::WindowPixels();
        full = FullRedraw();
        EXPECT_TRUE(economical == full) << "over: first difference at " << FirstDifference(economical, full);

        // Taken away, the scene under it comes back as it now is.
        layer_->removeChild(cover.get());
        layer_->removeChild(top.get());
        drawn = director()->getDrawnFrames();
        StepFrames(1);
        EXPECT_EQ(director()->getDrawnFrames(), drawn + 1);
        economical = testsupport::WindowPixels();
        full = FullRedraw();
        EXPECT_TRUE(economical == full) << "uncovered: first difference at " << FirstDifference(economical, full);
    }
}

// SDL's software renderer turns a picture anew in every part it is drawn in.
// A line of small turning dots whose parts overlap (the lesson's aiming dots
// swinging with their cannon) is drawn with each dot turned about once a
// frame, and every frame shows what a full redraw would.
TEST_F(FrameEconomyTest, ATurningPictureIsTurnedAboutOnceAFrame) {
    Texture2D* dotTexture = MakeTexture(18, 18, [](int x, int y) {
        return Rgba{uint8_t(200 + x), uint8_t(100 + y * 6), 60, uint8_t(x < 2 || y < 2 ? 0 : 230)};
    });
    std::vector<Sprite*> dots;
    for (int k = 0; k < 6; ++k) {
        Sprite* dot = Sprite::createWithTexture(dotTexture);
        layer_->addChild(dot, 3);
        dots.push_back(dot);
    }
    // Farther dots move farther, as on a turning arm: their old and new places overlap the next dot's.
    auto place = [&dots](int i) {
        for (size_t k = 0; k < dots.size(); ++k) {
            dots[k]->setPosition(480 + 14.0f * float(k) + float(k) * 3.0f * float(i), 300 + 24.0f * float(k));
            dots[k]->setRotation(20.0f + 7.0f * float(i) + 3.0f * float(k));
        }
    };
    place(0);
    StepFrames(2);
    eng::Renderer* renderer = director()->getRenderer();
    for (int i = 1; i <= 6; ++i) {
        place(i);
        eng::RenderRecording recording;
        renderer->setRecording(&recording);
        StepFrames(1);
        renderer->setRecording(nullptr);
        size_t turned = 0;
        for (const eng::RenderCall& call : recording.calls) turned += call.kind == eng::RenderCall::CopyEx;
        // Drawn part by part, each dot was turned in two or three parts (15 or 16 turns).
        EXPECT_LE(turned, dots.size() * 3 / 2) << "frame " << i;
        const std::vector<uint8_t> economical = testsupport::WindowPixels();
        const std::vector<uint8_t> full = FullRedraw();
        ASSERT_TRUE(economical == full) << "frame " << i << ": first difference at " << FirstDifference(economical, full);
    }
}

// SDL's software renderer puts a plain copy on whole pixels, so a picture that
// drifts by fractions of a pixel a frame is drawn again only when it lands on
// other pixels, and every frame still shows what a full redraw would.
TEST_F(FrameEconomyTest, ADriftSmallerThanAPixelIsDrawnOnlyWhenItCrossesOne) {
    struct Case {
        const char* name;
        std::function<void(FrameEconomyTest&, int)> step;  // the state at frame i
        unsigned long atMost;  // frames drawn of the 40
    };
    const Case cases[] = {
        // Four whole pixels across and two down: six frames at most.
        {"a ball sliding a tenth of a pixel a frame",
         [](FrameEconomyTest& t, int i) { t.ball_->setPosition(200 + 0.1f * float(i), 300 - 0.05f * float(i)); }, 6},
        {"a ball growing by a thousandth a frame",
         [](FrameEconomyTest& t, int i) { t.ball_->setScale(1.0f + 0.001f * float(i)); }, 3},
        // Turned pictures are resampled at every angle: each step is drawn.
        {"a card turning a tenth of a degree a frame",
         [](FrameEconomyTest& t, int i) { t.card_->setRotation(20 + 0.1f * float(i)); }, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.step(*this, 0);
        StepFrames(2);
        const unsigned long drawn = director()->getDrawnFrames();
        unsigned long fullRedraws = 0;
        for (int i = 1; i <= 40; ++i) {
            c.step(*this, i);
            StepFrames(1);
            const std::vector<uint8_t> economical = testsupport::WindowPixels();
            const unsigned long before = director()->getDrawnFrames();
            const std::vector<uint8_t> full = FullRedraw();
            fullRedraws += director()->getDrawnFrames() - before;
            ASSERT_TRUE(economical == full) << "frame " << i << ": first difference at "
                                            << FirstDifference(economical, full);
        }
        const unsigned long drawnInSteps = director()->getDrawnFrames() - drawn - fullRedraws;
        EXPECT_LE(drawnInSteps, c.atMost);
        if (c.atMost < 40) {
            EXPECT_GE(drawnInSteps, 1u) << "it did move by whole pixels";
        }
    }
}

// A translucent cover over the whole window (a lesson's darkness, a dialog's
// dimming) with the screen standing under it: once it has held a few frames,
// what lies under it and the cover itself are drawn once into a picture of
// their own, a frame drawn in part copies that picture instead of drawing
// them again, and what changes under the cover is mended into it. Every frame
// shows what a full redraw would, pixel for pixel.
TEST_F(FrameEconomyTest, WhatStandsUnderATranslucentCoverIsDrawnOnceAndMendedWhereItChanges) {
    eng::LayerColor* dark = eng::LayerColor::create(eng::Color4B(0, 0, 0, 153), 640, 960);
    layer_->addChild(dark, 5);
    Sprite* hand = Sprite::createWithTexture(ball_->getTexture());
    hand->setPosition(500, 700);
    layer_->addChild(hand, 6);
    // Drawn as triangles, which a clip cuts differently: a mend that reaches
    // it takes it in whole.
    eng::ProgressTimer* dial = eng::ProgressTimer::create(Sprite::createWithTexture(card_->getTexture()));
    ASSERT_NE(dial, nullptr);
    dial->setType(eng::ProgressTimer::Type::Radial);
    dial->setPercentage(62);
    dial->setScale(3);
    dial->setPosition(150, 520);
    layer_->addChild(dial, 4);
    eng::Renderer* renderer = director()->getRenderer();
    struct Case {
        const char* name;
        std::function<void(FrameEconomyTest&, Sprite*, int)> step;  // the state at frame i
        bool kept;  // the picture still stands (mended or untouched) after the frames
    };
    const Case cases[] = {
        {"a hand moving over the cover", [](FrameEconomyTest&, Sprite* h, int i) { h->setPosition(500 - 3.0f * float(i), 700); },
         true},
        {"a ball moving under it", [](FrameEconomyTest& t, Sprite*, int i) { t.ball_->setPosition(200 + 4.0f * float(i), 300); },
         true},
        {"under it, over the dial",
         [](FrameEconomyTest& t, Sprite*, int i) { t.ball_->setPosition(120 + 3.0f * float(i), 500 + 2.0f * float(i)); },
         true},
        {"under it, over the stretched strip and the turned card",
         [](FrameEconomyTest& t, Sprite* h, int i) {
             t.ball_->setPosition(300 + float(i), 190);
             t.card_->setRotation(20 + 5.0f * float(i));
             h->setPosition(480, 700 - 2.0f * float(i));
         },
         true},
        // Drawn anew once the new cover has held a few frames.
        {"the cover fading, the hand moving", [](FrameEconomyTest&, Sprite* h, int i) { h->setPosition(470, 690 + 2.0f * float(i)); },
         true},
        {"the cover gone", [](FrameEconomyTest&, Sprite* h, int i) { h->setPosition(470 - 2.0f * float(i), 700); }, false},
    };
    int c = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (c == 4) dark->setOpacity(120);
        if (c == 5) dark->setVisible(false);
        ++c;
        for (int i = 0; i < 12; ++i) {
            k.step(*this, hand, i);
            StepFrames(1);
            director()->pause();
            const std::vector<uint8_t> economical = testsupport::WindowPixels();
            const std::vector<uint8_t> full = FullRedraw();
            director()->resume();
            ASSERT_TRUE(economical == full) << "frame " << i << ": first difference at "
                                            << FirstDifference(economical, full);
        }
        EXPECT_EQ(renderer->hasStillLayer(), k.kept);
        if (k.kept) {
            // A frame drawn in part over the picture: the copy and what moves over the cover.
            hand->setPosition(hand->getPositionX() + 1, hand->getPositionY());
            eng::RenderRecording recording;
            renderer->setRecording(&recording);
            StepFrames(1);
            renderer->setRecording(nullptr);
            EXPECT_GT(renderer->getStillLayerDraws(), 5u) << "the background, the strip, the ball, the card, the dial, the cover";
            size_t copies = 0;
            for (const eng::RenderCall& call : recording.calls) copies += call.kind == eng::RenderCall::Copy;
            EXPECT_LE(copies, 2u) << "the picture and the hand, nothing under the cover";
        }
    }
}

class OpaqueImageTest : public rendertest::RenderFixture {};

// An opaque image is copied without blending; the pixels must be the ones
// blending would give. The second image differs only by one barely
// transparent pixel in a corner, which keeps it blended.
TEST_F(OpaqueImageTest, CopiedWithoutBlendingGivesTheBlendedPixels) {
    auto paint = [](int x, int y) { return Rgba{uint8_t(x * 7), uint8_t(255 - y * 5), uint8_t(x * y), 255}; };
    Texture2D* opaque = MakeTexture(32, 40, paint);
    Texture2D* blended = MakeTexture(32, 40, [&](int x, int y) {
        Rgba c = paint(x, y);
        if (x == 0 && y == 0) c.a = 254;
        return c;
    });
    ASSERT_TRUE(opaque->isOpaque());
    ASSERT_FALSE(blended->isOpaque());
    const eng::Rect src(0, 0, 32, 40);
    struct Placement {
        eng::Rect dst;
        eng::AffineTransform transform;
    };
    const Placement placements[] = {
        {eng::Rect(10, 10, 32, 40), eng::AffineTransform::identity()},
        {eng::Rect(0, 0, 32, 40), {2.5f, 0, 0, 3.25f, 100.5f, 200.25f}},  // stretched, off the pixel grid
        {eng::Rect(0, 0, 32, 40), {0.7f, 0, 0, 0.6f, 300.3f, 500.7f}},    // shrunk
    };
    for (const Placement& p : placements) {
        std::vector<uint8_t> out[2];
        Texture2D* textures[2] = {opaque, blended};
        for (int i = 0; i < 2; ++i) {
            renderer_->beginFrame(eng::Color4B(30, 60, 90, 255));
            renderer_->drawTexture(textures[i], src, false, p.dst, p.transform, eng::Color4B(255, 255, 255, 255),
                                   eng::BlendMode::Alpha);
            renderer_->endFrame();
            SDL_Surface* s = renderer_->readPixels();
            ASSERT_NE(s, nullptr);
            out[i].assign(static_cast<uint8_t*>(s->pixels), static_cast<uint8_t*>(s->pixels) + s->h * s->pitch);
            SDL_FreeSurface(s);
        }
        // Leave out the one corner pixel's footprint: at most a few output pixels.
        size_t differing = 0;
        for (size_t i = 0; i < out[0].size(); ++i) differing += out[0][i] != out[1][i];
        EXPECT_LE(differing, 4u * 4u * 4u) << "dst " << p.dst.origin.x << "," << p.dst.origin.y;
    }
}

}  // namespace
