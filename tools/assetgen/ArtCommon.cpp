/*
 * Draws with cairo on a context whose y is taken to grow downwards, painting each shape from back
 * to front so that call order decides what covers what. A plain fill or stroke uses up the current
 * path, so the preserve forms appear wherever an outline must follow a fill. SymbolPath only
 * leaves a path for its caller to paint. DrawGlossyStar, DrawButtonPlate and DrawCat put the
 * graphics state back with a save and restore, while Stroke and RoundButton leave their last
 * colour and line width set. The cat is put together from Ellipse, FurFill and Eye in its own
 * design units, with one pose number choosing ears, eyes, paws and mouth.
 */
#include "tools/assetgen/ArtCommon.h"

#include <cmath>

namespace assetgen {

Color BubbleColor(int index)
{
    // Every pair at least 37 apart in CIEDE2000 (the test holds them to 30):
    // with six or seven colours on a board none may pass for another.
    static const uint32_t kColors[9] = {
        0xB9C7DA,  // 0 neutral glass
        0xC10E26,  // 1 red
        0xFF9018,  // 2 orange
        0xFFFF00,  // 3 yellow
        0x249B38,  // 4 green
        0x00F6FB,  // 5 cyan
        0x1B8FFF,  // 6 blue
        0x6D20AE,  // 7 purple
        0xFF9BC7,  // 8 pink
    };
    // An index outside the nine entries falls back to the neutral glass instead of reading past
    // the table.
    if (index < 0 || index > 8)
        index = 0;
    return Color::Hex(kColors[index]);
}

// Only 1 to 8 share the bubble palette. 0, 9 and anything outside that range give plain white, so
// 0 here differs from the neutral glass that BubbleColor(0) returns.
Color DotColor(int index)
{
    if (index <= 0 || index >= 9)
        return Color::Hex(0xFFFFFF);
    return BubbleColor(index);
}

// The number is not zero-padded, so frame 10 of "cat_idle_" is "cat_idle_10.png".
std::string FrameName(const std::string& stem, int n)
{
    return stem + std::to_string(n) + ".png";
}

void DrawGlossyStar(cairo_t* cr, double cx, double cy, double outer, bool lit)
{
    const Color base = lit ? Color::Hex(0xFFC928) : Color::Hex(0x8C8FA8);
    cairo_save(cr);
    StarPath(cr, cx, cy, outer, outer * 0.5, 5);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - outer, 0, cy + outer);
    AddStop(g, 0, base.Lighter(0.5));
    AddStop(g, 0.5, base);
    AddStop(g, 1, base.Darker(0.25));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern once it is the source, so this only drops
    // ours.
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, outer * 0.1);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(cr, lit ? Color::Hex(0xB86A00) : Color::Hex(0x55586E));
    cairo_stroke(cr);
    // Gloss on the upper half.
    StarPath(cr, cx, cy - outer * 0.08, outer * 0.72, outer * 0.34, 5);
    // Clipping to a smaller star keeps the gloss off the outline. The clip also empties the path,
    // so the rectangle that follows starts afresh, and the final restore removes the clip.
    cairo_clip(cr);
    // The band runs from cy - outer down to cy - 0.15 * outer, so the gloss stops a little above
    // the centre.
    cairo_rectangle(cr, cx - outer, cy - outer, outer * 2, outer * 0.85);
    cairo_set_source_rgba(cr, 1, 1, 1, lit ? 0.45 : 0.25);
    cairo_fill(cr);
    cairo_restore(cr);
}

