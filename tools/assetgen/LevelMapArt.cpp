// The level map's own art: the sheet "map/level.plist" (level buttons, stars,
// digits, gates, the marker, the settings panel and the map's buttons), the
// sheet "game/base.plist" (the lives bar and the currency icons every screen
// shares) and the tiled map "map/level.tmx" that places the buttons.
#include "tools/assetgen/ArtCommon.h"
#include "tools/assetgen/AssetJobs.h"
#include "tools/assetgen/OutputDir.h"
#include "tools/assetgen/SpriteSheet.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace assetgen {

namespace {

// ---- level buttons -----------------------------------------------------------

// Every star and button frame is the button's full box, so that stars added at
// the button's centre land on their arc over it.
constexpr int kItemW = 84, kItemH = 84;
// The pad's centre lies 6 px below the middle of the 84 px box, which leaves the upper part to the
// stars. The lowest paint is the dark base disc, 5 px further down: 48 + 5 + 26 = 79, still inside
// the frame.
constexpr double kPadX = 42, kPadY = 48, kPadR = 26;
// Centres of the left, middle and right star, in pixels of the same box and mirrored about x = 42.
// With kStarR = 11.5 the middle star reaches up to y = 0.5, so a larger radius or a higher centre
// would be cut off by the frame.
const double kStarPos[3][2] = {{17, 22}, {42, 12}, {67, 22}};
constexpr double kStarR = 11.5;

// Paints back to front: a dark disc that gives the stone its thickness, the shaded top with its
// rim, a thin inner ring and the highlight. Both states share one geometry, so swapping frames on
// a button does not move it.
void LevelPad(cairo_t* cr, bool passed)
{
    // A round stepping stone: grey when still closed, a candy sweet once reached.
    const Color base = passed ? Color::Hex(0xFF6FA8) : Color::Hex(0xA9A9B8);
    cairo_arc(cr, kPadX, kPadY + 5, kPadR, 0, 2 * M_PI);
    SetColor(cr, base.Darker(0.45));
    cairo_fill(cr);
    cairo_arc(cr, kPadX, kPadY, kPadR, 0, 2 * M_PI);
    // The small start circle sits up and to the left but wholly inside the pad's circle, so the
    // light appears to come from there and the gradient covers the whole disc.
    cairo_pattern_t* g = cairo_pattern_create_radial(kPadX - 10, kPadY - 12, 4, kPadX, kPadY, kPadR);
    AddStop(g, 0, base.Lighter(0.55));
    AddStop(g, 1, base);
    cairo_set_source(cr, g);
    // The path is kept because the rim stroke below follows the same circle.
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so this gives up only ours.
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 3);
    SetColor(cr, base.Darker(0.5));
    cairo_stroke(cr);
    cairo_arc(cr, kPadX, kPadY, kPadR - 7, 0, 2 * M_PI);
    cairo_set_line_width(cr, 2);
    SetColor(cr, Color(1, 1, 1, passed ? 0.55 : 0.3));
    cairo_stroke(cr);
    Shine(cr, kPadX - 11, kPadY - 13, 9, 0.8);
}

// k runs from 1 to 3, as in the frame names, and is not checked; 0 or 4 would read outside
// kStarPos.
void ItemStar(cairo_t* cr, int k, bool lit)
{
    DrawGlossyStar(cr, kStarPos[k - 1][0], kStarPos[k - 1][1], kStarR, lit);
}

// The corner radius is half the plate's height, which turns the ends into half circles: a 24 px
// frame gives a 20 px plate with radius 10. The stroke needs no new path because FillVertical
// leaves the current one in place.
void NumberPlate(cairo_t* cr, double w, double h, bool passed)
{
    RoundedRectPath(cr, 2, 2, w - 4, h - 4, (h - 4) / 2);
    FillVertical(cr, 2, h - 2, passed ? Color::Hex(0x8C3FD0) : Color::Hex(0x6E6E7C),
                 passed ? Color::Hex(0x5A1E96) : Color::Hex(0x4A4A56));
    cairo_set_line_width(cr, 2);
    SetColor(cr, passed ? Color::Hex(0xF3D6FF) : Color::Hex(0xC8C8D0));
    cairo_stroke(cr);
}

// Draws one character centred in its frame. The type size follows the frame height, 22 * 0.95 =
// 20.9, so a change of the frame's size rescales the glyph too.
void Digit(cairo_t* cr, double w, double h, int d, bool passed)
{
    TextStyle st;
    st.size = h * 0.95;
    st.fillTop = passed ? Color::Hex(0xFFFFFF) : Color::Hex(0xE6E6EC);
    st.fillBottom = passed ? Color::Hex(0xFFE36B) : Color::Hex(0xB4B4C0);
    st.outline = passed ? Color::Hex(0x6A2200) : Color::Hex(0x33333D);
    st.outlineWidth = 2.5;
    st.shadowOffset = 1;
    st.shadowBlur = 1;
    // Adding d to '0' also works for the amount sign: its d is 'x' - '0' = 120 - 48 = 72, and '0'
    // + 72 is 'x' again.
    DrawText(cr, static_cast<int>(w), static_cast<int>(h), std::string(1, char('0' + d)), w / 2, h / 2, st);
}

