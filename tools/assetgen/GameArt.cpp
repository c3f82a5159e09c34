// The game screen's art. Sheets follow the sprite batches that use them:
// "game/game_up.plist" for everything added to the upper batch (cannon top,
// container glows, fan, shield, net), "game/game_down.plist" for the lower
// batch (cannon base and barrel, containers, covers, bumpers), "game/game.plist"
// for the free sprites (cat, top bar, stars, buttons, timer) and
// "game/property.plist" for the prop bar. "game/game_background.png" stands alone.
#include "tools/assetgen/ArtCommon.h"
#include "tools/assetgen/AssetJobs.h"
#include "tools/assetgen/OutputDir.h"
#include "tools/assetgen/SpriteSheet.h"

#include <cmath>

namespace assetgen {

namespace {

using Add = std::function<void(const std::string&, int, int, DrawFn)>;

// Appends an ellipse to the current path and leaves filling or stroking to the caller. A unit
// circle is drawn under a scaled matrix, and the matrix is restored before returning: the path
// keeps its shape, while a later stroke gets a pen of even width instead of a stretched one. Both
// radii must be non-zero, because cairo rejects a scale of 0 and puts the context into an error
// state.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // Starts a separate sub-path, so that cairo does not join the ellipse by a straight line to
    // whatever point the caller's path ended on. The pairs of loops in the gift box bow depend on
    // this.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

// Draws one centred caption with an outline that grows with the text: size 18 gives a 1.8 pixel
// outline. A negative cy, the default, means the middle of the frame; 0 or more is taken as the
// real centre line, which lets a button shift its caption when pressed.
void Label(cairo_t* cr, double w, double h, const std::string& text, double size, const Color& top,
           const Color& bottom, const Color& outline, double cy = -1)
{
    TextStyle st;
    st.font = "WenQuanYi Micro Hei Bold";
    st.size = size;
    st.fillTop = top;
    st.fillBottom = bottom;
    st.outline = outline;
    st.outlineWidth = size * 0.1;
    DrawText(cr, static_cast<int>(w), static_cast<int>(h), text, w / 2, cy < 0 ? h / 2 : cy, st);
}

// ---- lower batch -----------------------------------------------------------

void CannonBase(cairo_t* cr, double w, double h)
{
    // A round wooden turntable with brass rivets; the barrel turns above it.
    Ellipse(cr, w / 2, h * 0.62, w / 2 - 3, h * 0.36);
    // The gradient runs from the rim's top edge, 0.62h - 0.36h = 0.26h, down to the frame's
    // bottom. If the ellipse above is moved, these two limits have to move with it.
    FillVertical(cr, h * 0.26, h, Color::Hex(0xB5773B), Color::Hex(0x6E3F17));
    Stroke(cr, Color::Hex(0x3E2108), 3);
    Ellipse(cr, w / 2, h * 0.52, w / 2 - 14, h * 0.26);
    FillVertical(cr, h * 0.26, h * 0.8, Color::Hex(0xE3A862), Color::Hex(0xA86A2E));
    Stroke(cr, Color::Hex(0x5A3212), 2);
    // Rivets go along the front edge only. With y growing downwards, angles from 0.1 to 0.9 of pi
    // lie on the lower half: the first rivet is at 18 degrees on the right and the last at 162
    // degrees on the left. Dividing by 7.0 spreads eight rivets over seven gaps.
    for (int i = 0; i < 8; ++i) {
        const double a = M_PI * (0.1 + 0.8 * i / 7.0);
        GlossyBall(cr, w / 2 + (w / 2 - 9) * std::cos(a), h * 0.62 + h * 0.3 * std::sin(a), 4, Color::Hex(0xFFCF4A));
    }
}

// In the 46 x 170 frame the centre is at y 85 and the foot at 91, so the tube passes the pivot by
// 6 pixels and stays joined to the collar around it. A change of the frame height moves the pivot
// too, since both are taken from h.
void Barrel(cairo_t* cr, double w, double h)
{
    // The barrel turns about the image centre, where the loaded bubble sits,
    // so the tube only fills the upper half: it points along the aim instead
    // of swinging a tail out on the other side.
    const double foot = h / 2 + 6;
    RoundedRectPath(cr, w * 0.2, 10, w * 0.6, foot - 10, w * 0.18);
    // The shading runs across the tube, light at about a third of its width, to make it look
    // round. FillVertical can't do that, hence the pattern made by hand.
    cairo_pattern_t* g = cairo_pattern_create_linear(w * 0.2, 0, w * 0.8, 0);
    AddStop(g, 0, Color::Hex(0x1D4FA8));
    AddStop(g, 0.35, Color::Hex(0x7FB6FF));
    AddStop(g, 1, Color::Hex(0x163B7D));
    cairo_set_source(cr, g);
    // The path is kept so that the outline below follows the same shape. The context holds its own
    // reference to the pattern, so the one created here can be released right after the fill.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Stroke(cr, Color::Hex(0x0C2450), 2.5);
    // The muzzle: a wider gold lip.
    RoundedRectPath(cr, w * 0.08, 3, w * 0.84, 16, 5);
    FillVertical(cr, 3, 19, Color::Hex(0xFFE27A), Color::Hex(0xD99A1E));
    Stroke(cr, Color::Hex(0x8A5A00), 1.5);
    RoundedRectPath(cr, w * 0.14, foot * 0.42, w * 0.72, 9, 3);
    FillVertical(cr, foot * 0.42, foot * 0.42 + 9, Color::Hex(0xFFE27A), Color::Hex(0xD99A1E));
    Stroke(cr, Color::Hex(0x8A5A00), 1.5);
}

// Draws the basket from back to front: body, slats, rim, then the number. The kind indexes both
// tables directly and must be 1 to 3; entry 0 is a filler that keeps the index equal to the kind.
void Container(cairo_t* cr, double w, double h, int kind)
{
    // An open basket; deeper colours pay more (kind 1 < 2 < 3).
    const uint32_t colors[4] = {0, 0x3FB5E8, 0x9B5BE0, 0xFF8A1C};
    const Color c = Color::Hex(colors[kind]);
    cairo_move_to(cr, 4, 10);
    cairo_line_to(cr, w - 4, 10);
    cairo_line_to(cr, w - 14, h - 3);
    cairo_line_to(cr, 14, h - 3);
    cairo_close_path(cr);
    FillVertical(cr, 10, h, c.Lighter(0.25), c.Darker(0.25));
    Stroke(cr, c.Darker(0.55), 2.5);
    cairo_set_line_width(cr, 1.5);
    SetColor(cr, c.Darker(0.35).WithAlpha(0.6));
    // The slats get shorter as the basket narrows: the left side moves in from x 4 to 14 on the
    // way down, and the slats start at 10, 12 and 14. At a height of 64 they lie at y 22.5, 35 and
    // 47.5.
    for (int i = 1; i < 4; ++i) {
        cairo_move_to(cr, 8 + i * 2.0, 10 + i * (h - 14) / 4.0);
        cairo_line_to(cr, w - 8 - i * 2.0, 10 + i * (h - 14) / 4.0);
    }
    cairo_stroke(cr);
    // The rim is painted after the body because it covers the body's top edge at y 10, lying from
    // y 3 to 17. The number is then set at 0.6h, below the middle, to sit in the part the rim
    // leaves free.
    RoundedRectPath(cr, 1, 3, w - 2, 14, 7);
    FillVertical(cr, 3, 17, c.Lighter(0.5), c);
    Stroke(cr, c.Darker(0.55), 2);
    const char* points[4] = {"", "100", "500", "1000"};
    Label(cr, w, h, points[kind], 18, Color::Hex(0xFFFFFF), Color::Hex(0xFFF0A0), c.Darker(0.6), h * 0.6);
}

void Cover(cairo_t* cr, double w, double h)
{
    // An icy lid that closes an outer basket; it cracks as bubbles hit it.
    RoundedRectPath(cr, 3, 3, w - 6, h - 6, 10);
    FillVertical(cr, 3, h - 3, Color::Hex(0xE9F9FF, 0.95), Color::Hex(0x86CDEF, 0.95));
    Stroke(cr, Color::Hex(0x3E8FBF), 2.5);
    // Two separate cracks in one path, so one stroke draws both. The second move_to keeps them
    // from being joined.
    cairo_move_to(cr, 14, 8);
    cairo_line_to(cr, w * 0.45, h * 0.4);
    cairo_move_to(cr, w - 20, 10);
    cairo_line_to(cr, w * 0.7, h * 0.55);
    Stroke(cr, Color(1, 1, 1, 0.9), 2);
}

// Draws a bumper, squeezed by squash: 0 is the resting shape and 0.12 makes it 12% wider and 12%
// lower. The level must be 0 to 3, as it indexes the colours, and it is also the number of stars
// on the face.
void Bumper(cairo_t* cr, double w, double h, int level, double squash)
{
    // A springy mushroom cap; level 0 is the plain base, 1..3 the faces that
    // pay 25, 100 and 200.
    const uint32_t colors[4] = {0xB7BFD0, 0x4CC83A, 0x2F9BFF, 0xFF4F7A};
    const Color c = Color::Hex(colors[level]);
    const double cx = w / 2, cy = h / 2, r = w / 2 - 3;
    cairo_save(cr);
    // Moving the origin to the centre, scaling and moving back makes the cap deform about its own
    // middle. With the scale alone it would slide away from the top left corner. The rings and
    // stars below are squeezed along with it, up to the restore.
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, 1 + squash, 1 - squash);
    cairo_translate(cr, -cx, -cy);
    GlossyBall(cr, cx, cy, r, c);
    if (level > 0) {
        cairo_arc(cr, cx, cy, r * 0.62, 0, 2 * M_PI);
        Stroke(cr, Color(1, 1, 1, 0.85), 3);
        // Centres the row of stars for any level: level 1 gives offset 0, level 2 gives -0.5 and
        // 0.5, level 3 gives -1, 0 and 1, each times 0.42r. The division by 2.0 keeps the halves;
        // integer division would push the pair of level 2 to one side.
        for (int i = 0; i < level; ++i)
            DrawGlossyStar(cr, cx + (i - (level - 1) / 2.0) * r * 0.42, cy + 2, r * 0.22, true);
    }
    cairo_restore(cr);
}

// One step of the hit effect, with frame counted from 0. The bumper swells and returns to rest by
// a half sine wave, while a ring runs outwards, thins and fades.
void BumperRing(cairo_t* cr, double w, int level, int frame)
{
    const uint32_t colors[4] = {0xFFFFFF, 0xB6FF8A, 0x9CD8FF, 0xFFB3C8};
    // t goes from 1/N to exactly 1, so the first frame already shows movement. On the last one the
    // squash is back to about 0, the ring has its full radius of w/2 - 4, its width is 1 and its
    // opacity 0.2.
    const double t = (frame + 1.0) / kBumperEffectFrames;
    Bumper(cr, w, w, level, 0.12 * std::sin(t * M_PI));
    cairo_arc(cr, w / 2, w / 2, (w / 2 - 4) * (0.7 + 0.3 * t), 0, 2 * M_PI);
    Stroke(cr, Color::Hex(colors[level], 1 - t * 0.8), 4 * (1 - t) + 1);
}

// ---- upper batch -----------------------------------------------------------

void CannonTop(cairo_t* cr, double w, double h)
{
    // A brass collar round the loaded bubble: open in the middle so the
    // bubble about to be fired stays in sight, with a sight notch on top
    // that turns with the aim.
    const double cx = w / 2, cy = h / 2;
    // In the 84 x 96 frame the outer radius is 39, so the collar is a band 8 pixels wide round an
    // opening 62 pixels across. The inner radius is fixed and does not follow the frame size.
    const double inner = 31, outer = w / 2 - 3;
    // The notch reaches 3 pixels inside the outer edge: its base is at y 12 while the collar's top
    // is at y 9. The collar is painted afterwards and hides the base, so no gap shows between the
    // two.
    cairo_move_to(cr, cx - 10, cy - outer + 3);
    cairo_line_to(cr, cx, 2);
    cairo_line_to(cr, cx + 10, cy - outer + 3);
    cairo_close_path(cr);
    FillVertical(cr, 2, cy - outer + 3, Color::Hex(0xFFF1A8), Color::Hex(0xE0A020));
    // The two slopes again, left open this time, since the base needs no outline where the collar
    // covers it.
    cairo_move_to(cr, cx - 10, cy - outer + 3);
    cairo_line_to(cr, cx, 2);
    cairo_line_to(cr, cx + 10, cy - outer + 3);
    Stroke(cr, Color::Hex(0x7A4A00), 2);
    // Both circles are traced in the same direction, so the usual winding rule would fill the
    // opening as well. Under the even-odd rule the inner disc counts as crossed twice and stays
    // transparent.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_arc(cr, cx, cy, outer, 0, 2 * M_PI);
    // Without a new sub-path cairo would draw a line from the end of the outer circle to the start
    // of the inner one.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, inner, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - outer, 0, cy + outer);
    AddStop(g, 0, Color::Hex(0xFFF1A8));
    AddStop(g, 0.45, Color::Hex(0xF5C242));
    AddStop(g, 1, Color::Hex(0xB8741A));
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // The fill rule belongs to the context and outlives the fill, so it is put back before the
    // shapes below are drawn.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_arc(cr, cx, cy, outer, 0, 2 * M_PI);
    Stroke(cr, Color::Hex(0x7A4A00), 2);
    cairo_arc(cr, cx, cy, inner, 0, 2 * M_PI);
    Stroke(cr, Color::Hex(0x7A4A00, 0.8), 1.5);
    // A shine along the upper left of the collar.
    cairo_arc(cr, cx, cy, (inner + outer) / 2, M_PI * 1.05, M_PI * 1.45);
    Stroke(cr, Color(1, 1, 1, 0.6), 2.5);
    // Six rivets, 60 degrees apart from 30 degrees on, at radius 35, the middle of the band. A
    // radius of 2.6 keeps them within its 8 pixels.
    for (int i = 0; i < 6; ++i) {
        const double a = M_PI / 6 + i * M_PI / 3;
        GlossyBall(cr, cx + (inner + outer) / 2 * std::cos(a), cy + (inner + outer) / 2 * std::sin(a), 2.6,
                   Color::Hex(0xFFF6D0));
    }
}

void CannonWarning(cairo_t* cr, double w, double h)
{
    // Red flashing ring: the cannon cannot turn further.
    cairo_arc(cr, w / 2, h / 2, w / 2 - 4, 0, 2 * M_PI);
    // The ring's centre line is 4 pixels inside the frame and the stroke adds 3 on either side,
    // which leaves 1 pixel of margin. A wider stroke needs a smaller radius, or the frame's edges
    // will cut it.
    Stroke(cr, Color::Hex(0xFF2A2A, 0.85), 6);
    Glow(cr, w / 2, h / 2, w / 2, Color::Hex(0xFF4040, 0.35));
}

// One step of the glow, with frame counted from 0. The beam brightens and fades by a half sine
// wave and is gone on the last frame, where t is 1; meanwhile the stars climb from the basket to
// the top.
void ContainerGlow(cairo_t* cr, double w, double h, int frame)
{
    // Light rising out of a basket that caught a bubble.
    const double t = (frame + 1.0) / kContainerGlowFrames, a = std::sin(t * M_PI);
    cairo_move_to(cr, w * 0.1, h);
    cairo_line_to(cr, 0, 0);
    cairo_line_to(cr, w, 0);
    cairo_line_to(cr, w * 0.9, h);
    cairo_close_path(cr);
    // The gradient starts at the bottom, where the light leaves the basket, and reaches full
    // transparency at the top edge, so the beam ends without a visible cut.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, h, 0, 0);
    AddStop(g, 0, Color::Hex(0xFFF6B0, 0.85 * a));
    AddStop(g, 1, Color::Hex(0xFFF6B0, 0));
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // The seed changes with the frame, so the stars take new places in every step and seem to
    // twinkle. NetSplash does the opposite and keeps one seed, because its drops have to be
    // followed from frame to frame.
    Rng rng(60 + static_cast<uint64_t>(frame));
    // A star's height is between half and all of h * (1 - t), plus 8. Halfway through, in a frame
    // 150 high, that is y 45.5 to 83; at the end they are all at y 8.
    for (int i = 0; i < 6; ++i)
        DrawGlossyStar(cr, rng.Range(10, w - 10), h * (1 - t) * rng.Range(0.5, 1.0) + 8, 4 + 2 * a, true);
}

// Paints the stand first, then the disc over its upper end, the blades and the hub. The angle
// turns the blades, and wind sets the length of the streaks, with 0 leaving them out. It serves
// both the sprite on the board and the icon in the prop bar.
void Fan(cairo_t* cr, double w, double h, double angle, double wind)
{
    // A round desk fan blowing upward, with wind streaks.
    const double cx = w / 2, cy = h * 0.45, r = w * 0.32;
    RoundedRectPath(cr, cx - 8, cy, 16, h * 0.4, 6);
    FillVertical(cr, cy, h * 0.85, Color::Hex(0x8FA3C0), Color::Hex(0x4F6484));
    // Drops any path left from the stand, so that it is not filled a second time together with the
    // foot.
    cairo_new_path(cr);
    Ellipse(cr, cx, h * 0.88, w * 0.26, h * 0.07);
    FillVertical(cr, h * 0.8, h * 0.95, Color::Hex(0x9FB3D0), Color::Hex(0x4F6484));
    Stroke(cr, Color::Hex(0x2C3A52), 2);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    SetColor(cr, Color::Hex(0xDDEBFF, 0.6));
    cairo_fill_preserve(cr);
    Stroke(cr, Color::Hex(0x2C3A52), 3);
    // Three blades 120 degrees apart, so turning by 120 degrees gives the same picture. The
    // rotation is undone before the fill: the blade keeps its turned shape, but the gradient stays
    // upright, as though light came from above on every blade.
    for (int i = 0; i < 3; ++i) {
        const double a = angle + i * 2 * M_PI / 3;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, a);
        Ellipse(cr, r * 0.5, 0, r * 0.45, r * 0.2);
        cairo_restore(cr);
        FillVertical(cr, cy - r, cy + r, Color::Hex(0x7FD3FF), Color::Hex(0x2F7FD8));
        Stroke(cr, Color::Hex(0x174A8A), 1.5);
    }
    GlossyBall(cr, cx, cy, r * 0.2, Color::Hex(0xFF6F3C));
    if (wind > 0) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // Five streaks that spread as they rise: 16 pixels apart at the foot and 22 at the tip.
        // Their spacing is in pixels, not in parts of the frame's width.
        for (int i = -2; i <= 2; ++i) {
            cairo_move_to(cr, cx + i * 16, cy - r - 6);
            cairo_curve_to(cr, cx + i * 18 + 6, cy - r - 20 * wind, cx + i * 20 - 6, cy - r - 30 * wind, cx + i * 22,
                           cy - r - 44 * wind);
            Stroke(cr, Color(1, 1, 1, 0.8), 3);
        }
    }
}