void DrawButtonPlate(cairo_t* cr, double x, double y, double w, double h, const Color& base, bool pressed)
{
    const double r = h * 0.45;
    // Pressing moves only the face, never the base. With h = 100 the face ends at y + 88 when up
    // and y + 94 when pressed, while the base ends at y + 100 in both, so the visible rim shrinks
    // from 12 to 6.
    const double dy = pressed ? h * 0.06 : 0;
    cairo_save(cr);
    // Darker base gives the plate its thickness.
    RoundedRectPath(cr, x, y + h * 0.1, w, h * 0.9, r);
    SetColor(cr, base.Darker(0.45));
    cairo_fill(cr);
    RoundedRectPath(cr, x, y + dy, w, h * 0.88, r);
    FillVertical(cr, y + dy, y + dy + h * 0.88, pressed ? base : base.Lighter(0.3), pressed ? base.Darker(0.2) : base);
    cairo_set_line_width(cr, 2);
    SetColor(cr, base.Darker(0.5));
    cairo_stroke(cr);
    RoundedRectPath(cr, x + w * 0.08, y + dy + h * 0.08, w * 0.84, h * 0.32, r * 0.6);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.4);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Adds an outline about s across to the current path without painting it or clearing what is
// already there. A kind outside 1 to 7 gives the moon.
void SymbolPath(cairo_t* cr, int kind, double cx, double cy, double s)
{
    const double r = s / 2;
    // Without a new sub-path, cairo_arc would draw a line from any earlier current point to the
    // start of the circle.
    cairo_new_sub_path(cr);
    switch (kind) {
    case 1:
        cairo_arc(cr, cx, cy, r * 0.85, 0, 2 * M_PI);
        break;
    case 2:
        cairo_move_to(cr, cx, cy - r);
        cairo_line_to(cr, cx + r * 0.95, cy + r * 0.7);
        cairo_line_to(cr, cx - r * 0.95, cy + r * 0.7);
        cairo_close_path(cr);
        break;
    case 3:
        RoundedRectPath(cr, cx - r * 0.75, cy - r * 0.75, r * 1.5, r * 1.5, r * 0.15);
        break;
    case 4:
        cairo_move_to(cr, cx, cy - r);
        cairo_line_to(cr, cx + r * 0.75, cy);
        cairo_line_to(cr, cx, cy + r);
        cairo_line_to(cr, cx - r * 0.75, cy);
        cairo_close_path(cr);
        break;
    case 5:
        StarPath(cr, cx, cy + r * 0.05, r, r * 0.45, 5);
        break;
    case 6: {
        // Half the thickness of an arm: with s = 100, r is 50 and a is 15, so each arm is 30 wide
        // and the twelve corners lie at 15 or 50 from the centre.
        const double a = r * 0.3;
        cairo_move_to(cr, cx - a, cy - r);
        cairo_line_to(cr, cx + a, cy - r);
        cairo_line_to(cr, cx + a, cy - a);
        cairo_line_to(cr, cx + r, cy - a);
        cairo_line_to(cr, cx + r, cy + a);
        cairo_line_to(cr, cx + a, cy + a);
        cairo_line_to(cr, cx + a, cy + r);
        cairo_line_to(cr, cx - a, cy + r);
        cairo_line_to(cr, cx - a, cy + a);
        cairo_line_to(cr, cx - r, cy + a);
        cairo_line_to(cr, cx - r, cy - a);
        cairo_line_to(cr, cx - a, cy - a);
        cairo_close_path(cr);
        break;
    }
    case 7:
        HeartPath(cr, cx, cy + r * 0.1, s * 1.05);
        break;
    default:  // crescent moon: a disc with a bite taken out
        // The outer arc runs round the left side from lower right to upper right. The negative arc
        // then comes back through the left of a smaller circle shifted right, which forms the
        // inner edge, and cairo joins the arc ends with short straight lines.
        cairo_arc(cr, cx, cy, r * 0.9, M_PI * 0.28, M_PI * 1.72);
        cairo_arc_negative(cr, cx + r * 0.45, cy - r * 0.05, r * 0.7, M_PI * 1.45, M_PI * 0.55);
        cairo_close_path(cr);
        break;
    }
}

