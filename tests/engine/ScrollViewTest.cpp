// Scroll view driven through the touch dispatcher on fixed 1/60 s frames:
// the drag threshold, bounce-back past an edge, gliding to a stop, clipping.
#include "engine/ScrollView.h"
#include "tests/engine/WidgetFixture.h"

using namespace eng;

namespace {

class CountingDelegate : public ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    int scrolls = 0;
};

class ScrollViewTest : public widgettest::WidgetFixture {
protected:
    // A vertical 200 x 200 viewport at (100, 100) over a 200 x 600 container, top shown.
    ScrollView* MakeView() {
        ScrollView* v = ScrollView::create(Size(200, 200));
        v->setDirection(ScrollViewDirection::Vertical);
        v->setContentSize(Size(200, 600));
        v->setPosition(Vec2(100, 100));
        v->setContentOffset(v->minContainerOffset());
        v->setDelegate(&delegate_);
        scene()->addChild(v);
        StepFrames(1);
        return v;
    }
    // Finger down at y0 and moved by dy per frame for `frames` frames (one event per frame).
    void DragBy(float x, float y0, float dy, int frames, bool lift = true) {
        touches()->touchBegan(1, Vec2(x, y0));
        float y = y0;
        for (int i = 0; i < frames; ++i) {
            y += dy;
            touches()->touchMoved(1, Vec2(x, y));
            StepFrames(1);
        }
        if (lift) touches()->touchEnded(1, Vec2(x, y));
    }
    CountingDelegate delegate_;
};

TEST_F(ScrollViewTest, OffsetLimitsFollowTheContainer) {
    ScrollView* v = MakeView();
    EXPECT_EQ(v->getContentSize(), Size(200, 200));  // the viewport
    EXPECT_EQ(v->getContainerSize(), Size(200, 600));
    EXPECT_EQ(v->minContainerOffset(), Vec2(0, -400));
    EXPECT_EQ(v->maxContainerOffset(), Vec2(0, 0));
    EXPECT_EQ(v->getContentOffset(), Vec2(0, -400));
    EXPECT_EQ(v->getViewRect(), Rect(100, 100, 200, 200));
}

TEST_F(ScrollViewTest, SmallMovesStayATap) {
    ScrollView* v = MakeView();
    const Vec2 start = v->getContentOffset();
    touches()->touchBegan(1, Vec2(200, 150));
    touches()->touchMoved(1, Vec2(203, 155));  // 5.8 points: under the threshold
    StepFrames(1);
    EXPECT_FALSE(v->isTouchMoved());
    EXPECT_EQ(v->getContentOffset(), start);
    touches()->touchMoved(1, Vec2(200, 162));  // 12 points from the start: now a drag, from here
    EXPECT_TRUE(v->isTouchMoved());
    EXPECT_EQ(v->getContentOffset(), start);
    touches()->touchMoved(1, Vec2(205, 182));  // sideways motion is ignored by a vertical view
    EXPECT_EQ(v->getContentOffset(), start + Vec2(0, 20));
    touches()->touchEnded(1, Vec2(205, 182));
    EXPECT_FALSE(v->isDragging());
}

TEST_F(ScrollViewTest, DraggedPastTheTopSpringsBackExactly) {
    ScrollView* v = MakeView();
    // The finger pulls the content down: the offset goes below its minimum.
    DragBy(200, 280, -10, 12);
    const float released = v->getContentOffset().y;
    EXPECT_LT(released, -400 - 50);
    StepFrames(2);
    // On its way back, not there yet.
    EXPECT_TRUE(v->isAnimating());
    EXPECT_GT(v->getContentOffset().y, released);
    EXPECT_LT(v->getContentOffset().y, -400);
    StepFrames(20);  // the spring takes 0.15 s
    EXPECT_EQ(v->getContentOffset(), Vec2(0, -400));
    EXPECT_FALSE(v->isDecelerating());
    EXPECT_FALSE(v->isAnimating());
    EXPECT_GT(delegate_.scrolls, 10);
}

TEST_F(ScrollViewTest, GlideSlowsDownAndStops) {
    ScrollView* v = MakeView();
    v->setContentOffset(Vec2(0, -300));
    DragBy(200, 150, 4, 5);  // a slow push upwards, released mid-content
    const float released = v->getContentOffset().y;
    EXPECT_TRUE(v->isDecelerating());
    StepFrames(5);
    const float after5 = v->getContentOffset().y;
    EXPECT_GT(after5, released);
    StepFrames(120);
    EXPECT_FALSE(v->isDecelerating());
    const float rest = v->getContentOffset().y;
    EXPECT_GT(rest, after5);
    EXPECT_LE(rest, 0);
    StepFrames(10);
    EXPECT_EQ(v->getContentOffset().y, rest);  // at rest for good
}

TEST_F(ScrollViewTest, AnimatedOffsetLandsExactlyAndUnbouncedClamps) {
    ScrollView* v = MakeView();
    v->setContentOffset(Vec2(0, -123.5f), true);
    StepFrames(3);
    EXPECT_TRUE(v->isAnimating());
    StepFrames(10);
    EXPECT_EQ(v->getContentOffset(), Vec2(0, -123.5f));
    v->setBounceable(false);
    v->setContentOffset(Vec2(0, 50));
    EXPECT_EQ(v->getContentOffset(), Vec2(0, 0));
    DragBy(200, 150, 10, 10);  // pushing further up changes nothing
    EXPECT_EQ(v->getContentOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, TouchesOutsideTheViewportAreNotTaken) {
    ScrollView* v = MakeView();
    DragBy(50, 150, 10, 10);
    EXPECT_EQ(v->getContentOffset(), Vec2(0, -400));
    v->setVisible(false);
    DragBy(200, 150, 10, 10);
    EXPECT_EQ(v->getContentOffset(), Vec2(0, -400));
}

TEST_F(ScrollViewTest, ContentIsClippedToTheViewport) {
    ScrollView* v = MakeView();
    v->getContainer()->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 200, 600));
    StepFrames(1);
    const Frame f = Grab();
    EXPECT_EQ(f.at(150, 150).r, 255);
    EXPECT_EQ(f.at(150, 350).r, 0);  // the container goes on above, unseen
    EXPECT_EQ(f.at(50, 150).r, 0);
}

}  // namespace
