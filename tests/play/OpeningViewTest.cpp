// What a level shows between opening and its pre-level notice, frame by
// frame on the real game screen: a board taller than the view opens on its
// top row (the one the goal is about), rests there, glides down at a pace an
// eye can follow and stops where play has always started; the notice waits for
// it, a second or so later than on a board that fits the view, which opens
// as it always did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "board/BaseDataBoard.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "engine/Layer.h"
#include "gameplay/GameLayerDialog.h"
#include "gameplay/OpenLevel.h"
#include "progress/BaseData.h"
#include "tests/play/PlayFixture.h"
#include "ui/CCBaseDialog.h"
#include "ui/DialogFactory.h"

namespace play {
namespace {

class OpeningViewTest : public PlayFixture {
protected:
    bool WithLessons() const override { return false; }

    struct Frame {
        float layerY;      // the board layer's height
        bool loaded;       // the cannon holds a bubble
    };
    // Opens `level` and records every frame until the pre-level notice is up
    // (the frame it came is the trace's length).
    std::vector<Frame> TraceOpening(int level) {
        std::string error;
        EXPECT_TRUE(OpenLevelDirectly(level, error)) << error;
        BaseData::sharedBaseData()->getLevelData()->setTeachId(0);
        std::vector<Frame> trace;
        for (int i = 0; i < 300 && !NoticeUp(); ++i) {
            StepFrames(1);
            trace.push_back({Screen()->getGamePageLayer()->getPositionY(), Board()->getCurrentReadyBubble() != nullptr});
        }
        EXPECT_TRUE(NoticeUp()) << "no notice came";
        return trace;
    }
    static bool NoticeUp() {
        CCBaseDialog* notice = DialogFactory::GetInstance()->getDialog(DialogFactory::kGamePreNotice);
        return notice && notice->getParent();
    }
    // Where the board rests when play starts: its lowest row ten rows down.
    float PlayPlace() const {
        const int beyond = std::max(Board()->getCurrentRow() - 10, 0);
        return float(beyond) * 50.17f * Util::sharedUtil()->getScaleX();
    }
    // Every bubble of row 0 stands where the grid puts it on the screen.
    void ExpectTopRowInItsPlace() {
        int seen = 0;
        for (int col = 0; col < 11; ++col) {
            BaseBubble* b = Board()->GetBubble(0, col);
            if (!b) continue;
            ++seen;
            const eng::Vec2 at = b->getParent()->convertToWorldSpace(b->getPosition());
            EXPECT_NEAR(at.y, Util::sharedUtil()->GetBubbleCCPoint(0, col).y, 0.5f) << "column " << col;
        }
        EXPECT_GT(seen, 0) << "the level has no top row";
    }
};

constexpr unsigned long kNoticeFrame = 60;  // a second, on a board that fits

TEST_F(OpeningViewTest, ATallBoardOpensOnItsTopRowAndGlidesDownToWherePlayStarts) {
    // 12, 16 and 18 rows: two, six and eight rows below the view.
    for (int level : {95, 100, 65}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Relaunch();
        std::string error;
        ASSERT_TRUE(OpenLevelDirectly(level, error)) << error;
        BaseData::sharedBaseData()->getLevelData()->setTeachId(0);
        StepFrames(1);
        ASSERT_GT(Board()->getCurrentRow(), 10) << "not a tall board";
        // The first picture: the board hangs from its top row.
        EXPECT_EQ(Screen()->getGamePageLayer()->getPositionY(), 0.0f);
        ExpectTopRowInItsPlace();

        Relaunch();
        const std::vector<Frame> trace = TraceOpening(level);
        ASSERT_FALSE(trace.empty());
        const float place = PlayPlace();
        size_t rest = 0;
        while (rest < trace.size() && trace[rest].layerY == 0.0f) ++rest;
        EXPECT_GE(rest, 30u) << "the top row was not there long enough to be seen";
        float fastest = 0;
        for (size_t i = 1; i < trace.size(); ++i) {
            EXPECT_GE(trace[i].layerY, trace[i - 1].layerY) << "the board went back up at frame " << i;
            fastest = std::max(fastest, trace[i].layerY - trace[i - 1].layerY);
        }
        // A quarter of a row a frame at the most: the rows can be followed.
        EXPECT_LE(fastest, 13.0f);
        // Play starts where it always did, with the cannon loaded there.
        EXPECT_NEAR(trace.back().layerY, place, 0.01f);
        EXPECT_TRUE(trace.back().loaded);
        for (const Frame& f : trace) {
            if (!f.loaded) continue;
            EXPECT_NEAR(f.layerY, place, 0.01f) << "the cannon was loaded on the way down";
        }
        // The notice waits for the board, a second or so at the most.
        EXPECT_GT(trace.size(), kNoticeFrame);
        EXPECT_LE(trace.size(), kNoticeFrame + 66);
    }
}

TEST_F(OpeningViewTest, ABoardThatFitsTheViewOpensAsBefore) {
    // 9 and 8 rows.
    for (int level : {64, 104}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Relaunch();
        const std::vector<Frame> trace = TraceOpening(level);
        ASSERT_FALSE(trace.empty());
        ASSERT_LE(Board()->getCurrentRow(), 10);
        ExpectTopRowInItsPlace();
        for (const Frame& f : trace) {
            EXPECT_EQ(f.layerY, 0.0f);
            EXPECT_TRUE(f.loaded) << "the cannon is loaded from the first frame";
        }
        EXPECT_NEAR(double(trace.size()), double(kNoticeFrame), 1.0);
    }
}

}  // namespace
}  // namespace play