namespace {

const Color kFur = Color::Hex(0xFFA53C);
const Color kFurDark = Color::Hex(0xD96F12);
const Color kFurLight = Color::Hex(0xFFE2B8);
const Color kInk = Color::Hex(0x4A2508);

// Only adds the path, so the caller fills or strokes it. The scale is undone before that happens,
// which keeps a later outline equally thick all round instead of stretched with the ellipse. Both
// radii must be non-zero, since cairo rejects a scale that cannot be inverted.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

// Paints and uses up the current path. y0 and y1 are the top and bottom of the gradient and should
// span the shape; the stroke relies on FillVertical leaving the path in place.
void FurFill(cairo_t* cr, double y0, double y1)
{
    FillVertical(cr, y0, y1, kFur.Lighter(0.25), kFur.Darker(0.08));
    cairo_set_line_width(cr, 2.2);
    SetColor(cr, kInk);
    cairo_stroke(cr);
}

// Poses 1 and 3 draw a single curved line and return early; every other pose gets the open eye
// with two highlights.
void Eye(cairo_t* cr, double x, double y, int pose)
{
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (pose == 1) {  // blink
        cairo_move_to(cr, x - 5, y);
        cairo_curve_to(cr, x - 2, y + 3, x + 2, y + 3, x + 5, y);
        cairo_set_line_width(cr, 2.2);
        SetColor(cr, kInk);
        cairo_stroke(cr);
        return;
    }
    if (pose == 3) {  // happy ^ ^
        cairo_move_to(cr, x - 5, y + 2);
        cairo_curve_to(cr, x - 2, y - 4, x + 2, y - 4, x + 5, y + 2);
        cairo_set_line_width(cr, 2.6);
        SetColor(cr, kInk);
        cairo_stroke(cr);
        return;
    }
    Ellipse(cr, x, y, 5.2, 6.8);
    SetColor(cr, Color::Hex(0x2B1606));
    cairo_fill(cr);
    // The sad pose lowers the large highlight by 2 units and leaves the pupil where it is.
    const double lookDown = pose == 4 ? 2 : 0;
    Ellipse(cr, x + 1.6, y - 2.4 + lookDown, 2.0, 2.4);
    SetColor(cr, Color(1, 1, 1));
    cairo_fill(cr);
    // The small highlight reuses the white source set for the large one.
    Ellipse(cr, x - 1.8, y + 2.4, 1.0, 1.0);
    cairo_fill(cr);
}

}  // namespace

