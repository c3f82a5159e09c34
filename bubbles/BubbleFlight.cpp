/*
 * Works out a whole shot at launch and then plays it back. Emit traces the path, snaps the bubble
 * to its landing cell and stores the thinned points; Launch also turns on the per-frame update, in
 * which Frame takes points from the front until none remain and then runs the arrival callback.
 * Row, column and any board entry are therefore settled before the bubble visibly moves.
 */
#include "bubbles/BubbleFlight.h"

#include <cmath>

#include "board/BaseDataBoard.h"
#include "board/PointObject.h"
#include "board/Util.h"
#include "bubbles/BaseBubble.h"
#include "engine/Action.h"
#include "media/AudioEffectManager.h"

namespace {
// A shot that never meets the board or the top line (it cannot happen on a real
// board, whose top line stops everything) still ends.
constexpr int kMaxTraceSteps = 5000;
}  // namespace

// The array is retained for the life of this object and refilled by each Emit. Copying is
// disabled, so the destructor's release happens once per retain.
BubbleFlight::BubbleFlight() : path(eng::RefArray::create()) { path->retain(); }

BubbleFlight::~BubbleFlight() { path->release(); }

// Ten raw points with a rebound at 6 come out as 0, 4, 6, 8, 9.
void BubbleFlight::ThinPath(const eng::RefArray* raw, eng::RefArray* out) {
    const size_t n = raw->count();
    for (size_t i = 0; i < n; i += 4) {
        if (i > 0) {
            // A rebound between two kept points must not be skipped, or the
            // bubble would cut through the wall.
            for (size_t back = 1; back <= 3 && back <= i; ++back) {
                auto* p = raw->at<PointObject>(i - back);
                if (p->getIsRebound()) {
                    out->addObject(p);
                    break;
                }
            }
        }
        out->addObject(raw->objectAtIndex(i));
    }
    // Repeats the last point when its index is a multiple of four: nine points give 0, 4, 8, 8.
    // Either way the path ends on the landing centre that Emit appended.
    if (n > 0) out->addObject(raw->objectAtIndex(n - 1));
}

eng::Vec2 BubbleFlight::Trace(const eng::Vec2& start, const eng::Vec2& target, int& row, int& col,
                              eng::RefArray* raw) {
    Util* util = Util::sharedUtil();
    BaseDataBoard* board = BaseDataBoard::sharedBaseDataBoard();
    eng::Vec2 p = start;
    eng::Vec2 dir = (target - start).normalized();
    // Uses the same horizontal scale that the factory gives to normal board bubbles.
    const float step = 9.0f * util->getScaleX();
    for (int i = 0; i < kMaxTraceSteps; ++i) {
        bool rebound = false;
        // The wall test looks at the point before the move, so the rebound mark lands on the first
        // point after the turn, not on the one that met the wall.
        if (util->IsCollisionWithBorder(p)) {
            dir.x = -dir.x;
            rebound = true;
        }
        p.x += dir.x * step;
        p.y += dir.y * step;
        // The colliding point is not recorded; Emit puts the centre of the landing cell in its
        // place.
        if (board->IsCollision(p, 1)) break;
        if (raw) {
            auto* po = PointObject::create(p);
            po->setIsRebound(rebound);
            raw->addObject(po);
        }
    }
    // The landing cell is where the centre is when the collision test first
    // holds, not the cell of the bubble it touched.
    util->GetRowColByPos(static_cast<int>(p.x), static_cast<int>(p.y), row, col);
    return p;
}

void BubbleFlight::Emit(BaseBubble* bubble, const eng::Vec2& target, float spd, bool enterBoard) {
    const eng::Vec2 start = bubble->getPosition();
    direction = (target - start).normalized();
    speed = spd;
    path->removeAllObjects();

    eng::RefArray* raw = eng::RefArray::create();
    int row = 0, col = 0;
    const eng::Vec2 p = Trace(start, target, row, col, raw);
    // From here the stored points alone steer the bubble, so getDirection reads zero during the
    // flight.
    direction = eng::Vec2(0, 0);
    // Snapping has to come before thinning, so that the cell centre is the last raw point, which
    // ThinPath keeps.
    raw->addObject(PointObject::create(Snap(bubble, p, enterBoard)));
    ThinPath(raw, path);
}

eng::Vec2 BubbleFlight::Snap(BaseBubble* bubble, const eng::Vec2& point, bool enterBoard) const {
    Util* util = Util::sharedUtil();
    int row = 0, col = 0;
    util->GetRowColByPos(static_cast<int>(point.x), static_cast<int>(point.y), row, col);
    bubble->setRowCol(row, col);
    // This already happens at launch, so a lookup by cell finds the bubble while it is still in
    // the air.
    if (enterBoard) BaseDataBoard::sharedBaseDataBoard()->getBubbleDictionary()->setObject(bubble, BaseBubble::Key(row, col));
    const eng::Vec2 centre = util->GetBubbleCCPoint(row, col);
    // Only the sideways shift counts; a vertical one does not set the flag.
    if (std::fabs(centre.x - point.x) > 3.0f * util->getScaleX()) bubble->setIsBigAdjustPoint(true);
    return centre;
}

void BubbleFlight::Launch(BaseBubble* bubble, const eng::Vec2& target, float spd, bool enterBoard) {
    Emit(bubble, target, spd, enterBoard);
    bubble->scheduleUpdate();
}

void BubbleFlight::Frame(BaseBubble* bubble, std::function<void()> arrived) {
    if (!Step(bubble)) return;
    // Switching the update off first means the arrival callback is queued once per flight.
    bubble->unscheduleUpdate();
    bubble->runAction(eng::CallFunc::create(std::move(arrived)));
}

bool BubbleFlight::Step(BaseBubble* bubble) {
    // Away from rebounds and the landing, two points four raw steps apart move the bubble 72
    // scaled units a frame. With an odd number of points, the call that shows the last one also
    // returns true; with an even number, the next call does.
    for (int i = 0; i < 2; ++i) {
        if (path->empty()) return true;
        auto* p = path->at<PointObject>(0);
        bubble->setPosition(p->getPoint());
        if (p->getIsRebound()) AudioEffectManager::instance()->PlayAudioEffect(kSoundHitWall);
        path->removeObjectAtIndex(0);
    }
    return false;
}