// ---- gates and the marker ------------------------------------------------------

void Cloud(cairo_t* cr, double w, double h)
{
    // Puffs sized by the height, so the whole cloud stays inside its frame.
    const double puffs[7][3] = {{0.17, 0.62, 0.26}, {0.34, 0.46, 0.34}, {0.55, 0.44, 0.38}, {0.76, 0.5, 0.32},
                                {0.86, 0.64, 0.24}, {0.5, 0.64, 0.3}, {0.3, 0.68, 0.26}};
    // Builds all seven puffs as one path, so a single fill paints their union with no seams. The
    // context is a parameter because the shadow is drawn through a different one. Each puff starts
    // a new sub-path, otherwise cairo would join it to the end of the previous circle with a line.
    auto path = [&](cairo_t* c, double grow) {
        for (auto& p : puffs) {
            cairo_new_sub_path(c);
            cairo_arc(c, p[0] * w, p[1] * h, p[2] * h + grow, 0, 2 * M_PI);
        }
    };
    SoftShadow(cr, static_cast<int>(w), static_cast<int>(h), 0, 4, 5, Color(0.2, 0.25, 0.45, 0.35), [&](cairo_t* s) {
        path(s, 0);
        cairo_fill(s);
    });
    // The bluish rim is the same cloud grown by 2 px and painted first. Stroking the puffs instead
    // would also draw the arcs where they overlap inside the cloud.
    path(cr, 2);
    SetColor(cr, Color::Hex(0xA9C2E6));
    cairo_fill(cr);
    path(cr, 0);
    FillVertical(cr, 0, h, Color::Hex(0xFFFFFF), Color::Hex(0xDCE8F8));
}

// All sizes are fractions of w and h except the body's outline. The shackle is painted before the
// body so that the body covers its feet while the lock is closed.
void Padlock(cairo_t* cr, double w, double h, double open, double burst)
{
    // open lifts the shackle (0..1); burst scatters sparks around it (0..1).
    const double bx = w * 0.18, by = h * 0.45, bw = w * 0.64, bh = h * 0.45;
    cairo_save(cr);
    // Only the shackle moves, upwards because y grows downwards. In the 64 px frame open = 1 lifts
    // it by 0.14 * 64, about 9 px; the restore after the stroke puts the body back in its fixed
    // place.
    cairo_translate(cr, 0, -open * h * 0.14);
    cairo_new_path(cr);
    // From pi to 2 pi is the upper half of the circle in these coordinates, so the bow stands on
    // the body's top edge.
    cairo_arc(cr, w / 2, by, bw * 0.32, M_PI, 2 * M_PI);
    cairo_set_line_width(cr, w * 0.11);
    SetColor(cr, Color::Hex(0x9BA3B5));
    cairo_stroke(cr);
    cairo_restore(cr);
    RoundedRectPath(cr, bx, by, bw, bh, w * 0.1);
    FillVertical(cr, by, by + bh, Color::Hex(0xFFD65A), Color::Hex(0xE08A00));
    cairo_set_line_width(cr, 2.5);
    SetColor(cr, Color::Hex(0x8A4B00));
    cairo_stroke(cr);
    cairo_arc(cr, w / 2, by + bh * 0.42, w * 0.07, 0, 2 * M_PI);
    SetColor(cr, Color::Hex(0x5A3000));
    cairo_fill(cr);
    // The slot begins near the middle of the round hole and uses the same colour, so the two read
    // as one keyhole.
    cairo_rectangle(cr, w / 2 - w * 0.03, by + bh * 0.45, w * 0.06, bh * 0.32);
    cairo_fill(cr);
    Shine(cr, bx + bw * 0.25, by + bh * 0.25, w * 0.08, 0.7);
    if (burst > 0) {
        for (int i = 0; i < 8; ++i) {
            // Eight sparks stand 45 degrees apart, turned by 0.3 radians so that none lies
            // straight on an axis. As burst goes from 0 to 1 their ring widens from a quarter to
            // half of the frame's width, while the stars shrink from just under 1.2 to 0.7 of
            // their base size.
            const double a = i * M_PI / 4 + 0.3, r = w * (0.25 + 0.25 * burst);
            DrawGlossyStar(cr, w / 2 + r * std::cos(a), h * 0.6 + r * std::sin(a), w * 0.07 * (1.2 - burst * 0.5), true);
        }
        // The glow spreads with burst but fades at the same time, its opacity falling from near
        // 0.6 to 0.24.
        Glow(cr, w / 2, h * 0.6, w * 0.45 * burst, Color::Hex(0xFFF6B0, 0.6 * (1 - burst * 0.6)));
    }
}