// The outline runs clockwise from the top point and the left half mirrors the right: 0.8w pairs
// with 0.2w, w - 6 with 6, 0.7w with 0.3w. Change both numbers of a pair or the shield turns
// lopsided. The shine goes on last, over both the plate and the star.
void Shield(cairo_t* cr, double w, double h)
{
    cairo_move_to(cr, w / 2, 4);
    cairo_curve_to(cr, w * 0.8, 14, w - 6, 12, w - 6, 12);
    cairo_curve_to(cr, w - 6, h * 0.6, w * 0.7, h * 0.85, w / 2, h - 4);
    cairo_curve_to(cr, w * 0.3, h * 0.85, 6, h * 0.6, 6, 12);
    cairo_curve_to(cr, 6, 12, w * 0.2, 14, w / 2, 4);
    cairo_close_path(cr);
    FillVertical(cr, 4, h - 4, Color::Hex(0x8FE3FF), Color::Hex(0x2F7FD8));
    Stroke(cr, Color::Hex(0xFFD54A), 5);
    DrawGlossyStar(cr, w / 2, h * 0.45, w * 0.22, true);
    Shine(cr, w / 2, h / 2, w * 0.45, 0.7);
}

// The sway is 3 * sin(frame * 90 degrees): 0 for frame 0, then 3, 0, -3, 0, so the movement
// repeats after four frames. The ropes' ends stay fixed, and the two control points move in
// opposite directions, which bends the ropes into an S.
void Net(cairo_t* cr, double w, double h, int frame)
{
    // A rope net stretched across the board, swaying a little.
    const double sway = std::sin(frame * M_PI / 2) * 3;
    cairo_set_line_width(cr, 2.5);
    SetColor(cr, Color::Hex(0xF5E0B0, 0.95));
    for (double x = 10; x < w; x += 22) {
        cairo_move_to(cr, x, 6);
        cairo_curve_to(cr, x + sway, h * 0.4, x - sway, h * 0.6, x, h - 6);
    }
    for (double y = 8; y < h; y += 14) {
        cairo_move_to(cr, 6, y);
        cairo_curve_to(cr, w * 0.3, y + sway, w * 0.7, y - sway, w - 6, y);
    }
    // All the ropes are stroked as one path. The colour is slightly transparent, and separate
    // strokes would show darker spots wherever two ropes cross.
    cairo_stroke(cr);
    // The posts and the top bar are painted over the ropes to hide their loose ends, which start
    // at 6 pixels from the edges. Both values in the braces must be of type double, or the loop
    // does not compile.
    for (double x : {4.0, w - 4}) {
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x, h);
        Stroke(cr, Color::Hex(0x8A5A2B), 6);
    }
    RoundedRectPath(cr, 0, 0, w, 8, 4);
    FillVertical(cr, 0, 8, Color::Hex(0xC98A4A), Color::Hex(0x8A5A2B));
}

