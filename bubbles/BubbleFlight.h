#pragma once
// The flight of a fired bubble: the whole path is traced in advance in 9-pixel
// steps (rebounding from the side walls) until the board's collision test
// holds, the landing cell is chosen, and the path is thinned to every fourth
// point (never losing a rebound). The bubble then flies two path points per frame.
#include <functional>

#include "engine/Containers.h"
#include "engine/Types.h"

class BaseBubble;

class BubbleFlight {
public:
    BubbleFlight();
    ~BubbleFlight();
    BubbleFlight(const BubbleFlight&) = delete;
    BubbleFlight& operator=(const BubbleFlight&) = delete;

    // Traces from the bubble's position towards `target`, snaps it to its
    // landing cell (setting its row/col and, when `enterBoard`, storing it in
    // the board) and fills the path. Does not move the bubble.
    void Emit(BaseBubble* bubble, const eng::Vec2& target, float speed, bool enterBoard);
    // Emit, then the bubble's per-frame update flies it.
    void Launch(BaseBubble* bubble, const eng::Vec2& target, float speed, bool enterBoard);
    // Snaps the bubble to the cell under `point`: its row/col, the board entry
    // when `enterBoard`, and IsBigAdjustPoint. Returns the cell centre.
    eng::Vec2 Snap(BaseBubble* bubble, const eng::Vec2& point, bool enterBoard) const;
    // One frame: moves the bubble along up to two path points. True when the
    // path was already used up at the start of a step (the flight is over).
    bool Step(BaseBubble* bubble);
    // The bubble's per-frame update: Step, and once the path is used up the
    // update is switched off and `arrived` runs as an action.
    void Frame(BaseBubble* bubble, std::function<void()> arrived);

    // Traces a flight from `start` towards `target` without touching the
    // board: the point where the collision test first holds, and the cell it
    // lands in. `raw`, when given, receives the traced points (rebounds marked).
    static eng::Vec2 Trace(const eng::Vec2& start, const eng::Vec2& target, int& row, int& col,
                           eng::RefArray* raw = nullptr);
    // Thins a raw traced list into the flown path: points 0, 4, 8, ..., each
    // preceded by the nearest rebound among the three points before it, and the
    // last raw point once more at the end.
    static void ThinPath(const eng::RefArray* raw, eng::RefArray* path);

    const eng::Vec2& getDirection() const { return direction; }
    float getSpeed() const { return speed; }
    eng::RefArray* getPath() const { return path; }

private:
    eng::Vec2 direction;
    float speed = 0;
    eng::RefArray* path;  // retained
};