void Marker(cairo_t* cr, double w, double h)
{
    // A map pin with a cat's face, floating above the button's stars (the
    // lower part of the frame is empty so the pin stands clear of them).
    const double cx = w / 2, cy = h * 0.3, r = w * 0.36;
    // The tail starts on the diagonal just inside the disc's edge (0.7 * r both ways is 0.99 * r
    // from the centre), so the disc painted next hides the joint. In the 84 px frame the tip ends
    // at y = 52.
    cairo_move_to(cr, cx - r * 0.7, cy + r * 0.7);
    cairo_line_to(cr, cx, h * 0.62);
    cairo_line_to(cr, cx + r * 0.7, cy + r * 0.7);
    cairo_close_path(cr);
    SetColor(cr, Color::Hex(0xE8364F));
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    FillVertical(cr, cy - r, cy + r, Color::Hex(0xFF7A8C), Color::Hex(0xD81E3C));
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_line_width(cr, 3);
    SetColor(cr, Color::Hex(0x7A0A1C));
    cairo_stroke(cr);
    // The face: ears, white muzzle, eyes.
    for (int s : {-1, 1}) {
        // s mirrors the ear about the pin's centre line. The muzzle comes after both ears and
        // covers their inner lower corners, which merges the three shapes into one head.
        cairo_move_to(cr, cx + s * r * 0.2, cy - r * 0.45);
        cairo_line_to(cr, cx + s * r * 0.62, cy - r * 0.78);
        cairo_line_to(cr, cx + s * r * 0.6, cy - r * 0.15);
        cairo_close_path(cr);
        SetColor(cr, Color::Hex(0xFFF3E0));
        cairo_fill(cr);
    }
    cairo_arc(cr, cx, cy + r * 0.05, r * 0.58, 0, 2 * M_PI);
    SetColor(cr, Color::Hex(0xFFF3E0));
    cairo_fill(cr);
    for (int s : {-1, 1}) {
        cairo_arc(cr, cx + s * r * 0.24, cy - r * 0.05, r * 0.1, 0, 2 * M_PI);
        SetColor(cr, Color::Hex(0x2A1A10));
        cairo_fill(cr);
    }
    cairo_arc(cr, cx, cy + r * 0.2, r * 0.08, 0, 2 * M_PI);
    SetColor(cr, Color::Hex(0xFF8FA0));
    cairo_fill(cr);
    Shine(cr, cx - r * 0.45, cy - r * 0.5, r * 0.2, 0.8);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, h * 0.9);
    cairo_scale(cr, r * 0.6, r * 0.15);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.001);  // keeps the frame's full height through trimming
    cairo_fill(cr);
}

// ---- the round buttons of the map --------------------------------------------

void RoundButton(cairo_t* cr, double w, double h, const Color& base, bool pressed)
{
    // The radius leaves 3 px for the dark lower disc, which is shifted down by exactly that much.
    // For a 72 px frame r = 33 and that disc ends at 36 + 3 + 33 = 72, the frame's edge.
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 3;
    // Pressing moves the face and its gloss down by 2 px while the dark disc stays. At 72 px the
    // face's bottom goes from 67 to 69, so the lip below it shrinks from 5 to 3 px and the button
    // seems to sink.
    const double dy = pressed ? 2 : 0;
    cairo_arc(cr, cx, cy + 3, r, 0, 2 * M_PI);
    SetColor(cr, base.Darker(0.5));
    cairo_fill(cr);
    cairo_arc(cr, cx, cy - 1 + dy, r - 1, 0, 2 * M_PI);
    // The pressed face drops the light top tone and darkens towards the bottom, so the press shows
    // in colour as well as in position.
    FillVertical(cr, cy - r, cy + r, pressed ? base : base.Lighter(0.35), pressed ? base.Darker(0.25) : base);
    cairo_arc(cr, cx, cy - 1 + dy, r - 1, 0, 2 * M_PI);
    cairo_set_line_width(cr, 2.5);
    SetColor(cr, Color::Hex(0xFFFFFF, 0.9));
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy - r * 0.45 + dy);
    // The gloss is a unit circle scaled into a flat ellipse. The translation has to come before
    // the scale, or the offset would be scaled too. Points are transformed when they are added, so
    // the shape survives the restore.
    cairo_scale(cr, r * 0.62, r * 0.3);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
}