// One step of the splash, with frame counted from 0: drops fly out from the centre while the
// puddle in the middle shrinks and fades.
void NetSplash(cairo_t* cr, double w, int frame)
{
    const double t = (frame + 1.0) / kNetVenomFrames, c = w / 2;
    // The same seed in every frame gives each drop the same direction and speed throughout, so it
    // appears to fly in a straight line. A further random call in the loop would change all the
    // drops after it.
    Rng rng(90);
    for (int i = 0; i < 9; ++i) {
        // The farthest drop just fits the 60 pixel frame: at t = 1 it is at most 30 * 0.95 = 28.5
        // from the centre, with a radius of 1. Shrinking by 1.2 - t instead of 1 - t keeps that
        // radius above 0, which Ellipse needs.
        const double a = rng.Range(0, 2 * M_PI), d = c * (0.2 + 0.75 * t) * rng.Range(0.6, 1.0);
        Ellipse(cr, c + d * std::cos(a), c + d * std::sin(a), 5 * (1.2 - t), 5 * (1.2 - t));
        SetColor(cr, Color::Hex(0x7ED83A, 1 - 0.7 * t));
        cairo_fill(cr);
    }
    Ellipse(cr, c, c, c * 0.4 * (1 - t * 0.6), c * 0.3 * (1 - t * 0.6));
    SetColor(cr, Color::Hex(0x5DBB2A, 1 - t * 0.8));
    cairo_fill(cr);
}

