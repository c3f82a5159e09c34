#pragma once
// A simple player for scenario tests: for the bubble in the cannon it sweeps
// the aiming cone, traces every direction with the flight's own collision
// test, and picks the landing cell that bursts the most (counting what would
// drop with it), else the one that builds a pair, higher up first.
#include <vector>

#include "engine/Types.h"

namespace play {

struct Aim {
    float angle = 0;      // degrees off vertical, positive to the right
    eng::Vec2 from, to;   // where the finger goes down and lifts (design points on one ray from the cannon)
    int row = -1, col = -1;
    int group = 0;        // same-coloured bubbles the shot would join, itself included
    int drops = 0;        // bubbles the burst would cut off from the top row
};

// The cannon's design point: every aim is a ray from here.
inline eng::Vec2 CannonPoint() { return eng::Vec2(320, 200); }

// The design point at `distance` along the ray of `angle` from the cannon.
eng::Vec2 PointOnRay(float angle, float distance);

// The best aim for the loaded bubble; false when nothing is loaded. Touch
// points inside any of `avoid` (design rectangles: the cat, the buttons) are
// moved further along the ray.
bool ChooseAim(Aim& out, const std::vector<eng::Rect>& avoid);

}  // namespace play