// Draws in whatever colour the caller has set, with s as the overall size. The two heads are
// filled discs; stems and beam are a single open line, whose ends lie within the heads' outer
// edges so that no gap shows.
void NoteSymbol(cairo_t* cr, double cx, double cy, double s)
{
    cairo_arc(cr, cx - s * 0.3, cy + s * 0.3, s * 0.17, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, cx + s * 0.3, cy + s * 0.2, s * 0.17, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_move_to(cr, cx - s * 0.16, cy + s * 0.3);
    cairo_line_to(cr, cx - s * 0.16, cy - s * 0.35);
    cairo_line_to(cr, cx + s * 0.44, cy - s * 0.45);
    cairo_line_to(cr, cx + s * 0.44, cy + s * 0.2);
    cairo_set_line_width(cr, s * 0.1);
    cairo_stroke(cr);
}

// Like the note, this uses the caller's colour. The body is one closed outline, a small box that
// opens into the cone.
void SpeakerSymbol(cairo_t* cr, double cx, double cy, double s)
{
    cairo_move_to(cr, cx - s * 0.45, cy - s * 0.15);
    cairo_line_to(cr, cx - s * 0.2, cy - s * 0.15);
    cairo_line_to(cr, cx + s * 0.1, cy - s * 0.42);
    cairo_line_to(cr, cx + s * 0.1, cy + s * 0.42);
    cairo_line_to(cr, cx - s * 0.2, cy + s * 0.15);
    cairo_line_to(cr, cx - s * 0.45, cy + s * 0.15);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_line_width(cr, s * 0.08);
    for (int i = 1; i <= 2; ++i) {
        cairo_new_sub_path(cr);
        // Two sound waves share a centre on the cone's edge and open about 46 degrees up and down.
        // Their radii are 0.23 * s and 0.41 * s, so in a 72 px button, where s = 36, they are
        // about 8 and 15 px.
        cairo_arc(cr, cx + s * 0.1, cy, s * 0.18 * i + s * 0.05, -0.8, 0.8);
        cairo_stroke(cr);
    }
}

void Switch(cairo_t* cr, double w, double h, bool music, bool on)
{
    RoundButton(cr, w, h, on ? Color::Hex(0x3BB0F0) : Color::Hex(0x8F95A3), false);
    // RoundButton ends with a translucent white as its source, so the symbol's solid white must be
    // set after it.
    SetColor(cr, Color::Hex(0xFFFFFF));
    if (music) NoteSymbol(cr, w / 2, h / 2 - 1, w * 0.5);
    else SpeakerSymbol(cr, w / 2, h / 2 - 1, w * 0.5);
    if (!on) {
        // Struck through when off.
        cairo_move_to(cr, w * 0.25, h * 0.25);
        cairo_line_to(cr, w * 0.75, h * 0.73);
        cairo_set_line_width(cr, w * 0.1);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        SetColor(cr, Color::Hex(0xE8364F));
        cairo_stroke(cr);
    }
}

void Gear(cairo_t* cr, double w, double h, bool pressed)
{
    RoundButton(cr, w, h, Color::Hex(0xFFA726), pressed);
    // This centre repeats the one RoundButton uses for its face, including the 2 px drop when
    // pressed. If one changes without the other, the gear slides off the middle of its button.
    const double cx = w / 2, cy = h / 2 - 1 + (pressed ? 2 : 0), r = w * 0.27;
    cairo_new_path(cr);
    for (int i = 0; i < 16; ++i) {
        // Sixteen sectors of 22.5 degrees alternate between tooth and notch, which makes eight
        // teeth. Even sectors lie at r, odd ones at 0.78 * r. A sector ends at the angle where the
        // next begins, so the flanks between them are straight radial lines.
        const double a = i * M_PI / 8, rr = (i % 2) ? r * 0.78 : r;
        const double a0 = a - M_PI / 16, a1 = a + M_PI / 16;
        // The first line_to after the new path has no current point, and cairo treats it as a
        // move.
        cairo_line_to(cr, cx + rr * std::cos(a0), cy + rr * std::sin(a0));
        cairo_line_to(cr, cx + rr * std::cos(a1), cy + rr * std::sin(a1));
    }
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    // The hole runs against the direction of the teeth. Under cairo's default winding rule the two
    // cancel inside the small circle, which leaves the orange face visible; a plain arc would fill
    // the gear solid.
    cairo_arc_negative(cr, cx, cy, r * 0.36, 2 * M_PI, 0);
    SetColor(cr, Color::Hex(0xFFFFFF));
    cairo_fill(cr);
}

void HelpButton(cairo_t* cr, double w, double h)
{
    RoundButton(cr, w, h, Color::Hex(0x45C43A), false);
    TextStyle st;
    st.size = h * 0.55;
    st.fillBottom = Color::Hex(0xE6FFD8);
    st.outline = Color::Hex(0x1D6A12);
    // The text is centred 1 px above the middle because that is where the unpressed face of
    // RoundButton has its centre.
    DrawText(cr, static_cast<int>(w), static_cast<int>(h), "?", w / 2, h / 2 - 1, st);
}

void CalendarButton(cairo_t* cr, double w, double h)
{
    // A desk calendar with a gift ribbon: the daily reward.
    const double x = w * 0.1, y = h * 0.16, cw = w * 0.8, ch = h * 0.76;
    // The same card shape 4 px lower gives the calendar its thickness. It ends at about y = 92 in
    // the 96 px frame.
    RoundedRectPath(cr, x, y + 4, cw, ch, 10);
    SetColor(cr, Color::Hex(0x7A2E12));
    cairo_fill(cr);
    RoundedRectPath(cr, x, y, cw, ch, 10);
    SetColor(cr, Color::Hex(0xFFF8EC));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2.5);
    SetColor(cr, Color::Hex(0x7A2E12));
    cairo_stroke(cr);
    RoundedRectPath(cr, x, y, cw, ch * 0.32, 10);
    FillVertical(cr, y, y + ch * 0.32, Color::Hex(0xFF6A5A), Color::Hex(0xD8322A));
    for (int s : {-1, 1}) {
        // The two binding rings begin 8 px above the card and reach 10 px into it, so they seem to
        // clasp its upper edge. That overhang is why the card starts no higher than 0.16 * h.
        RoundedRectPath(cr, w / 2 + s * cw * 0.25 - 4, y - 8, 8, 18, 4);
        SetColor(cr, Color::Hex(0x9BA3B5));
        cairo_fill(cr);
    }
    TextStyle st;
    st.size = ch * 0.44;
    st.fillTop = Color::Hex(0xFF8A3D);
    st.fillBottom = Color::Hex(0xD8322A);
    st.outline = Color::Hex(0x7A1E0A);
    st.outlineWidth = 2;
    st.shadowOffset = 1;
    // The header takes the upper 0.32 of the card, so 0.66, halfway between 0.32 and 1, centres
    // the digit in the white part below it.
    DrawText(cr, static_cast<int>(w), static_cast<int>(h), "7", w / 2, y + ch * 0.66, st);
    // The star hangs over the card's lower right corner. At 92 x 96 its centre is near (77, 80),
    // so a radius of 13 still fits within the frame.
    DrawGlossyStar(cr, x + cw - 6, y + ch - 8, 13, true);
}

