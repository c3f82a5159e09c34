// Progress timers: bar and radial geometry, clamping, the progress actions, drawing.
#include <cmath>

#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "tests/engine/WidgetFixture.h"

using namespace eng;

namespace {

// VertexBounds tells where the mesh lies and Area how much it covers, so the tests check both:
// bounds alone miss a gap inside the shape, and area alone misses a shape in the wrong place.
class ProgressTimerTest : public widgettest::WidgetFixture {
protected:
    // Builds a bar that grows along x only, from the left edge at full height, since the change
    // rate is (1, 0) and the midpoint is (0, 0). A null sprite is only reported here, because
    // ASSERT macros need a function returning void.
    ProgressTimer* MakeBar(float w = 200, float h = 20) {
        WriteSolidPng("bar.png", int(w), int(h), SDL_Color{0, 0, 255, 255});
        Sprite* sprite = Sprite::create("bar.png");
        EXPECT_NE(sprite, nullptr);
        ProgressTimer* t = ProgressTimer::create(sprite);
        t->setType(ProgressTimer::Type::Bar);
        t->setMidpoint(Vec2(0, 0));
        t->setBarChangeRate(Vec2(1, 0));
        return t;
    }
    // An empty mesh gives a zero rect, which also keeps v[0] from being read when there is no
    // vertex.
    static Rect VertexBounds(const ProgressTimer* t) {
        const auto& v = t->getVertices();
        if (v.empty()) return Rect();
        float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
        for (const auto& p : v) {
            x0 = std::min(x0, p.position.x);
            x1 = std::max(x1, p.position.x);
            y0 = std::min(y0, p.position.y);
            y1 = std::max(y1, p.position.y);
        }
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    // Sums half the absolute cross product of each indexed triangle, so winding does not matter
    // but overlapping triangles count twice. For example (0,0), (100,0), (100,20) gives 1000.
    static float Area(const ProgressTimer* t) {
        const auto& v = t->getVertices();
        const auto& idx = t->getIndices();
        float a = 0;
        // Writing i + 2 < size avoids the unsigned wrap that size() - 2 would have on an empty
        // index list.
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            Vec2 p = v[size_t(idx[i])].position, q = v[size_t(idx[i + 1])].position, r = v[size_t(idx[i + 2])].position;
            a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
        }
        return a;
    }
};

struct BarCase {
    float percent;
    bool reverse;
    Rect revealed;  // in content space
};

TEST_F(ProgressTimerTest, BarGeometry) {
    const BarCase cases[] = {
        {0, false, Rect()},
        {50, false, Rect(0, 0, 100, 20)},
        {100, false, Rect(0, 0, 200, 20)},
        {25, true, Rect(150, 0, 50, 20)},
    };
    for (const BarCase& c : cases) {
        ProgressTimer* t = MakeBar();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getContentSize(), Size(200, 20));
        // Reverse fills from the far side: 25% of 200 is 50 units ending at the right edge, so the
        // rect starts at x = 150.
        t->setReverseProgress(c.reverse);
        t->setPercentage(c.percent);
        if (c.percent == 0) {
            EXPECT_TRUE(t->getVertices().empty());
            continue;
        }
        EXPECT_EQ(VertexBounds(t), c.revealed) << c.percent;
        EXPECT_FLOAT_EQ(Area(t), c.revealed.size.width * c.revealed.size.height);
    }
    // The texture is revealed, not squeezed: at half, the right edge samples the middle of the image.
    ProgressTimer* t = MakeBar();
    t->setPercentage(50);
    float maxU = 0;
    for (const auto& v : t->getVertices()) maxU = std::max(maxU, v.texCoord.x);
    EXPECT_FLOAT_EQ(maxU, 0.5f);
    // The bar's end is a fraction of the sprite's width, so half is 0.5 and not 100.
    EXPECT_FLOAT_EQ(t->getBarMax().x, 0.5f);
}

TEST_F(ProgressTimerTest, PercentageIsClamped) {
    ProgressTimer* t = MakeBar();
    t->setPercentage(150);
    EXPECT_EQ(t->getPercentage(), 100);
    t->setPercentage(-5);
    EXPECT_EQ(t->getPercentage(), 0);
}

TEST_F(ProgressTimerTest, RadialSweepCoversItsShareOfTheSprite) {
    ProgressTimer* t = MakeBar(100, 100);
    t->setType(ProgressTimer::Type::Radial);
    t->setMidpoint(Vec2(0.5f, 0.5f));
    // Multiples of 45 degrees around the centre of a square cut exact shares.
    for (float p : {12.5f, 25.0f, 50.0f, 75.0f, 100.0f}) {
        // The same timer is reused, so each call has to replace the previous geometry. At 12.5%
        // the sweep is 45 degrees, a triangle of 50 * 50 / 2 = 1250 out of 10000.
        t->setPercentage(p);
        EXPECT_NEAR(Area(t), 10000 * p / 100, 0.5f) << p;
    }
    // Clockwise from twelve o'clock: a quarter covers the top-right quadrant.
    t->setPercentage(25);
    EXPECT_EQ(VertexBounds(t), Rect(50, 50, 50, 50));
    // The percentage is not set again, so changing direction alone must rebuild the mesh, now over
    // the top-left quadrant.
    t->setReverseProgress(true);
    EXPECT_EQ(VertexBounds(t), Rect(0, 50, 50, 50));
}

TEST_F(ProgressTimerTest, ProgressActions) {
    ProgressTimer* t = MakeBar();
    scene()->addChild(t);
    t->setPercentage(100);
    t->runAction(ProgressTo::create(1.0f, 100));  // a full bar runs again from empty
    StepFrames(30);
    // Thirty frames are expected to be about half of the one-second action. The tolerance of 2 is
    // slightly more than one frame's progress at that rate.
    EXPECT_NEAR(t->getPercentage(), 50, 2);
    StepFrames(40);
    EXPECT_EQ(t->getPercentage(), 100);

    auto* fromTo = ProgressFromTo::create(1.0f, 20, 80);
    // Reversed, the action runs from 80 down to 20, so after two frames it should still be near
    // 78.
    t->runAction(static_cast<FiniteTimeAction*>(fromTo->reverse()));
    StepFrames(2);
    EXPECT_GT(t->getPercentage(), 75);
    StepFrames(70);
    EXPECT_EQ(t->getPercentage(), 20);
}

TEST_F(ProgressTimerTest, DrawsOnlyTheRevealedPart) {
    ProgressTimer* t = MakeBar();
    t->setAnchorPoint(Vec2(0, 0));
    t->setPosition(Vec2(100, 100));
    t->setPercentage(50);
    scene()->addChild(t);
    StepFrames(1);
    const Frame f = Grab();
    // The bar spans x 100 to 300 and its revealed half ends at 200, so one probe sits in the
    // middle of each half.
    EXPECT_EQ(f.at(150, 110).b, 255);
    EXPECT_EQ(f.at(250, 110).b, 0);
}

}  // namespace