// ---- free sprites ----------------------------------------------------------

void TopBar(cairo_t* cr, double w, double h)
{
    // A wooden plank across the top. Its solid part ends where the board's top
    // row begins (60 design pixels below the top edge); only a scalloped lip
    // hangs lower, so the bubbles seem to hang from the plank and stay in sight.
    const double plank = h - 24;
    cairo_rectangle(cr, 0, 0, w, plank);
    FillVertical(cr, 0, plank, Color::Hex(0xFFC46B), Color::Hex(0xD9822B));
    // Starts from an empty path, so that neither the plank's rectangle nor a line from it gets
    // into the fill of the lip.
    cairo_new_path(cr);
    // Half discs 9 pixels deep, 32 pixels apart; with y growing downwards, 0 to pi is the lower
    // half. Cairo joins one arc to the next by a line along y = plank - 1, which encloses no area,
    // so a single fill is enough. At h = 84 the plank ends at 60 and the lip at 68.
    for (int x = 0; x <= w; x += 32)
        cairo_arc(cr, x + 16, plank - 1, 9, 0, M_PI);
    SetColor(cr, Color::Hex(0xD9822B));
    cairo_fill(cr);
    cairo_move_to(cr, 0, plank);
    cairo_line_to(cr, w, plank);
    Stroke(cr, Color::Hex(0xA85E1A, 0.6), 1.5);
    cairo_move_to(cr, 0, 4);
    cairo_line_to(cr, w, 4);
    Stroke(cr, Color(1, 1, 1, 0.5), 3);
    // Wood grain.
    for (double y : {plank * 0.35, plank * 0.7}) {
        cairo_move_to(cr, 0, y);
        for (double x = 0; x <= w; x += 20)
            cairo_line_to(cr, x, y + 1.5 * std::sin(x / 37.0));
        Stroke(cr, Color::Hex(0xB86A1E, 0.25), 1.2);
    }
    // The plate of the level number, in the middle of the plank.
    const double pw = 150, ph = 40, px = (w - pw) / 2, py = 9;
    RoundedRectPath(cr, px, py, pw, ph, ph / 2);
    FillVertical(cr, py, py + ph, Color::Hex(0x8A4B1E), Color::Hex(0x5A2E0E));
    Stroke(cr, Color::Hex(0xFFE9B0), 2.5);
    RoundedRectPath(cr, px + 8, py + 3, pw - 16, ph * 0.3, ph * 0.15);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.15);
    cairo_fill(cr);
    // A smaller plate on the right for the level score.
    const double sw = 140, sx = 405;
    RoundedRectPath(cr, sx, py + 4, sw, ph - 8, (ph - 8) / 2);
    FillVertical(cr, py + 4, py + ph - 4, Color::Hex(0x8A4B1E), Color::Hex(0x5A2E0E));
    Stroke(cr, Color::Hex(0xFFE9B0), 2);
    // Brass nails at the plank's ends.
    for (double x : {10.0, w - 10}) {
        GlossyBall(cr, x, 12, 4, Color::Hex(0xFFCF4A));
        GlossyBall(cr, x, plank - 14, 4, Color::Hex(0xFFCF4A));
    }
}

void StarBarBack(cairo_t* cr, double w, double h)
{
    // A corner radius of half the height turns the ends into semicircles. The groove is 236 x 26
    // and the filling 220 x 18, so a centred filling leaves 8 pixels at the ends and 4 above and
    // below.
    RoundedRectPath(cr, 1, 1, w - 2, h - 2, (h - 2) / 2);
    FillVertical(cr, 1, h - 1, Color::Hex(0x5A2E0E), Color::Hex(0x8A4B1E));
    Stroke(cr, Color::Hex(0xFFE9B0), 2.5);
}