// A pill on a darker copy of itself placed 3 px lower. In the 96 px frame the face spans y = 2 to
// 90 and the copy ends at 93, which leaves a narrow shadow below.
void MenuPanel(cairo_t* cr, double w, double h)
{
    RoundedRectPath(cr, 3, 5, w - 6, h - 8, (h - 8) / 2);
    SetColor(cr, Color::Hex(0x5A2E0E, 0.6));
    cairo_fill(cr);
    RoundedRectPath(cr, 3, 2, w - 6, h - 8, (h - 8) / 2);
    FillVertical(cr, 2, h - 6, Color::Hex(0xFFE9B8), Color::Hex(0xF2B661));
    cairo_set_line_width(cr, 3);
    SetColor(cr, Color::Hex(0x9A5B1E));
    cairo_stroke(cr);
}

// Describes the sheet without drawing: each entry holds a frame name, a size and a function that
// paints it. Those functions outlive this call, so loop values such as k, d and t are captured by
// value; a reference would dangle.
SheetDef LevelSheet()
{
    SheetDef s;
    s.plistPath = "map/level.plist";
    s.pngPath = "map/level.png";
    auto add = [&](const std::string& n, int w, int h, DrawFn f) { s.frames.push_back({n, w, h, std::move(f)}); };
    add("level_normal_score.png", kItemW, kItemH, [](cairo_t* cr, double, double) { LevelPad(cr, false); });
    add("level_pass_score.png", kItemW, kItemH, [](cairo_t* cr, double, double) { LevelPad(cr, true); });
    for (int k = 1; k <= 3; ++k) {
        add(FrameName("level_star_background_", k), kItemW, kItemH, [k](cairo_t* cr, double, double) { ItemStar(cr, k, false); });
        add(FrameName("level_star_", k), kItemW, kItemH, [k](cairo_t* cr, double, double) { ItemStar(cr, k, true); });
    }
    add("level_num_bg.png", 52, 24, [](cairo_t* cr, double w, double h) { NumberPlate(cr, w, h, true); });
    add("level_num_bg2.png", 52, 24, [](cairo_t* cr, double w, double h) { NumberPlate(cr, w, h, false); });
    // Digits, then the "x" of an amount ("x35"), named by its character code minus '0'.
    for (int d : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 'x' - '0'}) {
        add(FrameName("level_pass_num_", d), 17, 22, [d](cairo_t* cr, double w, double h) { Digit(cr, w, h, d, true); });
        add(FrameName("level_nopass_num_", d), 17, 22, [d](cairo_t* cr, double w, double h) { Digit(cr, w, h, d, false); });
    }
    add("level_lock_cloud.png", 180, 104, Cloud);
    add("level_lock.png", 56, 64, [](cairo_t* cr, double w, double h) { Padlock(cr, w, h, 0, 0); });
    for (int i = 1; i <= kUnlockEffectFrames; ++i) {
        // The cast prevents integer division. t starts at one frame's share and ends at exactly 1,
        // so the closed lock is not repeated here; level_lock.png already shows it.
        const double t = double(i) / kUnlockEffectFrames;
        // The first half lifts the shackle, the second bursts the lock in sparks.
        add(FrameName("unlock_effect_", i), 56, 64, [t](cairo_t* cr, double w, double h) {
            // At t = 0.25 the shackle is half lifted and burst is 0. At t = 0.75 it is fully up
            // with burst 0.5, and at t = 1 both values are 1.
            const double open = std::min(1.0, t * 2), burst = std::max(0.0, t * 2 - 1);
            // The lock is painted into a group and faded as a whole. Fading each part on its own
            // would let the shackle and outlines show through the body. The opacity is 0.6 at
            // burst 0.5 and 0.2 in the last frame.
            cairo_push_group(cr);
            Padlock(cr, w, h, open, burst);
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, 1 - 0.8 * burst);
        });
    }
    add("level_wiilpass.png", 54, 84, Marker);
    add("menu_bg_down.png", 260, 96, MenuPanel);
    add("btn_music_on.png", 72, 72, [](cairo_t* cr, double w, double h) { Switch(cr, w, h, true, true); });
    add("btn_music_off.png", 72, 72, [](cairo_t* cr, double w, double h) { Switch(cr, w, h, true, false); });
    add("btn_sound_on.png", 72, 72, [](cairo_t* cr, double w, double h) { Switch(cr, w, h, false, true); });
    add("btn_sound_off.png", 72, 72, [](cairo_t* cr, double w, double h) { Switch(cr, w, h, false, false); });
    add("setup.png", 84, 84, [](cairo_t* cr, double w, double h) { Gear(cr, w, h, false); });
    add("setup1.png", 84, 84, [](cairo_t* cr, double w, double h) { Gear(cr, w, h, true); });
    add("btn_help.png", 84, 84, HelpButton);
    add("btn_loginreward.png", 92, 96, CalendarButton);
    return s;
}

