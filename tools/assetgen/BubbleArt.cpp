// game/bubble.plist: every bubble, the overlays drawn on bubbles (they are
// children of bubbles in one sprite batch, so they share its texture), the
// aiming dots and the frames of the bubbles' own animations.
#include "tools/assetgen/ArtCommon.h"
#include "tools/assetgen/AssetJobs.h"
#include "tools/assetgen/OutputDir.h"
#include "tools/assetgen/SpriteSheet.h"

#include <cmath>

namespace assetgen {

namespace {

// Paints bubble art as cairo vector shapes and hands it to the sheet writer as a single job. A
// frame is a name, a cell size and a callback; BubbleSheet collects them, and the callbacks run
// the drawing functions, which keep no state between calls. Still pictures and animations share
// the same functions, with a frame or stage number choosing the moment. Shapes, offsets and fades
// follow from that number and from fixed random seeds, so no frame depends on another having been
// drawn first. Layers are painted bottom to top, so the order of calls inside a function matters.
constexpr double kB = kBubbleSize;

// The radius stops 1.5 units short of the cell edge, which leaves room for the smoothed rim.
// Colour 0 is used for the default bubble, 1 to 8 for the numbered ones.
void PlainBubble(cairo_t* cr, int color)
{
    GlossyBall(cr, kB / 2, kB / 2, kB / 2 - 1.5, BubbleColor(color));
}

// Eight 45-degree wedges in colours 1 to 8, starting at the top. They reach to r + 2, past the
// circle, so the clip alone shapes the edge and no wedge end shows at the rim.
void Rainbow(cairo_t* cr)
{
    const double c = kB / 2, r = kB / 2 - 1.5;
    cairo_save(cr);
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    cairo_clip(cr);
    for (int i = 0; i < 8; ++i) {
        cairo_move_to(cr, c, c);
        cairo_arc(cr, c, c, r + 2, i * M_PI / 4 - M_PI / 2, (i + 1) * M_PI / 4 - M_PI / 2);
        cairo_close_path(cr);
        SetColor(cr, BubbleColor(i + 1));
        cairo_fill(cr);
    }
    // The shading is centred up and to the left, fades from white to almost nothing at 60 percent,
    // then darkens towards the rim. It is painted over the whole surface, so it must stay inside
    // the clip, before the restore.
    cairo_pattern_t* shade = cairo_pattern_create_radial(c - r * 0.3, c - r * 0.3, r * 0.1, c, c, r);
    AddStop(shade, 0, Color(1, 1, 1, 0.55));
    AddStop(shade, 0.6, Color(1, 1, 1, 0.05));
    AddStop(shade, 1, Color(0, 0, 0, 0.35));
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);
    cairo_restore(cr);
    StarPath(cr, c, c + 1, r * 0.38, r * 0.17, 5);
    SetColor(cr, Color(1, 1, 1, 0.9));
    cairo_fill(cr);
    Shine(cr, c, c, r, 1);
    cairo_arc(cr, c, c, r - 0.6, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0.3, 0.2, 0.4, 0.7);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// The outline has eleven corners about 32.7 degrees apart, each pulled in by up to a tenth of the
// radius. The seed is fixed and the same generator later places the speckles, so an extra random
// draw in the outline loop would move those too.
void Stone(cairo_t* cr)
{
    const double c = kB / 2, r = kB / 2 - 2;
    Rng rng(42);
    cairo_new_path(cr);
    for (int i = 0; i < 11; ++i) {
        const double a = i * 2 * M_PI / 11;
        const double rr = r * rng.Range(0.9, 1.0);
        if (i == 0)
            cairo_move_to(cr, c + rr * std::cos(a), c + rr * std::sin(a));
        else
            cairo_line_to(cr, c + rr * std::cos(a), c + rr * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_radial(c - 8, c - 10, 2, c, c, r);
    AddStop(g, 0, Color::Hex(0xC9C2B8));
    AddStop(g, 0.7, Color::Hex(0x8D857A));
    AddStop(g, 1, Color::Hex(0x5E574F));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 2);
    SetColor(cr, Color::Hex(0x3F3A34));
    cairo_stroke(cr);
    // Cracks and speckles.
    cairo_set_line_width(cr, 1.4);
    cairo_set_source_rgba(cr, 0.25, 0.22, 0.2, 0.7);
    cairo_move_to(cr, c - 4, c - 18);
    cairo_line_to(cr, c - 1, c - 8);
    cairo_line_to(cr, c - 7, c + 2);
    cairo_move_to(cr, c - 1, c - 8);
    cairo_line_to(cr, c + 8, c - 4);
    cairo_move_to(cr, c + 10, c + 10);
    cairo_line_to(cr, c + 4, c + 16);
    // All three crack lines go into one stroke. Their colour is translucent, and separate strokes
    // would show a darker spot where the branch leaves the main crack.
    cairo_stroke(cr);
    for (int i = 0; i < 9; ++i) {
        cairo_arc(cr, c + rng.Range(-16, 16), c + rng.Range(-16, 16), rng.Range(0.8, 1.8), 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0.3, 0.27, 0.24, 0.5);
        cairo_fill(cr);
    }
    Shine(cr, c, c, r, 0.45);
}

void Bomb(cairo_t* cr)
{
    // The bomb sits on the neutral bubble: a round black bomb with a fuse
    // running to the upper left, where the spark is placed.
    const double c = kB / 2;
    // The bomb's parts have fixed sizes around the centre and do not scale with kB. Another bubble
    // size would move the bomb but not enlarge it.
    GlossyBall(cr, c + 1, c + 3, 17, Color::Hex(0x3A3F4B));
    RoundedRectPath(cr, c - 13, c - 18, 12, 8, 2);
    SetColor(cr, Color::Hex(0x8A8F9C));
    cairo_fill(cr);
    cairo_move_to(cr, c - 8, c - 17);
    // The fuse ends at (c - 24, c - 18). The spark is a frame of its own, so moving this end point
    // means moving the spark's placement as well.
    cairo_curve_to(cr, c - 12, c - 24, c - 20, c - 20, c - 24, c - 18);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColor(cr, Color::Hex(0xC99A5B));
    cairo_stroke(cr);
}

// All sizes are parts of half the cell. At 22 units c is 11, so the pale star reaches 8.8 and the
// orange one on top 4.95, both inside the glow.
void Spark(cairo_t* cr, double w)
{
    const double c = w / 2;
    Glow(cr, c, c, c, Color::Hex(0xFFD54A, 0.9));
    StarPath(cr, c, c, c * 0.8, c * 0.3, 6);
    SetColor(cr, Color::Hex(0xFFF7C0));
    cairo_fill(cr);
    StarPath(cr, c, c, c * 0.45, c * 0.2, 6, 0.5);
    SetColor(cr, Color::Hex(0xFF7A1A));
    cairo_fill(cr);
}

// The frame counts from 0, and t runs from 1/frames up to 1, so the first picture already shows a
// fireball instead of an empty cell. The frame count must be above zero. In the 110-unit cell the
// radius grows towards 55, the full half width, at the last frame.
void Explosion(cairo_t* cr, double w, int frame, int frames)
{
    // Fireball growing and fading, with flying sparks.
    const double c = w / 2, t = (frame + 1.0) / frames;
    const double r = c * (0.35 + 0.65 * t);
    // The power keeps the fire strong at first and drops it late: fade is about 0.82 at t = 0.5
    // and 0.15 at t = 1.
    const double fade = 1 - 0.85 * std::pow(t, 2.2);  // the last frame still shows embers
    Glow(cr, c, c, r * 1.1, Color::Hex(0xFFB020, 0.9 * fade));
    StarPath(cr, c, c, r, r * 0.62, 10, t);
    cairo_pattern_t* g = cairo_pattern_create_radial(c, c, 0, c, c, r);
    AddStop(g, 0, Color::Hex(0xFFFBE0, fade));
    AddStop(g, 0.5, Color::Hex(0xFFC233, fade));
    AddStop(g, 1, Color::Hex(0xF0501E, 0.8 * fade));
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // The generator restarts from the same seed in every frame, so a spark keeps its direction and
    // its random share of the distance while t alone carries it outwards. A seed that changed with
    // the frame would make the sparks jump about.
    Rng rng(100);
    for (int i = 0; i < 10; ++i) {
        const double a = rng.Range(0, 2 * M_PI), d = c * (0.3 + 0.7 * t) * rng.Range(0.7, 1.0);
        cairo_arc(cr, c + d * std::cos(a), c + d * std::sin(a), 2.2 * (1 - t) + 0.8, 0, 2 * M_PI);
        SetColor(cr, Color::Hex(0xFFE680, fade));
        cairo_fill(cr);
    }
}

// Only builds the closed path; the caller fills and strokes it. Any path already on the context is
// dropped. The points are in units of s around (cx, cy), with the height squeezed to 0.9. Jitter
// moves points sideways only: a jitter of 2 shifts a corner by at most 0.12 * s.
void Bolt(cairo_t* cr, double cx, double cy, double s, double jitter, uint64_t seed)
{
    Rng rng(seed);
    const double pts[7][2] = {{0.15, -1}, {-0.35, -0.05}, {0.05, -0.05}, {-0.2, 1}, {0.4, -0.2}, {0.0, -0.2}, {0.35, -1}};
    cairo_new_path(cr);
    for (int i = 0; i < 7; ++i) {
        const double x = cx + s * (pts[i][0] + jitter * rng.Range(-0.06, 0.06));
        const double y = cy + s * (pts[i][1] * 0.9);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void Thunder(cairo_t* cr, int frame)
{
    // A stormy blue orb with a lightning bolt that flickers frame to frame.
    const double c = kB / 2, r = kB / 2 - 1.5;
    // One brightness per frame. Lowering kThunderFrames below four stops this from compiling,
    // while raising it leaves the added frames at zero, without flicker, until values are given
    // here.
    const double flicker[kThunderFrames] = {0.0, 0.6, 1.0, 0.4};
    const double f = flicker[frame % kThunderFrames];
    GlossyBall(cr, c, c, r, Color::Hex(0x3D4FB8).Mix(Color::Hex(0x6F88FF), f * 0.5));
    Glow(cr, c, c, r * 0.9, Color::Hex(0xBFE6FF, 0.35 + 0.3 * f));
    // Both the seed and the jitter change with the frame, so the bolt gets a new and increasingly
    // ragged outline from picture to picture.
    Bolt(cr, c, c, r * 0.72, 1 + frame, 7 + static_cast<uint64_t>(frame));
    SetColor(cr, Color::Hex(0xFFF36B));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1.6);
    SetColor(cr, Color::Hex(0xC77A00));
    cairo_stroke(cr);
    Shine(cr, c, c, r, 0.7);
}

void ThunderStrike(cairo_t* cr, double w, int frame)
{
    // The strike that burns a bubble: bolts converge, flash, then crackle out.
    const double c = w / 2, t = (frame + 1.0) / kThunderHideFrames;
    // Full strength until the last two frames, which get 0.6 and 0.2. For the final frame the
    // bracket is 2, so alpha is 1 - 0.4 * 2 = 0.2, and the strike never vanishes completely within
    // its own frames.
    const double alpha = frame < kThunderHideFrames - 2 ? 1.0 : 1.0 - 0.4 * (frame - (kThunderHideFrames - 3));
    Glow(cr, c, c, c * (0.5 + 0.5 * t), Color::Hex(0xCFEFFF, 0.8 * alpha));
    for (int i = 0; i < 3; ++i) {
        cairo_save(cr);
        cairo_translate(cr, c, c);
        // 2.1 radians is about a third of a turn, which spreads the three bolts evenly; the 0.7
        // per frame spins the whole group.
        cairo_rotate(cr, i * 2.1 + frame * 0.7);
        // The bolt is centred 0.3c out from the middle. At full growth its half length is 0.45c,
        // so it runs from 0.75c outside to 0.15c past the centre, and the three bolts cross there.
        // The seed frame * 3 + i differs for each bolt in each frame.
        Bolt(cr, 0, -c * 0.3, c * 0.5 * (0.6 + 0.4 * t), 2, 31 + static_cast<uint64_t>(frame * 3 + i));
        SetColor(cr, Color::Hex(0xFFF59A, alpha));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.2);
        SetColor(cr, Color::Hex(0x4BA3FF, alpha));
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

void Venom(cairo_t* cr, int frame)
{
    // Green slime that bubbles and drips over the coloured bubble beneath.
    const double c = kB / 2, r = kB / 2 - 1.5;
    // Runs 0, 1, 0, -1 over four frames and varies how far the active drip stretches.
    const double wob = std::sin(frame * M_PI / 2);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, c - r, c - 2);
    cairo_curve_to(cr, c - r, c - r * 1.2, c + r, c - r * 1.2, c + r, c - 2);
    // Four drips, each r / 2 wide, run from the right edge back to the starting point on the left.
    // The one matching the frame hangs lower: drop is 20, 16, 20 and 12 for frames 0 to 3. These
    // are control point depths, and the curve reaches only about three quarters of the way, so a
    // drop of 20 ends at c + 14.5.
    for (int i = 0; i < 4; ++i) {
        const double x0 = c + r - i * r / 2, x1 = x0 - r / 2;
        const double drop = (i % 2 ? 8 : 14) + (i == frame % 4 ? 6 + 2 * wob : 0);
        cairo_curve_to(cr, x0 - 2, c + drop, x1 + 2, c + drop, x1, c - 2);
    }
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, c - r, 0, c + 18);
    AddStop(g, 0, Color::Hex(0xB8FF5A, 0.92));
    AddStop(g, 1, Color::Hex(0x3FA11E, 0.92));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 1.6);
    SetColor(cr, Color::Hex(0x236B0E));
    cairo_stroke(cr);
    // Little bubbles in the slime.
    const double bx[3] = {c - 12, c + 3, c + 13};
    for (int i = 0; i < 3; ++i) {
        const double br = 2.5 + ((i + frame) % 3);
        cairo_arc(cr, bx[i], c - 12 + ((i + frame) % 2) * 4, br, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    // A skull-ish warning face on the slime.
    cairo_arc(cr, c - 6, c - 10, 2.2, 0, 2 * M_PI);
    // Cairo joins the two arcs with a straight line. It encloses no area, so filling shows just
    // two eyes; stroking this path would make the line visible.
    cairo_arc(cr, c + 6, c - 10, 2.2, 0, 2 * M_PI);
    SetColor(cr, Color::Hex(0x1E4F08));
    cairo_fill(cr);
}

void VenomDrop(cairo_t* cr, double w, double h)
{
    const double c = w / 2;
    cairo_move_to(cr, c, 1);
    // The two curves mirror each other about the middle. In the 12-unit cell the control points
    // lie 5.4 out but the curve bulges only 0.75 * 5.4 = 4.05, which keeps the outline inside the
    // cell.
    cairo_curve_to(cr, c + w * 0.45, h * 0.5, c + w * 0.45, h - 1, c, h - 1);
    cairo_curve_to(cr, c - w * 0.45, h - 1, c - w * 0.45, h * 0.5, c, 1);
    FillVertical(cr, 0, h, Color::Hex(0xC6FF6A), Color::Hex(0x3D9B1B));
    cairo_set_line_width(cr, 1.2);
    SetColor(cr, Color::Hex(0x22600C));
    cairo_stroke(cr);
    cairo_arc(cr, c - w * 0.12, h * 0.62, w * 0.1, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_fill(cr);
}

// The shell is made of six 60-degree wedges, which meet exactly at stage 0.
void Ice(cairo_t* cr, int crack)
{
    // A frosted shell: pale blue, translucent, with facets and frost rim.
    // crack > 0 draws the breaking stages, shards drifting apart.
    const double c = kB / 2, r = kB / 2 - 0.5;
    // Stage 1 pushes the pieces 3 units out and 0.8 down, stage 3 pushes them 9 out and 7.2 down,
    // so the fall speeds up while the drift stays even. The fade is still 0.1 at stage 5 and would
    // be negative from stage 6, which limits the number of stages.
    const double spread = crack * 3.0, fade = 1.0 - 0.18 * crack;
    for (int piece = 0; piece < 6; ++piece) {
        const double a0 = piece * M_PI / 3 - M_PI / 2, a1 = a0 + M_PI / 3;
        const double am = (a0 + a1) / 2;
        cairo_save(cr);
        cairo_translate(cr, spread * std::cos(am), spread * std::sin(am) + crack * crack * 0.8);
        cairo_move_to(cr, c, c);
        cairo_arc(cr, c, c, r, a0, a1);
        cairo_close_path(cr);
        cairo_pattern_t* g = cairo_pattern_create_radial(c - 8, c - 10, 2, c, c, r);
        AddStop(g, 0, Color::Hex(0xF4FCFF, 0.75 * fade));
        AddStop(g, 0.7, Color::Hex(0xA9DDF7, 0.55 * fade));
        AddStop(g, 1, Color::Hex(0x6FB8E6, 0.85 * fade));
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        cairo_set_line_width(cr, crack > 0 ? 1.3 : 0.7);
        SetColor(cr, Color::Hex(0xFFFFFF, 0.8 * fade));
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    cairo_arc(cr, c, c, r - 1, 0, 2 * M_PI);
    cairo_set_line_width(cr, 2);
    SetColor(cr, Color::Hex(0xE8F8FF, 0.9 * fade));
    // The unbroken rim belongs to the whole shell only. For the breaking stages the circle is
    // thrown away, so that it does not join whatever path is built next.
    if (crack == 0)
        cairo_stroke(cr);
    else
        cairo_new_path(cr);
    Shine(cr, c, c, r, 0.9 * fade);
}

void Fog(cairo_t* cr, double w)
{
    // A soft grey cloud puff hiding the bubble's colour.
    const double c = w / 2;
    // Offset x, offset y and radius of each puff, in units of half the cell. The widest reach
    // sideways is 0.35 + 0.4 = 0.75, or 27 of 36 units in the 72-unit cell; the rest is room for
    // the blurred shadow.
    const double blobs[7][3] = {{0, 0, 0.55}, {-0.35, 0.1, 0.4}, {0.35, 0.12, 0.4}, {-0.18, -0.3, 0.35},
                                {0.2, -0.3, 0.36}, {-0.05, 0.32, 0.4}, {0.4, -0.1, 0.3}};
    // The puffs are filled as one path, so overlaps do not darken the shadow. Each circle starts a
    // new sub-path, since cairo would otherwise join them with lines.
    SoftShadow(cr, static_cast<int>(w), static_cast<int>(w), 0, 2, 4, Color(0.2, 0.25, 0.35, 0.35), [&](cairo_t* s) {
        for (auto& b : blobs) {
            cairo_new_sub_path(s);
            cairo_arc(s, c + b[0] * c, c + b[1] * c, b[2] * c, 0, 2 * M_PI);
        }
        cairo_set_source_rgb(s, 0, 0, 0);
        cairo_fill(s);
    });
    for (auto& b : blobs) {
        // The highlight starts about 6.4 units up and left of the puff's centre. The smallest puff
        // has a radius of 10.8 in the 72-unit cell, so the start circle still lies inside it; a
        // much smaller cell would need a smaller shift.
        cairo_pattern_t* g = cairo_pattern_create_radial(c + b[0] * c - 4, c + b[1] * c - 5, 1,
                                                         c + b[0] * c, c + b[1] * c, b[2] * c);
        AddStop(g, 0, Color::Hex(0xFFFFFF, 0.98));
        AddStop(g, 1, Color::Hex(0xC9D3E2, 0.96));
        cairo_arc(cr, c + b[0] * c, c + b[1] * c, b[2] * c, 0, 2 * M_PI);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
}

// The given colour only tints the lower part of the fill and, darkened, the outline; the top is
// always white. The outline grows with the type: 1.8 units at size 15.
void Badge(cairo_t* cr, double w, double h, const std::string& text, const Color& color, double fontSize)
{
    TextStyle st;
    st.size = fontSize;
    st.fillTop = Color::Hex(0xFFFFFF);
    st.fillBottom = color.Lighter(0.6);
    st.outline = color.Darker(0.5);
    st.outlineWidth = fontSize * 0.12;
    st.shadowOffset = 1.5;
    DrawText(cr, static_cast<int>(w), static_cast<int>(h), text, w / 2, h / 2, st);
}

// Type size and outline follow the cell height, so a cell 30 units high gives type of 18.6 and an
// outline of 2.1. The width does not shrink the text, so a number of several digits needs a wider
// cell.
void Digit(cairo_t* cr, double w, double h, int n, const Color& fill, const Color& outline)
{
    TextStyle st;
    st.size = h * 0.62;
    st.fillTop = fill.Lighter(0.5);
    st.fillBottom = fill;
    st.outline = outline;
    st.outlineWidth = h * 0.07;
    st.shadowOffset = 1.5;
    DrawText(cr, static_cast<int>(w), static_cast<int>(h), std::to_string(n), w / 2, h / 2 + 1, st);
}

void Curse(cairo_t* cr)
{
    // A dark purple bubble with a swirling hex and a scowling eye.
    const double c = kB / 2, r = kB / 2 - 1.5;
    GlossyBall(cr, c, c, r, Color::Hex(0x4B1F6E));
    cairo_set_line_width(cr, 2.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColor(cr, Color::Hex(0xC77DFF, 0.85));
    // Three spiral arms start about 120 degrees apart. Each turns by 4.2 radians while its radius
    // grows from 4 to r - 5, drawn as 40 short lines, which is fine enough to look curved.
    for (double k = 0; k < 3; ++k) {
        cairo_new_path(cr);
        for (int i = 0; i <= 40; ++i) {
            const double t = i / 40.0, a = k * 2.094 + t * 4.2, rr = 4 + t * (r - 9);
            const double x = c + rr * std::cos(a), y = c + rr * std::sin(a);
            if (i == 0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
        }
        cairo_stroke(cr);
    }
    // The scale turns a unit circle into an ellipse and is undone before painting. The path keeps
    // its stretched shape, and later drawing is not distorted. The pupil below does the same with
    // a narrow upright shape.
    cairo_save(cr);
    cairo_translate(cr, c, c);
    cairo_scale(cr, 9, 6);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, Color::Hex(0xFFE45C));
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, c, c);
    cairo_scale(cr, 2.4, 5);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, Color::Hex(0x1A0626));
    cairo_fill(cr);
    Shine(cr, c, c, r, 0.6);
}

// The glow, star and ring are all translucent, so whatever lies underneath stays partly visible
// through the burst.
void CurseBurst(cairo_t* cr, double w)
{
    const double c = w / 2;
    Glow(cr, c, c, c, Color::Hex(0xB45CFF, 0.75));
    StarPath(cr, c, c, c * 0.95, c * 0.45, 8);
    SetColor(cr, Color::Hex(0xE3B8FF, 0.6));
    cairo_fill(cr);
    cairo_arc(cr, c, c, c * 0.55, 0, 2 * M_PI);
    cairo_set_line_width(cr, 3);
    SetColor(cr, Color::Hex(0xFFFFFF, 0.7));
    cairo_stroke(cr);
}

// The dome reaches one unit further than the cursed bubble and so covers its rim. Its middle is
// only a tenth opaque, which keeps the bubble's eye readable.
void ShieldBubble(cairo_t* cr)
{
    // A golden-edged protective dome over the cursed bubble.
    const double c = kB / 2, r = kB / 2 - 0.5;
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(c, c, r * 0.5, c, c, r);
    AddStop(g, 0, Color::Hex(0x9FE8FF, 0.1));
    AddStop(g, 0.85, Color::Hex(0x6BD2FF, 0.45));
    AddStop(g, 1, Color::Hex(0xFFFFFF, 0.85));
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_arc(cr, c, c, r - 1.5, 0, 2 * M_PI);
    cairo_set_line_width(cr, 2.2);
    SetColor(cr, Color::Hex(0xFFD54A));
    cairo_stroke(cr);
    // Hexagon pattern hint.
    cairo_set_line_width(cr, 0.9);
    SetColor(cr, Color::Hex(0xFFFFFF, 0.4));
    // Each turn adds one side of a hexagon with corners 10 units out and a spoke from that corner
    // towards the rim. The single stroke after the loop keeps the translucent lines from
    // brightening where they meet.
    for (int i = 0; i < 6; ++i) {
        const double a = i * M_PI / 3;
        cairo_move_to(cr, c + 10 * std::cos(a), c + 10 * std::sin(a));
        cairo_line_to(cr, c + 10 * std::cos(a + M_PI / 3), c + 10 * std::sin(a + M_PI / 3));
        cairo_move_to(cr, c + 10 * std::cos(a), c + 10 * std::sin(a));
        cairo_line_to(cr, c + (r - 2) * std::cos(a), c + (r - 2) * std::sin(a));
    }
    cairo_stroke(cr);
    Shine(cr, c, c, r, 0.8);
}

void Blast(cairo_t* cr)
{
    // The blast bubble: a red-orange core under a steel cage, a timer inside.
    const double c = kB / 2, r = kB / 2 - 1.5;
    GlossyBall(cr, c, c, r, Color::Hex(0xE5482A));
    cairo_arc(cr, c, c, r * 0.62, 0, 2 * M_PI);
    cairo_pattern_t* g = cairo_pattern_create_radial(c, c, 0, c, c, r * 0.62);
    AddStop(g, 0, Color::Hex(0xFFF5C2));
    AddStop(g, 1, Color::Hex(0xFFB13B));
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_set_line_width(cr, 3);
    SetColor(cr, Color::Hex(0x5A2A1A));
    // The eight bars run from 0.68r to 0.92r, between the edge of the bright core at 0.62r and the
    // rim, so the core stays clear for the digit frames.
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        cairo_move_to(cr, c + r * 0.68 * std::cos(a), c + r * 0.68 * std::sin(a));
        cairo_line_to(cr, c + r * 0.92 * std::cos(a), c + r * 0.92 * std::sin(a));
    }
    cairo_stroke(cr);
    Shine(cr, c, c, r, 0.7);
}

void BlastRing(cairo_t* cr)
{
    // The spinning ring shown on every tick: a dashed glowing circle.
    const double c = kB / 2, r = kB / 2 - 2;
    cairo_set_line_width(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // A dash starts every 30 degrees and spans 18; the round caps eat into the 12 left over. Each
    // one is stroked separately because its colour differs, and this uneven colour makes the
    // turning visible.
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        cairo_arc(cr, c, c, r, a, a + M_PI / 10);
        SetColor(cr, Color::Hex(0xFFE066).Mix(Color::Hex(0xFF5A1F), i / 12.0));
        cairo_stroke(cr);
    }
}

void BubbleNo(cairo_t* cr)
{
    // The empty waiting slot: a faint dashed ring.
    const double c = kB / 2, r = kB / 2 - 3;
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
    cairo_fill_preserve(cr);
    const double dash[2] = {5, 4};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_line_width(cr, 2.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
    cairo_stroke(cr);
    // Switches dashing off again, since the pattern would otherwise stay on the context for later
    // strokes.
    cairo_set_dash(cr, nullptr, 0, 0);
}

void SmallStar(cairo_t* cr, double w)
{
    Glow(cr, w / 2, w / 2, w / 2, Color::Hex(0xFFF3A0, 0.7));
    DrawGlossyStar(cr, w / 2, w / 2, w * 0.4, true);
}

// Colours 0 to 8 give a glossy dot. 9 stands for the rainbow, a wheel of the eight bubble colours
// clipped to the dot's circle as in Rainbow, and must be caught before DotColor is asked.
void Dot(cairo_t* cr, double w, int color)
{
    const double c = w / 2, r = w / 2 - 1;
    if (color == 9) {
        cairo_save(cr);
        cairo_arc(cr, c, c, r, 0, 2 * M_PI);
        cairo_clip(cr);
        for (int i = 0; i < 8; ++i) {
            cairo_move_to(cr, c, c);
            cairo_arc(cr, c, c, r + 1, i * M_PI / 4, (i + 1) * M_PI / 4);
            cairo_close_path(cr);
            SetColor(cr, BubbleColor(i + 1));
            cairo_fill(cr);
        }
        cairo_restore(cr);
        Shine(cr, c, c, r, 0.9);
        return;
    }
    GlossyBall(cr, c, c, r, DotColor(color));
}

// The tag reaches from half to nine tenths of the cell both ways, and the rest stays transparent,
// so the frame can lie over a bubble of the same size.
void Deduction(cairo_t* cr, double w, double h)
{
    // A red minus tag in the lower right of the bubble: this one costs points.
    const double cx = w * 0.7, cy = h * 0.7, r = w * 0.2;
    GlossyBall(cr, cx, cy, r, Color::Hex(0xD8232A));
    RoundedRectPath(cr, cx - r * 0.55, cy - r * 0.16, r * 1.1, r * 0.32, r * 0.1);
    SetColor(cr, Color(1, 1, 1));
    cairo_fill(cr);
}

void AnimalFace(cairo_t* cr, double w, double h)
{
    // A small animal peeping over the stone it is caught in: a round orange
    // face with ears, eyes and a nose, so it never reads as a plain stone.
    const double cx = w / 2, cy = h * 0.55, r = w * 0.27;
    // The ears come before the face so that the ball hides their inner corners, which lie about
    // 0.83r from its centre. The side of -1 or 1 mirrors them.
    for (int side : {-1, 1}) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx + side * r * 0.35, cy - r * 0.75);
        cairo_line_to(cr, cx + side * r * 1.05, cy - r * 1.35);
        cairo_line_to(cr, cx + side * r * 0.95, cy - r * 0.35);
        cairo_close_path(cr);
        SetColor(cr, Color::Hex(0xF08A24));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1.5);
        SetColor(cr, Color::Hex(0x6B3A10));
        cairo_stroke(cr);
    }
    GlossyBall(cr, cx, cy, r, Color::Hex(0xF59A32));
    cairo_set_line_width(cr, 1.5);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    SetColor(cr, Color::Hex(0x6B3A10));
    cairo_stroke(cr);
    for (int side : {-1, 1}) {
        cairo_new_path(cr);
        cairo_arc(cr, cx + side * r * 0.38, cy - r * 0.1, r * 0.16, 0, 2 * M_PI);
        SetColor(cr, Color::Hex(0x2A1A0A));
        cairo_fill(cr);
    }
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy + r * 0.3, r * 0.13, 0, 2 * M_PI);
    SetColor(cr, Color::Hex(0xC0392B));
    cairo_fill(cr);
}

// Only describes the frames; the drawing happens when the callbacks run. Frame names are the keys
// the pictures are stored under, so renaming one here also means changing whoever asks for it.
SheetDef BubbleSheet()
{
    SheetDef s;
    s.plistPath = "game/bubble.plist";
    s.pngPath = "game/bubble.png";
    // The helper may hold the sheet by reference because it is used only inside this function. The
    // callbacks outlive the loops below, so they must capture their index by value.
    auto add = [&](const std::string& name, int w, int h, DrawFn f) { s.frames.push_back({name, w, h, std::move(f)}); };
    const int B = kBubbleSize;
    add("bubble_default.png", B, B, [](cairo_t* cr, double, double) { PlainBubble(cr, 0); });
    for (int i = 1; i <= 8; ++i) {
        add(FrameName("bubble_", i), B, B, [i](cairo_t* cr, double, double) { PlainBubble(cr, i); });
        add(FrameName("bubble_symbol_", i), B, B, [i](cairo_t* cr, double w, double h) {
            SymbolPath(cr, i, w / 2, h / 2 + 2, 22);
            // Half of the dark stroke falls inside the symbol and is covered by the white fill,
            // leaving a rim of 1.5 units. It keeps the symbol legible on pale bubbles.
            cairo_set_line_width(cr, 3);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
            cairo_stroke_preserve(cr);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
            cairo_fill(cr);
        });
    }
    for (int i = 0; i <= 9; ++i)
        add(FrameName("line_dot_", i), 14, 14, [i](cairo_t* cr, double w, double) { Dot(cr, w, i); });
    add("bubble_rainbow.png", B, B, [](cairo_t* cr, double, double) { Rainbow(cr); });
    add("bubble_stone.png", B, B, [](cairo_t* cr, double, double) { Stone(cr); });
    add("bubble_animal.png", B, B, [](cairo_t* cr, double w, double h) { AnimalFace(cr, w, h); });
    add("bubble_no.png", B, B, [](cairo_t* cr, double, double) { BubbleNo(cr); });
    add("small_star.png", 24, 24, [](cairo_t* cr, double w, double) { SmallStar(cr, w); });
    add("deduction.png", B, B, [](cairo_t* cr, double w, double h) { Deduction(cr, w, h); });
    add("bubble_ice.png", B, B, [](cairo_t* cr, double, double) { Ice(cr, 0); });
    for (int i = 1; i <= kIceHideFrames; ++i)
        add(FrameName("bubble_ice_hide_", i), B + 16, B + 24, [i](cairo_t* cr, double w, double h) {
            // The cell is 16 wider and 24 higher than a bubble. Shifting the shell up by 4 leaves
            // 8 units above and 16 below, where the shards fall.
            cairo_translate(cr, (w - kB) / 2, (h - kB) / 2 - 4);
            Ice(cr, i);
        });
    add("bubble_densefog.png", 72, 72, [](cairo_t* cr, double w, double) { Fog(cr, w); });
    for (int n = 0; n <= 9; ++n)
        add(FrameName("bubble_time_num_", n), 30, 30, [n](cairo_t* cr, double w, double h) {
            cairo_arc(cr, w / 2, h / 2, w / 2 - 1, 0, 2 * M_PI);
            SetColor(cr, Color::Hex(0x1B2A4A, 0.55));
            cairo_fill(cr);
            Digit(cr, w, h, n, Color::Hex(0xFFFFFF), Color::Hex(0x17335E));
        });
    // The frame number is one less than the factor shown: frame 1 reads "x2" and frame 4 reads
    // "x5". The colour goes from pink at n = 1 to full amber at n = 4.
    for (int n = 1; n <= 4; ++n)
        add(FrameName("bubble_mulitple_", n), 40, 26, [n](cairo_t* cr, double w, double h) {
            RoundedRectPath(cr, 2, 2, w - 4, h - 4, (h - 4) / 2);
            SetColor(cr, Color::Hex(0xFF4F7A).Mix(Color::Hex(0xFFB300), (n - 1) / 3.0));
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 1.5);
            SetColor(cr, Color(1, 1, 1, 0.9));
            cairo_stroke(cr);
            Badge(cr, w, h, "x" + std::to_string(n + 1), Color::Hex(0x9A2B00), 15);
        });
    add("bubble_bomb.png", B, B, [](cairo_t* cr, double, double) { Bomb(cr); });
    add("bubble_bomb_huohua.png", 22, 22, [](cairo_t* cr, double w, double) { Spark(cr, w); });
    // Frame names count from 1 but Explosion counts from 0, hence the i - 1; the thunder and venom
    // loops do the same.
    for (int i = 1; i <= kBombFrames; ++i)
        add(FrameName("boml_bubble_effec", i), 110, 110,
            [i](cairo_t* cr, double w, double) { Explosion(cr, w, i - 1, kBombFrames); });
    // The still picture is the same drawing as the first animation frame, so starting the
    // animation causes no jump. The venom bubble follows the same rule.
    add("bubble_thunder.png", B, B, [](cairo_t* cr, double, double) { Thunder(cr, 0); });
    for (int i = 1; i <= kThunderFrames; ++i)
        add(FrameName("bubble_thunder_", i), B, B, [i](cairo_t* cr, double, double) { Thunder(cr, i - 1); });
    for (int i = 1; i <= kThunderHideFrames; ++i) {
        // These names carry a two-digit number, from 01 on, and are therefore formatted here. The
        // buffer is reused each time round, which works because add takes the name as a string of
        // its own.
        char name[48];
        std::snprintf(name, sizeof name, "bubble_thunder_overlay_%02d.png", i);
        add(name, 80, 80, [i](cairo_t* cr, double w, double) { ThunderStrike(cr, w, i - 1); });
    }
    add("bubble_venom.png", B, B, [](cairo_t* cr, double, double) { Venom(cr, 0); });
    for (int i = 1; i <= kVenomFrames; ++i)
        add(FrameName("bubble_venom_", i), B, B, [i](cairo_t* cr, double, double) { Venom(cr, i - 1); });
    add("venom.png", 12, 18, [](cairo_t* cr, double w, double h) { VenomDrop(cr, w, h); });
    add("bubble_curse.png", B, B, [](cairo_t* cr, double, double) { Curse(cr); });
    add("bubble_curse_burst.png", 64, 64, [](cairo_t* cr, double w, double) { CurseBurst(cr, w); });
    add("bubble_shield.png", B, B, [](cairo_t* cr, double, double) { ShieldBubble(cr); });
    add("bubble_blast.png", B, B, [](cairo_t* cr, double, double) { Blast(cr); });
    add("bubble_blast_meng.png", B, B, [](cairo_t* cr, double, double) { BlastRing(cr); });
    for (int n = 0; n <= 9; ++n)
        add(FrameName("bubble_blast_num_", n), 28, 30, [n](cairo_t* cr, double w, double h) {
            Digit(cr, w, h, n, Color::Hex(0xFF3B1F), Color::Hex(0x4A0E00));
        });
    return s;
}

}  // namespace

void AddBubbleSheetJobs(std::vector<Job>& jobs)
{
    // The output paths repeat those set in BubbleSheet and must be changed together with them. The
    // sheet is built when the job runs, so listing the jobs costs no drawing.
    jobs.push_back({"game/bubble.plist", {"game/bubble.plist", "game/bubble.png"},
                    [](OutputDir& out) { return WriteSheet(BubbleSheet(), out); }});
}

}  // namespace assetgen