void StarBarFill(cairo_t* cr, double w, double h)
{
    RoundedRectPath(cr, 1, 1, w - 2, h - 2, (h - 2) / 2);
    // The colours are tied to the full width of the frame, so a part cut from the left end shows
    // the pink and the yellow appears near the right end.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
    AddStop(g, 0, Color::Hex(0xFF5FA8));
    AddStop(g, 0.5, Color::Hex(0xFFB13B));
    AddStop(g, 1, Color::Hex(0xFFE14D));
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    RoundedRectPath(cr, 4, 2, w - 8, h * 0.35, h * 0.2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_fill(cr);
}

void PauseButton(cairo_t* cr, double w, double h, bool pressed)
{
    // Pressed, the button moves down by 2 pixels and turns darker. It still fits: in the 64 pixel
    // frame the ball's lowest point is 32 + 2 + 29 = 63.
    const double d = pressed ? 2 : 0;
    GlossyBall(cr, w / 2, h / 2 + d, w / 2 - 3, pressed ? Color::Hex(0x2F9BD8) : Color::Hex(0x4FC3FF));
    RoundedRectPath(cr, w * 0.33, h * 0.3 + d, w * 0.12, h * 0.4, 3);
    RoundedRectPath(cr, w * 0.55, h * 0.3 + d, w * 0.12, h * 0.4, 3);
    SetColor(cr, Color(1, 1, 1));
    cairo_fill(cr);
}

void HelpButton(cairo_t* cr, double w, double h, bool pressed)
{
    const double d = pressed ? 2 : 0;
    GlossyBall(cr, w / 2, h / 2 + d, w / 2 - 3, pressed ? Color::Hex(0xD98A1C) : Color::Hex(0xFFB13B));
    // The question mark gets the same shift as the ball, so both move together when the button is
    // pressed.
    Label(cr, w, h, "?", h * 0.55, Color::Hex(0xFFFFFF), Color::Hex(0xFFF3C0), Color::Hex(0x8A4B00), h / 2 + d);
}

void TimerBack(cairo_t* cr, double w, double h)
{
    // An alarm clock face behind the countdown label.
    for (int side : {-1, 1}) {
        cairo_arc(cr, w / 2 + side * w * 0.3, h * 0.17, w * 0.12, 0, 2 * M_PI);
        FillVertical(cr, 0, h * 0.3, Color::Hex(0xFF7A5A), Color::Hex(0xD8302A));
        Stroke(cr, Color::Hex(0x7A1410), 2);
    }
    cairo_arc(cr, w / 2, h * 0.55, w * 0.42, 0, 2 * M_PI);
    FillVertical(cr, h * 0.13, h * 0.97, Color::Hex(0xFF6F5A), Color::Hex(0xC8281E));
    Stroke(cr, Color::Hex(0x6E0F08), 3);
    cairo_arc(cr, w / 2, h * 0.55, w * 0.33, 0, 2 * M_PI);
    FillVertical(cr, h * 0.2, h * 0.9, Color::Hex(0xFFFFFF), Color::Hex(0xE8EEF5));
    Stroke(cr, Color::Hex(0x8A9AB0), 1.5);
}

void ResultStar(cairo_t* cr, double w, bool lit)
{
    // The glow lies behind the star and belongs to the lit one only. Position and size of the star
    // are the same in both states, so a lit star placed on an unlit one covers it exactly.
    if (lit)
        Glow(cr, w / 2, w / 2, w / 2, Color::Hex(0xFFF3A0, 0.6));
    DrawGlossyStar(cr, w / 2, w / 2 + 2, w * 0.42, lit);
}

// Cat frames: each animation is a few poses with a gentle bob.
void CatFrames(const Add& add)
{
    // One size for all the cat's frames keeps the figure in place when the animation or the frame
    // changes.
    const int W = 110, H = 132;
    // Both names get the same drawing, and so does the first idle frame, where all the values come
    // out as 0. The idle animation can therefore start from the resting picture without a jump.
    add("cat.png", W, H, [](cairo_t* cr, double w, double h) { DrawCat(cr, w, h, 0, 0, 0); });
    add("cat_default.png", W, H, [](cairo_t* cr, double w, double h) { DrawCat(cr, w, h, 0, 0, 0); });
    // Frame i covers the phase (i - 1) / N of a full turn, so the last frame stops one step short
    // of the first and the loop has no doubled picture. The lambdas take i by value because they
    // are stored in the sheet and run after the loop has ended.
    for (int i = 1; i <= kCatIdleFrames; ++i)
        add(FrameName("cat_idle_", i), W, H, [i](cairo_t* cr, double w, double h) {
            const double t = (i - 1) * 2 * M_PI / kCatIdleFrames;
            DrawCat(cr, w, h, i == 4 ? 1 : 0, 2 * std::sin(t), 0.15 * std::sin(t));
        });
    // The shooting pose holds for frames 1 to 3, with a bob of 4 pixels on the second; later
    // frames return to the resting pose. The last argument alternates between 0.3 and 0.
    for (int i = 1; i <= kCatShotFrames; ++i)
        add(FrameName("cat_shot_", i), W, H, [i](cairo_t* cr, double w, double h) {
            DrawCat(cr, w, h, i <= 3 ? 2 : 0, i == 2 ? 4 : 0, 0.3 * (i % 2));
        });
    // The jump alternates between 8 on odd frames and 0 on even ones. The sine takes i in radians,
    // so the last argument varies unevenly, about 0.25, 0.27 and 0.04 for the first three.
    for (int i = 1; i <= kCatWinFrames; ++i)
        add(FrameName("cat_win_", i), W, H, [i](cairo_t* cr, double w, double h) {
            DrawCat(cr, w, h, 3, (i % 2) ? 8 : 0, 0.3 * std::sin(i));
        });
    for (int i = 1; i <= kCatLostFrames; ++i)
        add(FrameName("cat_lost_", i), W, H, [i](cairo_t* cr, double w, double h) {
            DrawCat(cr, w, h, 4, i % 2 ? 1 : 0, -0.2);
        });
}

// ---- prop bar --------------------------------------------------------------

void PropIcon(cairo_t* cr, double w, double h, int id)
{
    // The icons are made for a square frame: c is half the width and serves as the centre in both
    // directions. Many offsets are plain pixels chosen for the 72 x 72 frame, where c is 36, and
    // do not scale with it.
    const double c = w / 2;
    switch (id) {
    case 4:  // long aiming line
        // Five balls on the rising diagonal, from (14, 58) to (58, 14) in a 72 pixel frame,
        // growing from radius 5 to 7.4 on the way.
        for (int i = 0; i < 5; ++i)
            GlossyBall(cr, 14 + i * (w - 28) / 4, h - 14 - i * (h - 28) / 4, 5 + i * 0.6, BubbleColor(1 + i));
        break;
    case 5: {  // rainbow bubble
        // Eight wedges of 45 degrees with the bubble colours 1 to 8. Each starts at the centre,
        // and cairo adds the line from there to the start of the arc.
        for (int i = 0; i < 8; ++i) {
            cairo_move_to(cr, c, c);
            cairo_arc(cr, c, c, c * 0.78, i * M_PI / 4, (i + 1) * M_PI / 4);
            cairo_close_path(cr);
            SetColor(cr, BubbleColor(i + 1));
            cairo_fill(cr);
        }
        Shine(cr, c, c, c * 0.78, 1);
        break;
    }
    case 6:  // bomb
        GlossyBall(cr, c + 2, c + 4, c * 0.62, Color::Hex(0x3A3F4B));
        // The fuse starts about 21.5 pixels from the ball's centre, just within its radius of
        // 22.3, so it looks attached. The spark sits exactly on the fuse's other end.
        cairo_move_to(cr, c - 6, c - 16);
        cairo_curve_to(cr, c - 10, c - 26, c - 18, c - 24, c - 22, c - 22);
        Stroke(cr, Color::Hex(0xC99A5B), 3);
        Glow(cr, c - 22, c - 22, 9, Color::Hex(0xFFD54A));
        break;
    case 7:  // thunder
        GlossyBall(cr, c, c, c * 0.78, Color::Hex(0x3D4FB8));
        cairo_move_to(cr, c + 4, c - 22);
        cairo_line_to(cr, c - 10, c + 2);
        cairo_line_to(cr, c, c + 2);
        cairo_line_to(cr, c - 5, c + 22);
        cairo_line_to(cr, c + 12, c - 4);
        cairo_line_to(cr, c + 2, c - 4);
        cairo_close_path(cr);
        SetColor(cr, Color::Hex(0xFFF36B));
        cairo_fill(cr);
        break;
    case 8: {  // container covers: a basket with its icy lid coming down on it
        // The icon is drawn at half size on the bar: big shapes, bold rims.
        cairo_move_to(cr, 10, 38);
        cairo_line_to(cr, w - 10, 38);
        cairo_line_to(cr, w - 18, h - 8);
        cairo_line_to(cr, 18, h - 8);
        cairo_close_path(cr);
        FillVertical(cr, 38, h - 8, Color::Hex(0x5FD4E8), Color::Hex(0x1C8FB0));
        Stroke(cr, Color::Hex(0x0D4A66), 3);
        // The slats lean towards the middle like the basket's sides: at a width of 72 the first
        // goes from x 23 to 25.6, and the middle one stays upright.
        for (int i = 1; i < 4; ++i) {
            const double x = 10 + i * (w - 20) / 4;
            cairo_move_to(cr, x, 41);
            cairo_line_to(cr, x + (c - x) * 0.2, h - 11);
        }
        Stroke(cr, Color::Hex(0x0D4A66, 0.6), 2);
        RoundedRectPath(cr, 4, 14, w - 8, 18, 7);
        FillVertical(cr, 14, 32, Color::Hex(0xF2FCFF), Color::Hex(0x8FD3F2));
        Stroke(cr, Color::Hex(0x1F6E9E), 3);
        cairo_move_to(cr, c, 2);
        cairo_line_to(cr, c, 11);
        Stroke(cr, Color::Hex(0x1F6E9E), 4);
        cairo_move_to(cr, c - 7, 5);
        cairo_line_to(cr, c, 12);
        cairo_line_to(cr, c + 7, 5);
        Stroke(cr, Color::Hex(0x1F6E9E), 4);
        break;
    }
    case 9: {  // telescope: a thick brass tube on a tripod, its lens glinting
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The legs are drawn before the tube, which then hides the point where they meet.
        for (double dx : {-14.0, 0.0, 14.0}) {
            cairo_move_to(cr, c + 2, c + 8);
            cairo_line_to(cr, c + 2 + dx, h - 4);
        }
        Stroke(cr, Color::Hex(0x5A3212), 5);
        cairo_save(cr);
        cairo_translate(cr, c, c);
        // A negative angle turns anticlockwise here, as y grows downwards, so the lens at the
        // right end points up by about 31 degrees.
        cairo_rotate(cr, -0.55);
        // Three sections, widening to the lens.
        const double x0[3] = {-32, -14, 6}, x1[3] = {-12, 8, 32}, half[3] = {7, 10, 13};
        // Neighbouring sections overlap by 2 pixels and the wider one is painted later, so no gap
        // opens at the joints.
        for (int i = 0; i < 3; ++i) {
            RoundedRectPath(cr, x0[i], -half[i], x1[i] - x0[i], 2 * half[i], 4);
            FillVertical(cr, -half[i], half[i], Color::Hex(0xFFE08A), Color::Hex(0xB8741E));
            Stroke(cr, Color::Hex(0x4A2A0E), 3);
        }
        Ellipse(cr, 31, 0, 5, 12);
        SetColor(cr, Color::Hex(0x7FD6FF));
        cairo_fill_preserve(cr);
        Stroke(cr, Color::Hex(0x4A2A0E), 2.5);
        Glow(cr, 31, -4, 6, Color::Hex(0xFFFFFF));
        cairo_restore(cr);
        break;
    }
    case 10:  // de-icer: a hammer over ice
        cairo_arc(cr, c, c + 6, c * 0.5, 0, 2 * M_PI);
        SetColor(cr, Color::Hex(0xBDE8FF, 0.9));
        cairo_fill(cr);
        cairo_save(cr);
        cairo_translate(cr, c, c);
        // Turns the hammer about 40 degrees clockwise. The head's gradient is filled before the
        // restore and so turns with it, unlike the fan's blades.
        cairo_rotate(cr, 0.7);
        cairo_rectangle(cr, -3, -6, 6, 30);
        SetColor(cr, Color::Hex(0x8A5A2B));
        cairo_fill(cr);
        RoundedRectPath(cr, -14, -16, 28, 12, 3);
        FillVertical(cr, -16, -4, Color::Hex(0xD0D8E5), Color::Hex(0x7A8699));
        cairo_restore(cr);
        break;
    case 11:  // fan
        Fan(cr, w, h, 0.3, 0.4);
        break;
    case 12:  // shield
        // Margins and scale belong together and centre the shield: 0.15 + 0.7 + 0.15 across and
        // 0.12 + 0.76 + 0.12 down both make 1. The scale thins the strokes as well.
        cairo_translate(cr, w * 0.15, h * 0.12);
        cairo_scale(cr, 0.7, 0.76);
        Shield(cr, w, h);
        break;
    case 13: {  // guard net: a round rope net that a drop of venom bounces off
        const double r = c * 0.7, cy = c + 6;
        cairo_save(cr);
        cairo_arc(cr, c, cy, r, 0, 2 * M_PI);
        SetColor(cr, Color::Hex(0xFFF3D6, 0.55));
        cairo_fill_preserve(cr);
        // Keeps the ropes inside the disc. A clip can only be narrowed, so the save and restore
        // around it are what removes it; the rim is drawn after the restore, or half of its width
        // would be cut off.
        cairo_clip(cr);
        for (double d = -r; d <= r; d += r / 2.5) {
            cairo_move_to(cr, c + d - r, cy - r);
            cairo_line_to(cr, c + d + r, cy + r);
            cairo_move_to(cr, c + d + r, cy - r);
            cairo_line_to(cr, c + d - r, cy + r);
        }
        Stroke(cr, Color::Hex(0x8A5A2B), 3.5);
        cairo_restore(cr);
        cairo_arc(cr, c, cy, r, 0, 2 * M_PI);
        Stroke(cr, Color::Hex(0x5A3212), 5);
        // The drop, green, just above the net.
        cairo_move_to(cr, c, 2);
        cairo_curve_to(cr, c + 9, 12, c + 9, 20, c, 21);
        cairo_curve_to(cr, c - 9, 20, c - 9, 12, c, 2);
        FillVertical(cr, 2, 21, Color::Hex(0xB8F56A), Color::Hex(0x3C9A1E));
        Stroke(cr, Color::Hex(0x1E5A0E), 2);
        break;
    }
    case 1:  // lives: a glossy heart
        SymbolPath(cr, 7, c, c + 2, w * 0.72);
        FillVertical(cr, 8, h - 8, Color::Hex(0xFF8A9B), Color::Hex(0xD81B3C));
        Stroke(cr, Color::Hex(0x7A0F22), 2);
        Shine(cr, c - 8, c - 8, c * 0.35, 0.8);
        break;
    case 2:  // extra shots: a bubble with "+5"
        GlossyBall(cr, c, c, c * 0.78, BubbleColor(5));
        Label(cr, w, h, "+5", 26, Color::Hex(0xFFFFFF), Color::Hex(0xFFF3C0), Color::Hex(0x1A2A6B));
        break;
    case 3:  // lifting the curse: a purple bubble with a sparkle
        GlossyBall(cr, c, c, c * 0.78, Color::Hex(0x7B3FB5));
        DrawGlossyStar(cr, c, c, c * 0.42, true);
        break;
    case 200: {  // opening the next levels: a golden padlock
        // The arch ends at the height of the body's top edge, c - 4, and the body painted over it
        // covers the ends.
        cairo_arc(cr, c, c - 4, c * 0.38, M_PI, 2 * M_PI);
        Stroke(cr, Color::Hex(0x9AA3AF), 7);
        RoundedRectPath(cr, c - c * 0.6, c - 4, c * 1.2, c * 0.95, 8);
        FillVertical(cr, c - 4, c + c * 0.9, Color::Hex(0xFFE27A), Color::Hex(0xC98A12));
        Stroke(cr, Color::Hex(0x6B4406), 2);
        cairo_arc(cr, c, c + c * 0.35, 5, 0, 2 * M_PI);
        SetColor(cr, Color::Hex(0x6B4406));
        cairo_fill(cr);
        break;
    }
    default: {  // start items 101..104: a gift box with the item number's colour
        // Ids 101 to 104 give the bubble colours 1, 3, 5 and 7. Every id without a case of its own
        // ends up here, so a new prop needs a case: 14, for example, would ask for colour -173.
        const Color col = BubbleColor(1 + (id - 101) * 2);
        RoundedRectPath(cr, 12, 24, w - 24, h - 34, 6);
        FillVertical(cr, 24, h - 10, col.Lighter(0.25), col.Darker(0.2));
        Stroke(cr, col.Darker(0.5), 2);
        cairo_rectangle(cr, c - 5, 24, 10, h - 34);
        SetColor(cr, Color::Hex(0xFFE14D));
        cairo_fill(cr);
        Ellipse(cr, c - 9, 20, 9, 6);
        Ellipse(cr, c + 9, 20, 9, 6);
        SetColor(cr, Color::Hex(0xFFE14D));
        cairo_fill(cr);
        break;
    }
    }
}

// Builds the description of one sheet; nothing is drawn yet. The fill callback receives an adder
// that records name, size and drawing function in the order of the calls. The adder refers to the
// local s, so it may be used during the callback but must not be kept beyond it.
SheetDef Sheet(const std::string& name, const std::function<void(const Add&)>& fill)
{
    SheetDef s;
    s.plistPath = "game/" + name + ".plist";
    s.pngPath = "game/" + name + ".png";
    fill([&](const std::string& n, int w, int h, DrawFn f) { s.frames.push_back({n, w, h, std::move(f)}); });
    return s;
}

SheetDef DownSheet()
{
    return Sheet("game_down", [](const Add& add) {
        add("cannon2.png", 150, 90, CannonBase);
        add("cannon.png", 46, 170, Barrel);
        for (int k = 1; k <= 3; ++k)
            add(FrameName("container_", k), 120, 64, [k](cairo_t* cr, double w, double h) { Container(cr, w, h, k); });
        add("container_cover.png", 124, 40, Cover);
        add("bumper_default.png", 60, 60, [](cairo_t* cr, double w, double h) { Bumper(cr, w, h, 0, 0); });
        // The faces are drawn at 60 pixels and the effect at 64, which gives the ring some room.
        // Names count frames from 1 and BumperRing from 0, hence f - 1.
        for (int l = 1; l <= 3; ++l) {
            add(FrameName("bumper", l), 60, 60, [l](cairo_t* cr, double w, double h) { Bumper(cr, w, h, l, 0); });
            for (int f = 1; f <= kBumperEffectFrames; ++f)
                add("bumper_effect_" + std::to_string(l) + "_" + std::to_string(f) + ".png", 64, 64,
                    [l, f](cairo_t* cr, double w, double) { BumperRing(cr, w, l, f - 1); });
        }
    });
}

SheetDef UpSheet()
{
    return Sheet("game_up", [](const Add& add) {
        add("cannon_up.png", 84, 96, CannonTop);
        add("cannon_bs.png", 100, 100, CannonWarning);
        for (int f = 1; f <= kContainerGlowFrames; ++f)
            add(FrameName("container_glow_", f), 120, 150,
                [f](cairo_t* cr, double w, double h) { ContainerGlow(cr, w, h, f - 1); });
        add("electric_fan.png", 120, 140, [](cairo_t* cr, double w, double h) { Fan(cr, w, h, 0, 0); });
        // The blades turn 40 degrees per frame, so after three frames they look the same again.
        // The wind is 1 on odd frames and 0.5 + 0.5 * 0.6 = 0.8 on even ones, which makes the
        // streaks flutter.
        for (int f = 1; f <= kFanFrames; ++f)
            add(FrameName("electric_fan_", f), 120, 140, [f](cairo_t* cr, double w, double h) {
                Fan(cr, w, h, f * M_PI / 4.5, 0.5 + 0.5 * ((f % 2) ? 1 : 0.6));
            });
        add("shield.png", 110, 124, Shield);
        // Frame 0 has no sway, so this is the net at rest; the numbered frames start at 1 with the
        // first swing.
        add("guardnet.png", 600, 56, [](cairo_t* cr, double w, double h) { Net(cr, w, h, 0); });
        for (int f = 1; f <= kNetFrames; ++f)
            add(FrameName("guardnet_", f), 600, 56, [f](cairo_t* cr, double w, double h) { Net(cr, w, h, f); });
        for (int f = 1; f <= kNetVenomFrames; ++f)
            add(FrameName("guardnet_venom", f), 60, 60, [f](cairo_t* cr, double w, double) { NetSplash(cr, w, f - 1); });
    });
}

SheetDef GameSheet()
{
    return Sheet("game", [](const Add& add) {
        CatFrames(add);
        add("gameTopBackground.png", 640, 84, TopBar);
        add("starProgressBackground.png", 236, 26, StarBarBack);
        add("starProgress.png", 220, 18, StarBarFill);
        // Each star comes as a lit and an unlit frame of equal size, 32 pixels for k = 1 and 40
        // for k = 3. The lambdas need no capture, since the size reaches them again as w.
        for (int k : {1, 3}) {
            const double size = k == 3 ? 40 : 32;
            add(FrameName("game_star_", k), static_cast<int>(size), static_cast<int>(size),
                [](cairo_t* cr, double w, double) { DrawGlossyStar(cr, w / 2, w / 2, w * 0.45, true); });
            add(FrameName("game_star_bg_", k), static_cast<int>(size), static_cast<int>(size),
                [](cairo_t* cr, double w, double) { DrawGlossyStar(cr, w / 2, w / 2, w * 0.45, false); });
        }
        add("game_star_fen.png", 4, 18, [](cairo_t* cr, double w, double h) {
            cairo_rectangle(cr, 1, 0, w - 2, h);
            SetColor(cr, Color::Hex(0xFFFFFF, 0.8));
            cairo_fill(cr);
        });
        add("btn_pause_1.png", 64, 64, [](cairo_t* cr, double w, double h) { PauseButton(cr, w, h, false); });
        add("btn_pause_2.png", 64, 64, [](cairo_t* cr, double w, double h) { PauseButton(cr, w, h, true); });
        add("property_help.png", 56, 56, [](cairo_t* cr, double w, double h) { HelpButton(cr, w, h, false); });
        add("property_help1.png", 56, 56, [](cairo_t* cr, double w, double h) { HelpButton(cr, w, h, true); });
        add("timer_backgournd.png", 110, 118, TimerBack);
        add("resultDialog_star.png", 96, 96, [](cairo_t* cr, double w, double) { ResultStar(cr, w, true); });
        add("resultDialog_star_bg.png", 96, 96, [](cairo_t* cr, double w, double) { ResultStar(cr, w, false); });
    });
}

SheetDef PropertySheet()
{
    return Sheet("property", [](const Add& add) {
        // The props bar: a low wooden shelf on the floor, under the baskets.
        add("bottomlayerback.png", 640, 46, [](cairo_t* cr, double w, double h) {
            RoundedRectPath(cr, 2, 3, w - 4, h - 4, 16);
            FillVertical(cr, 3, h - 1, Color::Hex(0xE8B46A, 0.96), Color::Hex(0x9A5A26, 0.96));
            Stroke(cr, Color::Hex(0x5A3212), 3);
            RoundedRectPath(cr, 12, 6, w - 24, h * 0.26, 8);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
            cairo_fill(cr);
        });
        add("item_background.png", 88, 88, [](cairo_t* cr, double w, double h) {
            RoundedRectPath(cr, 3, 3, w - 6, h - 6, 18);
            FillVertical(cr, 3, h - 3, Color::Hex(0xFFF8E8), Color::Hex(0xF3D7A6));
            Stroke(cr, Color::Hex(0xB8742E), 3);
        });
        // Has the same size and rounded shape as item_background, so it covers that plate exactly.
        // The dark layer is about half transparent and lets the item show through.
        add("item_lock.png", 88, 88, [](cairo_t* cr, double w, double h) {
            RoundedRectPath(cr, 3, 3, w - 6, h - 6, 18);
            SetColor(cr, Color(0.2, 0.2, 0.25, 0.55));
            cairo_fill(cr);
            cairo_arc(cr, w / 2, h * 0.42, 12, M_PI, 2 * M_PI);
            Stroke(cr, Color::Hex(0xC9CED8), 6);
            RoundedRectPath(cr, w / 2 - 18, h * 0.42, 36, 28, 5);
            FillVertical(cr, h * 0.42, h * 0.42 + 28, Color::Hex(0xFFD54A), Color::Hex(0xC98A1A));
            Stroke(cr, Color::Hex(0x7A4A00), 2);
        });
        // There is no fill inside the frame, so the item below stays visible; just the green
        // border and the tick in the upper right corner are painted.
        add("item_useing.png", 88, 88, [](cairo_t* cr, double w, double h) {
            RoundedRectPath(cr, 3, 3, w - 6, h - 6, 18);
            Stroke(cr, Color::Hex(0x4CFF6A), 5);
            GlossyBall(cr, w - 16, 16, 12, Color::Hex(0x3DBE2A));
            cairo_move_to(cr, w - 22, 16);
            cairo_line_to(cr, w - 17, 21);
            cairo_line_to(cr, w - 9, 11);
            Stroke(cr, Color(1, 1, 1), 3);
        });
        add("+.png", 30, 30, [](cairo_t* cr, double w, double h) {
            GlossyBall(cr, w / 2, h / 2, w / 2 - 1, Color::Hex(0x3DBE2A));
            // The two bars of the plus form one path. Both run in the same direction, so the
            // square where they cross is filled under the winding rule.
            cairo_rectangle(cr, w / 2 - 2.5, 7, 5, h - 14);
            cairo_rectangle(cr, 7, h / 2 - 2.5, w - 14, 5);
            SetColor(cr, Color(1, 1, 1));
            cairo_fill(cr);
        });
        add("9white_block.png", 34, 26, [](cairo_t* cr, double w, double h) {
            RoundedRectPath(cr, 1, 1, w - 2, h - 2, (h - 2) / 2);
            FillVertical(cr, 1, h - 1, Color::Hex(0xFF5A4E), Color::Hex(0xD02A20));
            Stroke(cr, Color(1, 1, 1), 2);
        });
        // Digits for the counters; 'x' is drawn under its own character code.
        for (int n = 0; n <= 9; ++n)
            add(FrameName("property_num_", n), 13, 18, [n](cairo_t* cr, double w, double h) {
                Label(cr, w, h, std::to_string(n), 15, Color::Hex(0xFFFFFF), Color::Hex(0xFFF3C0), Color::Hex(0x7A1410));
            });
        // The digits are numbered by their distance from the character '0', and 'x' fits the same
        // count: 120 - 48 = 72.
        add("property_num_72.png", 13, 18, [](cairo_t* cr, double w, double h) {
            Label(cr, w, h, "x", 14, Color::Hex(0xFFFFFF), Color::Hex(0xFFF3C0), Color::Hex(0x7A1410));
        });
        // Ids listed here must be known to PropIcon; 101 to 104 are the ones meant for its default
        // branch.
        for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 101, 102, 103, 104, 200})
            add("property_" + std::to_string(id) + ".png", 72, 72,
                [id](cairo_t* cr, double w, double h) { PropIcon(cr, w, h, id); });
    });
}