// ---- the lives bar and the currencies -------------------------------------------

void Pill(cairo_t* cr, double w, double h, const Color& top, const Color& bottom, const Color& edge)
{
    RoundedRectPath(cr, 2, 3, w - 4, h - 6, (h - 6) / 2);
    SetColor(cr, Color(0, 0, 0, 0.35));
    cairo_fill(cr);
    RoundedRectPath(cr, 2, 2, w - 4, h - 7, (h - 7) / 2);
    FillVertical(cr, 2, h - 5, top, bottom);
    cairo_set_line_width(cr, 2);
    SetColor(cr, edge);
    cairo_stroke(cr);
}

void Coin(cairo_t* cr, double w, double h)
{
    // The margin of 2 px leaves room for the darker disc, which lies 1.5 px lower as the coin's
    // edge. At 40 px r is 18, and the edge ends at 20 + 1.5 + 18 = 39.5.
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 2;
    cairo_arc(cr, cx, cy + 1.5, r, 0, 2 * M_PI);
    SetColor(cr, Color::Hex(0xA86200));
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.35, r * 0.1, cx, cy, r);
    AddStop(g, 0, Color::Hex(0xFFF6B0));
    AddStop(g, 0.6, Color::Hex(0xFFCC2E));
    AddStop(g, 1, Color::Hex(0xE89400));
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_arc(cr, cx, cy, r * 0.72, 0, 2 * M_PI);
    // The ring's width follows the radius, 1.8 px for the 40 px coin and 2.2 for the 48 px one.
    // The floor of 1.5 takes effect only below r = 15, where the ring would become too faint.
    cairo_set_line_width(cr, std::max(1.5, r * 0.1));
    SetColor(cr, Color::Hex(0xC77A00));
    cairo_stroke(cr);
    StarPath(cr, cx, cy, r * 0.48, r * 0.22, 5);
    SetColor(cr, Color::Hex(0xD98600));
    cairo_fill(cr);
    Shine(cr, cx - r * 0.4, cy - r * 0.45, r * 0.22, 0.9);
}

void Diamond(cairo_t* cr, double w, double h)
{
    const double cx = w / 2, top = h * 0.18, mid = h * 0.4, bot = h * 0.9, hw = w * 0.44;
    // The outline runs clockwise from the flat top over the widest line at mid to the point at the
    // bottom. It stays current through the gradient fill, so the stroke traces the same stone.
    cairo_move_to(cr, cx - hw * 0.55, top);
    cairo_line_to(cr, cx + hw * 0.55, top);
    cairo_line_to(cr, cx + hw, mid);
    cairo_line_to(cr, cx, bot);
    cairo_line_to(cr, cx - hw, mid);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, bot);
    AddStop(g, 0, Color::Hex(0xB8F4FF));
    AddStop(g, 0.5, Color::Hex(0x36C6F4));
    AddStop(g, 1, Color::Hex(0x1565C0));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(cr, Color::Hex(0x0D3F7A));
    cairo_stroke(cr);
    // Facets.
    cairo_move_to(cr, cx - hw, mid);
    cairo_line_to(cr, cx + hw, mid);
    cairo_move_to(cr, cx - hw * 0.55, top);
    cairo_line_to(cr, cx - hw * 0.25, mid);
    cairo_line_to(cr, cx, bot);
    cairo_line_to(cr, cx + hw * 0.25, mid);
    cairo_line_to(cr, cx + hw * 0.55, top);
    cairo_set_line_width(cr, 1.2);
    SetColor(cr, Color::Hex(0xFFFFFF, 0.6));
    cairo_stroke(cr);
    StarPath(cr, cx - hw * 0.45, top + 3, w * 0.12, w * 0.03, 4);
    SetColor(cr, Color::Hex(0xFFFFFF));
    cairo_fill(cr);
}

void Heart(cairo_t* cr, double w, double h, bool inner)
{
    if (inner) {
        HeartPath(cr, w / 2, h / 2, std::min(w, h) * 0.92);
        FillVertical(cr, 0, h, Color::Hex(0xFF7A8C), Color::Hex(0xD81E3C));
        HeartPath(cr, w * 0.38, h * 0.36, std::min(w, h) * 0.3);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
        cairo_fill(cr);
        return;
    }
    // The empty heart is a dark shape with a smaller greyish one inside. In its 46 x 42 frame the
    // inner size is 42 * 0.8 = 33.6, slightly larger than the 30.4 of the filled heart (33 *
    // 0.92), so a filled heart centred on it leaves a rim visible.
    HeartPath(cr, w / 2, h / 2, std::min(w, h) * 0.98);
    SetColor(cr, Color::Hex(0x5A0A18));
    cairo_fill(cr);
    HeartPath(cr, w / 2, h / 2, std::min(w, h) * 0.8);
    SetColor(cr, Color::Hex(0x8C6A70));
    cairo_fill(cr);
}

