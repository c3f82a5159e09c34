#pragma once
// Shared look of the game's art: the bubble palette and the recurring
// characters and shapes that several sheets draw.
#include "tools/assetgen/Canvas.h"

#include <string>

namespace assetgen {

// Bubble colours 1..8; index 0 is the neutral glass of "bubble_default.png".
Color BubbleColor(int index);
// The aiming-dot colours 0..9 (9 is drawn as a rainbow).
Color DotColor(int index);

constexpr int kBubbleSize = 58;

// The cat mascot. pose: 0 idle, 1 blink, 2 push (shooting), 3 cheer, 4 sad.
// `bob` lifts the body a little (pixels) for idle breathing. The cat is drawn
// to fit a w x h box, feet on the bottom edge.
void DrawCat(cairo_t* cr, double w, double h, int pose, double bob, double tailSwing);

// A cartoon star with a gloss, filled gold (or grey when dim).
void DrawGlossyStar(cairo_t* cr, double cx, double cy, double outer, bool lit);

// A rounded glossy button plate.
void DrawButtonPlate(cairo_t* cr, double x, double y, double w, double h, const Color& base, bool pressed);

// A white symbol for colour-blind play (1 circle, 2 triangle, 3 square,
// 4 diamond, 5 star, 6 cross, 7 heart, 8 moon), centred, `size` across.
void SymbolPath(cairo_t* cr, int kind, double cx, double cy, double size);

// Frame counts of the animations drawn in more than one place.
constexpr int kThunderFrames = 4;
constexpr int kThunderHideFrames = 6;
constexpr int kBombFrames = 7;
constexpr int kVenomFrames = 4;
constexpr int kIceHideFrames = 5;
constexpr int kCatIdleFrames = 6;
constexpr int kCatShotFrames = 5;
constexpr int kCatWinFrames = 6;
constexpr int kCatLostFrames = 4;
constexpr int kBumperEffectFrames = 4;
constexpr int kContainerGlowFrames = 5;
constexpr int kFanFrames = 6;
constexpr int kNetFrames = 4;
constexpr int kNetVenomFrames = 5;
constexpr int kProgressThumbFrames = 4;
constexpr int kUnlockEffectFrames = 6;

// Frame name helper: Name("cat_idle_", 3) -> "cat_idle_3.png".
std::string FrameName(const std::string& stem, int n);

// Strokes the current path in colour `c`, `w` pixels wide.
void Stroke(cairo_t* cr, const Color& c, double w);
// A round glossy button with a darker rim underneath; pressed sinks it a
// little and darkens the face. Gives back the face's centre and radius.
void RoundButton(cairo_t* cr, double w, double h, const Color& base, bool pressed, double& cx, double& cy,
                 double& r);

}  // namespace assetgen