void GameBackground(cairo_t* cr, double w, double h)
{
    // A calm sky-blue playfield with soft bokeh bubbles, darker at the bottom
    // where the baskets sit.
    cairo_rectangle(cr, 0, 0, w, h);
    FillVertical(cr, 0, h, Color::Hex(0x8FD8FF), Color::Hex(0x3F7FC8));
    cairo_new_path(cr);
    // A fixed seed gives the same bubbles on every run. The four random calls per bubble are made
    // in a set order, so adding one would rearrange all that follow.
    Rng rng(321);
    for (int i = 0; i < 30; ++i) {
        const double x = rng.Range(0, w), y = rng.Range(0, h), r = rng.Range(10, 50);
        Glow(cr, x, y, r, Color(1, 1, 1, rng.Range(0.08, 0.2)));
    }
    // The pit of bumpers and baskets: a deeper band with a wooden floor.
    cairo_rectangle(cr, 0, h - 120, w, 120);
    // The upper colour is fully transparent, so the band grows out of the sky without an edge at y
    // 840 and reaches half strength at the bottom.
    FillVertical(cr, h - 120, h, Color::Hex(0x2F5F9E, 0.0), Color::Hex(0x1E3E70, 0.5));
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, h - 24, w, 24);
    FillVertical(cr, h - 24, h, Color::Hex(0xC98A4A), Color::Hex(0x8A5A2B));
    // Side walls that the bubbles rebound from.
    for (double x : {0.0, w - 8}) {
        cairo_rectangle(cr, x, 0, 8, h);
        SetColor(cr, Color::Hex(0xFFFFFF, 0.25));
        cairo_fill(cr);
    }
}

}  // namespace

// Appends one job for each of the four sheets and one for the background picture; no drawing
// happens until a job is run.
void AddGameSheetJobs(std::vector<Job>& jobs)
{
    // The sheet is built inside the job, by calling make there. The function pointer is captured
    // by value because the job outlives this call. The name given here must equal the one the make
    // function passes to Sheet, or the files listed for the job would differ from the paths in its
    // SheetDef.
    auto sheetJob = [&](const std::string& name, SheetDef (*make)()) {
        jobs.push_back({"game/" + name + ".plist", {"game/" + name + ".plist", "game/" + name + ".png"},
                        [make](OutputDir& out) { return WriteSheet(make(), out); }});
    };
    sheetJob("game", GameSheet);
    sheetJob("game_up", UpSheet);
    sheetJob("game_down", DownSheet);
    sheetJob("property", PropertySheet);
    jobs.push_back({"game/game_background.png", {"game/game_background.png"}, [](OutputDir& out) {
                        return WriteImage("game/game_background.png", 640, 960, GameBackground, out);
                    }});
}

}  // namespace assetgen