void BuyButton(cairo_t* cr, double w, double h, bool pressed)
{
    RoundButton(cr, w, h, Color::Hex(0x45C43A), pressed);
    const double cx = w / 2, cy = h / 2 - 1 + (pressed ? 2 : 0), a = w * 0.22, t = w * 0.1;
    // The plus is two crossing bars filled in one go. Both run in the same direction, so their
    // overlap is filled once and does not become a hole.
    cairo_rectangle(cr, cx - a, cy - t / 2, 2 * a, t);
    cairo_rectangle(cr, cx - t / 2, cy - a, t, 2 * a);
    SetColor(cr, Color::Hex(0xFFFFFF));
    cairo_fill(cr);
}

SheetDef BaseSheet()
{
    SheetDef s;
    s.plistPath = "game/base.plist";
    s.pngPath = "game/base.png";
    auto add = [&](const std::string& n, int w, int h, DrawFn f) { s.frames.push_back({n, w, h, std::move(f)}); };
    // The pill colours are shared by the four bar backgrounds. Their lambdas copy them with [=]
    // because they run after this function has returned.
    const Color edge = Color::Hex(0xFFE9B0), top = Color::Hex(0x6B3413), bottom = Color::Hex(0x3E1C08);
    add("health_heart_background.png", 46, 42, [](cairo_t* cr, double w, double h) { Heart(cr, w, h, false); });
    add("health_heart.png", 36, 33, [](cairo_t* cr, double w, double h) { Heart(cr, w, h, true); });
    add("health_background.png", 176, 50, [=](cairo_t* cr, double w, double h) { Pill(cr, w, h, top, bottom, edge); });
    add("health_buy_bt1.png", 44, 44, [](cairo_t* cr, double w, double h) { BuyButton(cr, w, h, false); });
    add("health_buy_bt2.png", 44, 44, [](cairo_t* cr, double w, double h) { BuyButton(cr, w, h, true); });
    add("levelLayer_star_background.png", 122, 50, [=](cairo_t* cr, double w, double h) { Pill(cr, w, h, top, bottom, edge); });
    add("levelLayer_star.png", 40, 40, [](cairo_t* cr, double w, double) { DrawGlossyStar(cr, w / 2, w / 2, w * 0.46, true); });
    add("levelLayer_coin_background.png", 168, 50, [=](cairo_t* cr, double w, double h) { Pill(cr, w, h, top, bottom, edge); });
    add("levelLayer_coin.png", 40, 40, Coin);
    add("levelLayer_diamond_background.png", 138, 50, [=](cairo_t* cr, double w, double h) { Pill(cr, w, h, top, bottom, edge); });
    add("levelLayer_diamond.png", 40, 40, Diamond);
    add("game_coin.png", 48, 48, Coin);
    return s;
}

// ---- the tiled map ----------------------------------------------------------------

constexpr int kPictureW = 640, kPictureH = 1400, kPictures = 6;
// With six pictures this gives 120 levels. The header's nextobjectid, 121 + 4, counts those levels
// and the four gates as a literal, so it must be changed by hand together with this value or the
// number of gates.
constexpr int kLevelsPerPicture = 20;

// The road of the world map pictures, x at a height measured from a picture's top.
double RoadX(double yFromTop) { return 320 + 170 * std::sin(2 * M_PI * yFromTop / (kPictureH / 2.0)); }