void DrawCat(cairo_t* cr, double w, double h, int pose, double bob, double tailSwing)
{
    cairo_save(cr);
    // The cat is designed in a 100 x 120 box.
    const double s = std::min(w / 100.0, h / 120.0);
    // Spare width is split evenly and spare height all goes above, which keeps the feet on the
    // bottom edge. A 200 x 120 box gives s = 1 and a shift of (50, 0); a 100 x 240 box gives s = 1
    // and (0, 120).
    cairo_translate(cr, (w - 100 * s) / 2, h - 120 * s);
    cairo_scale(cr, s, s);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);

    // Ground shadow.
    Ellipse(cr, 50, 116, 34, 4);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
    cairo_fill(cr);

    // Negated because y grows downwards. The ground shadow above does not use it, so it stays put
    // while the cat rises. Being in design units, a bob of 3 at s = 2 lifts the cat by 6.
    const double by = -bob;
    // Tail, curling up behind.
    cairo_save(cr);
    cairo_translate(cr, 78, 100 + by);
    // The origin now lies at the tail's root, so the swing, in radians, pivots there. The body is
    // painted later and covers the joint.
    cairo_rotate(cr, tailSwing);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, 20, -4, 24, -28, 12, -40);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 11);
    SetColor(cr, kInk);
    cairo_stroke_preserve(cr);
    // A 7 wide fur stroke over the 11 wide ink stroke leaves a 2 unit outline on each side; the
    // raised arms use the same method with 8 over 12.
    cairo_set_line_width(cr, 7);
    SetColor(cr, kFur);
    cairo_stroke(cr);
    cairo_restore(cr);

    // Body.
    Ellipse(cr, 50, 94 + by, 28, 22);
    FurFill(cr, 72 + by, 116 + by);
    Ellipse(cr, 50, 98 + by, 16, 14);
    SetColor(cr, kFurLight);
    cairo_fill(cr);

    // Paws: down, pushing forward, or raised in a cheer.
    auto paw = [&](double x, double y) {
        Ellipse(cr, x, y, 8, 6.5);
        FillVertical(cr, y - 6, y + 6, kFurLight, kFurLight.Darker(0.1));
        cairo_set_line_width(cr, 2);
        SetColor(cr, kInk);
        cairo_stroke(cr);
    };
    if (pose == 3) {
        for (int side : {-1, 1}) {
            cairo_move_to(cr, 50 + side * 20, 84 + by);
            cairo_line_to(cr, 50 + side * 36, 58 + by);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_set_line_width(cr, 12);
            SetColor(cr, kInk);
            cairo_stroke_preserve(cr);
            cairo_set_line_width(cr, 8);
            SetColor(cr, kFur);
            cairo_stroke(cr);
            paw(50 + side * 37, 55 + by);
        }
    } else if (pose == 2) {
        paw(36, 92 + by);
        paw(64, 92 + by);
    } else {
        paw(38, 110 + by);
        paw(62, 110 + by);
    }

    // Head.
    const double hy = 48 + by + (pose == 4 ? 4 : 0);
    // For the sad pose the right ear's tip moves from (86, hy - 46) to (92, hy - 36), outwards and
    // down, while its base corners stay fixed. The ears come before the head so that its ellipse
    // hides their inner ends.
    const double earDroop = pose == 4 ? 10 : 0;
    for (int side : {-1, 1}) {
        cairo_move_to(cr, 50 + side * 14, hy - 26);
        cairo_line_to(cr, 50 + side * (36 + earDroop * 0.6), hy - 46 + earDroop);
        cairo_line_to(cr, 50 + side * 36, hy - 14);
        cairo_close_path(cr);
        FurFill(cr, hy - 46, hy - 14);
        cairo_move_to(cr, 50 + side * 19, hy - 25);
        cairo_line_to(cr, 50 + side * (33 + earDroop * 0.5), hy - 39 + earDroop);
        cairo_line_to(cr, 50 + side * 33, hy - 19);
        cairo_close_path(cr);
        SetColor(cr, Color::Hex(0xFF9FB0));
        cairo_fill(cr);
    }
    Ellipse(cr, 50, hy, 38, 31);
    FurFill(cr, hy - 31, hy + 31);
    // Tabby stripes on the forehead.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 3.2);
    SetColor(cr, kFurDark);
    for (int i = -1; i <= 1; ++i) {
        cairo_move_to(cr, 50 + i * 8, hy - 29);
        // The middle stripe ends at hy - 20 and the outer two at hy - 17, each leaning slightly
        // towards the centre.
        cairo_line_to(cr, 50 + i * 7, hy - 20 + std::abs(i) * 3);
        cairo_stroke(cr);
    }
    // Muzzle.
    Ellipse(cr, 50, hy + 12, 17, 12);
    SetColor(cr, kFurLight);
    cairo_fill(cr);
    // Cheeks.
    for (int side : {-1, 1}) {
        Ellipse(cr, 50 + side * 25, hy + 8, 6, 4);
        cairo_set_source_rgba(cr, 1, 0.4, 0.45, 0.45);
        cairo_fill(cr);
    }
    Eye(cr, 36, hy - 2, pose);
    Eye(cr, 64, hy - 2, pose);
    // Nose and mouth.
    cairo_move_to(cr, 46, hy + 6);
    cairo_line_to(cr, 54, hy + 6);
    cairo_line_to(cr, 50, hy + 10);
    cairo_close_path(cr);
    SetColor(cr, Color::Hex(0xF0607A));
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.8);
    // The ink and 1.8 width set here serve all three mouths; the branches that change the colour
    // do so only for the tear and the open mouth's filling.
    SetColor(cr, kInk);
    if (pose == 4) {
        cairo_move_to(cr, 43, hy + 18);
        cairo_curve_to(cr, 46, hy + 14, 54, hy + 14, 57, hy + 18);
        cairo_stroke(cr);
        // A tear.
        cairo_move_to(cr, 66, hy + 3);
        cairo_curve_to(cr, 62, hy + 10, 64, hy + 14, 67, hy + 14);
        cairo_curve_to(cr, 70, hy + 14, 71, hy + 10, 66, hy + 3);
        SetColor(cr, Color::Hex(0x7FD3FF));
        cairo_fill(cr);
    } else if (pose == 3 || pose == 2) {
        cairo_move_to(cr, 43, hy + 12);
        cairo_curve_to(cr, 45, hy + 22, 55, hy + 22, 57, hy + 12);
        cairo_close_path(cr);
        SetColor(cr, Color::Hex(0xB8323E));
        cairo_fill_preserve(cr);
        SetColor(cr, kInk);
        cairo_stroke(cr);
    } else {
        cairo_move_to(cr, 50, hy + 10);
        cairo_curve_to(cr, 49, hy + 15, 44, hy + 15, 43, hy + 12);
        cairo_move_to(cr, 50, hy + 10);
        cairo_curve_to(cr, 51, hy + 15, 56, hy + 15, 57, hy + 12);
        cairo_stroke(cr);
    }
    // Whiskers.
    cairo_set_line_width(cr, 1.3);
    SetColor(cr, kInk.WithAlpha(0.8));
    for (int side : {-1, 1})
        for (int k = 0; k < 2; ++k) {
            cairo_move_to(cr, 50 + side * 20, hy + 9 + k * 4);
            // The upper whisker rises from hy + 9 to hy + 5 going outwards, while the lower one
            // stays level at hy + 13.
            cairo_line_to(cr, 50 + side * 40, hy + 5 + k * 8);
            cairo_stroke(cr);
        }
    cairo_restore(cr);
}