// Builds the whole map as text: one tileset per picture, the column of tiles, then a point for
// each level and gate. Heights are reckoned from the bottom, where level 1 lies, and converted to
// Tiled's downward y only when a point is placed.
std::string LevelTmx()
{
    // Six one-tile layers would do as well; one layer whose column of six
    // tiles each come from their own picture keeps the map a single sheet in Tiled.
    const int mapH = kPictureH * kPictures;
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<map version=\"1.10\" tiledversion=\"1.10.2\" orientation=\"orthogonal\" renderorder=\"right-down\""
      << " width=\"1\" height=\"" << kPictures << "\" tilewidth=\"" << kPictureW << "\" tileheight=\"" << kPictureH
      << "\" infinite=\"0\" nextlayerid=\"3\" nextobjectid=\"" << (121 + 4) << "\">\n";
    // Each tileset holds a single tile, so its firstgid is also the tile number of that picture in
    // the layer data.
    for (int i = 1; i <= kPictures; ++i)
        x << " <tileset firstgid=\"" << i << "\" name=\"world_map" << i << "\" tilewidth=\"" << kPictureW
          << "\" tileheight=\"" << kPictureH << "\" tilecount=\"1\" columns=\"1\">\n"
          << "  <image source=\"world_map" << i << ".png\" width=\"" << kPictureW << "\" height=\"" << kPictureH
          << "\"/>\n </tileset>\n";
    x << " <layer id=\"1\" name=\"world\" width=\"1\" height=\"" << kPictures << "\">\n  <data encoding=\"csv\">\n";
    // The rows get the numbers 6 down to 1, which puts the first picture at the bottom of the map.
    // The comma is left out after the last row.
    for (int row = 0; row < kPictures; ++row)  // top row first: the candy land
        x << (kPictures - row) << (row + 1 < kPictures ? ",\n" : "\n");
    x << "</data>\n </layer>\n <objectgroup id=\"2\" name=\"object1\">\n";
    // Objects are points: Tiled's y runs down from the map's top.
    // The twenty levels of a picture are spread evenly along the road (not
    // by height, which would stack them where the road runs straight up).
    // Level 100 ends its picture a little higher, where the road has swung
    // back far enough for the cloud beside it to stay on the screen.
    auto spread = [](double from, double to) {
        std::vector<double> ups;
        const double step = 1;
        // length[k] is the distance along the road from the start to the height from + k * step.
        // The leading 0 stands for the start itself, and this pairing is what turns an index back
        // into a height below.
        std::vector<double> length{0};
        for (double up = from + step; up <= to; up += step) {
            // The sideways shift over one step; with the step itself it forms a right triangle
            // whose long side approximates that piece of road. RoadX measures from the top, hence
            // kPictureH - up. The road swings between x = 150 and 490 twice per picture, so steep
            // and slanting stretches differ clearly in length.
            const double dx = RoadX(kPictureH - up) - RoadX(kPictureH - up + step);
            length.push_back(length.back() + std::sqrt(dx * dx + step * step));
        }
        // k is not reset for each level: the wanted distances only grow, so one pass over the
        // table serves all twenty.
        size_t k = 0;
        for (int i = 0; i < kLevelsPerPicture; ++i) {
            // Dividing by one less than the count puts the first level exactly at from and the
            // last at to. It needs at least two levels per picture. The bound on k in the loop
            // below keeps it inside the table even if rounding lifts the last distance a hair
            // above the final entry.
            const double want = length.back() * i / (kLevelsPerPicture - 1);
            while (k + 1 < length.size() && length[k] < want) ++k;
            ups.push_back(from + k * step);
        }
        return ups;
    };
    // Both lists start 80 px above the picture's lower edge; the second spaces its levels a little
    // wider to end 50 px higher.
    const std::vector<double> ups = spread(80, 1290), upsBeforeCloud = spread(80, 1340);
    int id = 1;
    for (int level = 1; level <= kPictures * kLevelsPerPicture; ++level) {
        // Both numbers count from 0: level 20 is picture 0 with i = 19, level 21 is picture 1 with
        // i = 0, and level 100 is picture 4 with i = 19.
        const int picture = (level - 1) / kLevelsPerPicture, i = (level - 1) % kLevelsPerPicture;
        // Picture 4 holds levels 81 to 100, and all of them use the wider spacing, not just the
        // last.
        const double upInPicture = (picture == 4 ? upsBeforeCloud : ups)[i];
        const double px = std::round(RoadX(kPictureH - upInPicture));
        // For level 1 this is 8400 - 80 = 8320, for level 21 it is 8400 - (1400 + 80) = 6920, and
        // for level 100 it is 8400 - (5600 + 1340) = 1460. Rounding makes the coordinates print as
        // whole numbers.
        const double py = std::round(mapH - (picture * kPictureH + upInPicture));
        x << "  <object id=\"" << id++ << "\" name=\"level" << level << "\" x=\"" << px << "\" y=\"" << py
          << "\">\n   <properties>\n    <property name=\"level\" value=\"" << level
          << "\"/>\n   </properties>\n   <point/>\n  </object>\n";
    }
    // The gates sit on the seams of the first five pictures, where the road
    // crosses at x = 320, between levels 20/21, 40/41, 60/61 and 80/81.
    for (int gate = 1; gate <= 4; ++gate) {
        // Two pixels above the seam, so the point falls in the upper picture: gate 1 is at 8400 -
        // 1400 - 2 = 6998 and gate 4 at 2798. The ids go on from the levels, 121 to 124.
        const double py = mapH - gate * kPictureH - 2;
        x << "  <object id=\"" << id++ << "\" name=\"gate" << gate << "\" x=\"320\" y=\"" << py
          << "\">\n   <properties>\n    <property name=\"lock\" value=\"" << gate
          << "\"/>\n   </properties>\n   <point/>\n  </object>\n";
    }
    x << " </objectgroup>\n</map>\n";
    return x.str();
}

}  // namespace

// Appends three jobs and draws nothing yet: each sheet or map is built inside its lambda when the
// job runs. The lambdas capture nothing, so the jobs share no state through them.
void AddLevelMapJobs(std::vector<Job>& jobs)
{
    // The paths listed here repeat plistPath and pngPath of LevelSheet; change them together, or
    // the list no longer matches what the sheet names. The same holds for BaseSheet below.
    jobs.push_back({"map/level.plist", {"map/level.plist", "map/level.png"},
                    [](OutputDir& out) { return WriteSheet(LevelSheet(), out); }});
    jobs.push_back({"game/base.plist", {"game/base.plist", "game/base.png"},
                    [](OutputDir& out) { return WriteSheet(BaseSheet(), out); }});
    // The map is plain text and goes through WriteFile, which does not scramble it as WriteImage
    // does with pictures. Its result, false when the file cannot be written, becomes the job's
    // result.
    jobs.push_back({"map/level.tmx", {"map/level.tmx"},
                    [](OutputDir& out) { return out.WriteFile("map/level.tmx", LevelTmx()); }});
}

}  // namespace assetgen