void Stroke(cairo_t* cr, const Color& c, double w)
{
    SetColor(cr, c);
    cairo_set_line_width(cr, w);
    cairo_stroke(cr);
}

// A round glossy button with a darker rim underneath; pressed sinks it a
// little and darkens the face, so the two frames swap without a jump.
void RoundButton(cairo_t* cr, double w, double h, const Color& base, bool pressed, double& cx, double& cy,
                 double& r)
{
    // For a 64 x 64 box r is 28 and cx is 32, with cy at 30 when up and 33 when pressed. The rim's
    // centre stays at 34, so 4 pixels of it show below the face, or 1 when pressed. A symbol
    // placed at the returned centre sinks with the face.
    cx = w / 2;
    r = std::min(w, h) / 2 - 4;
    const double sink = pressed ? 3 : 0;
    cy = h / 2 - 2 + sink;
    // This arc starts no sub-path of its own, so the caller should arrive with an empty path.
    cairo_arc(cr, w / 2, h / 2 + 2, r, 0, 2 * M_PI);
    SetColor(cr, base.Darker(0.5));
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - r, 0, cy + r);
    AddStop(g, 0, pressed ? base : base.Lighter(0.35));
    AddStop(g, 1, pressed ? base.Darker(0.3) : base.Darker(0.05));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Stroke(cr, Color::Hex(0xFFFFFF, 0.95), 3.5);
    // The white ring reaches 1.75 either side of r. This darker one covers r + 0.5 to r + 2.5, so
    // it overlaps the white ring's outer part and must come after it.
    cairo_arc(cr, cx, cy, r + 1.5, 0, 2 * M_PI);
    Stroke(cr, base.Darker(0.55), 2);
    // Gloss across the upper half.
    cairo_save(cr);
    cairo_arc(cr, cx, cy, r - 5, 0, 2 * M_PI);
    cairo_clip(cr);
    // The gloss is the part of a second circle that falls inside the clip; its lowest point is cy
    // - 0.05 * r, just above the face's centre.
    cairo_arc(cr, cx, cy - r * 0.95, r * 0.9, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, pressed ? 0.22 : 0.38);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace assetgen
