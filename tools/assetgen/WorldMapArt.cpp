// The world map: six 640 x 1400 landscapes stacked into one long scroll,
// world_map1 at the bottom (meadows) up to world_map6 (candy land). A winding
// road crosses every picture and meets the next one at x = 320, and the ground
// colour of each seam is shared by both pictures, so the stack reads as one.
#include "tools/assetgen/ArtCommon.h"
#include "tools/assetgen/AssetJobs.h"
#include "tools/assetgen/OutputDir.h"
#include "tools/assetgen/SpriteSheet.h"

#include <cmath>

namespace assetgen {

namespace {

// Draws the six map pictures with cairo and queues one job for each. AddWorldMapJobs is the way
// in: its jobs call DrawMap, which paints from back to front: ground strips, darker patches, the
// sea on the beach, the road, and last the decorations. GroundAt and RoadColorAt fade towards the
// neighbouring picture over the same 260 pixels, and RoadX gives the line that the road, its
// stones and the test in NearRoad all follow. The plant and object functions take a foot point (x,
// y) and a scale s, and leave their line width and colour set in the context.
constexpr int kMapW = 640;
constexpr int kMapH = 1400;
constexpr int kBiomes = 6;

struct Biome {
    uint32_t ground, groundDark, road, roadEdge;
};

// The order is the order of the stack. GroundAt and RoadColorAt take index + 1 as the picture
// above, and the cases in DrawMap use the same indices, so moving a row changes the seams and puts
// another biome's decorations on the ground.
const Biome kBiome[kBiomes] = {
    {0x8EDB5A, 0x5FB53A, 0xF3DFA6, 0xC9A96A},  // meadows
    {0x4FAF4A, 0x2F7F35, 0xD9B77E, 0x9C7440},  // forest
    {0xF7DE98, 0xE8C26A, 0xFFF4D6, 0xD8B777},  // beach
    {0xEAF6FF, 0xBBDDF2, 0xC9E4F5, 0x8DB8D8},  // snow
    {0xF2C46B, 0xD99A3F, 0xF9E3B0, 0xC28A45},  // desert
    {0xFFC4E1, 0xF58CC0, 0xFFFFFF, 0xF06CA9},  // candy
};

// The swing of 170 keeps x between 150 and 490; y = 175, a quarter of the 700 pixel period, gives
// 490. Road also calls this a little outside the picture, from y = -10 to 1410.
double RoadX(double y)
{
    // Two full swings per picture: x is 320 at the top and bottom edges.
    return 320 + 170 * std::sin(2 * M_PI * y / (kMapH / 2.0));
}

Color GroundAt(int biome, double y)
{
    // y is measured from the top; the top edge meets the next biome up and the
    // bottom edge the one below, each seam at the 50 % mix.
    const Color own = Color::Hex(kBiome[biome].ground);
    // Halfway into the band, at y = 130, the mix is 0.5 * (1 - 130 / 260) = 0.25 of the neighbour,
    // and at y = 0 it is 0.5. The two bands take 520 of the 1400 pixels, so they cannot overlap
    // and the order of the two tests does not matter.
    const double band = 260;
    if (y < band && biome + 1 < kBiomes)
        return own.Mix(Color::Hex(kBiome[biome + 1].ground), 0.5 * (1 - y / band));
    if (y > kMapH - band && biome > 0)
        return own.Mix(Color::Hex(kBiome[biome - 1].ground), 0.5 * (1 - (kMapH - y) / band));
    // The middle of each picture ends here, and so do the bottom of the first and the top of the
    // last, which have no neighbour to blend with.
    return own;
}

// Only adds to the current path; the caller fills or strokes it. Several ellipses can therefore
// share one fill, as the snowman's eyes do. Both radii must be non-zero, since cairo rejects a
// scale of 0 and puts the context into an error state.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // Without a new sub-path the arc would be joined to the last current point by a straight line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The path survives the restore but the scaling does not, so a later stroke has the same width
    // all round instead of being stretched with the ellipse.
    cairo_restore(cr);
}

// Strokes the current path and clears it, so it has to come after the fill, and a plain fill
// before it must be cairo_fill_preserve or there is nothing left to outline.
void Outline(cairo_t* cr, const Color& c, double w = 2)
{
    cairo_set_line_width(cr, w);
    SetColor(cr, c);
    cairo_stroke(cr);
}

void Shadow(cairo_t* cr, double x, double y, double rx)
{
    Ellipse(cr, x, y, rx, rx * 0.3);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.16);
    cairo_fill(cr);
}

void RoundTree(cairo_t* cr, double x, double y, double s, const Color& leaf)
{
    Shadow(cr, x, y, 26 * s);
    cairo_rectangle(cr, x - 5 * s, y - 28 * s, 10 * s, 28 * s);
    SetColor(cr, Color::Hex(0x8A5A2B));
    cairo_fill_preserve(cr);
    Outline(cr, Color::Hex(0x5A3512), 1.5);
    // Each entry is dx, dy and radius in units of s. The first blob reaches down to -52 + 26 = -26
    // while the trunk goes up to -28, so the crown hides the trunk's upper end. Later blobs cover
    // the outlines of earlier ones.
    const double blobs[4][3] = {{0, -52, 26}, {-18, -38, 18}, {18, -38, 18}, {0, -70, 18}};
    for (auto& b : blobs) {
        Ellipse(cr, x + b[0] * s, y + b[1] * s, b[2] * s, b[2] * s);
        FillVertical(cr, y + (b[1] - b[2]) * s, y + (b[1] + b[2]) * s, leaf.Lighter(0.25), leaf.Darker(0.15));
        Outline(cr, leaf.Darker(0.45), 1.6);
    }
    Ellipse(cr, x - 8 * s, y - 62 * s, 8 * s, 5 * s);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
}

void Pine(cairo_t* cr, double x, double y, double s, const Color& leaf, bool snowy)
{
    Shadow(cr, x, y, 20 * s);
    cairo_rectangle(cr, x - 4 * s, y - 16 * s, 8 * s, 16 * s);
    SetColor(cr, Color::Hex(0x7A4A22));
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
        // The tiers are drawn from the lowest up and overlap. With s = 1 the first runs from -44
        // to -12 and is 26 wide to each side, the second from -64 to -30 with 20, the third from
        // -84 to -48 with 14.
        const double top = y - (44 + i * 20) * s, bottom = y - (12 + i * 18) * s, half = (26 - i * 6) * s;
        cairo_move_to(cr, x, top);
        cairo_line_to(cr, x + half, bottom);
        cairo_line_to(cr, x - half, bottom);
        cairo_close_path(cr);
        FillVertical(cr, top, bottom, leaf.Lighter(0.15), leaf.Darker(0.2));
        Outline(cr, leaf.Darker(0.5), 1.5);
        if (snowy) {
            cairo_move_to(cr, x, top);
            // The same factor 0.45 on width and height makes the snow a smaller copy of the tier
            // with the same tip, so its sides lie exactly along the tier's slopes.
            cairo_line_to(cr, x + half * 0.45, top + (bottom - top) * 0.45);
            cairo_line_to(cr, x - half * 0.45, top + (bottom - top) * 0.45);
            cairo_close_path(cr);
            SetColor(cr, Color::Hex(0xFFFFFF));
            cairo_fill(cr);
        }
    }
}

void Flower(cairo_t* cr, double x, double y, double s, const Color& petal)
{
    for (int i = 0; i < 5; ++i) {
        // Five petals, 72 degrees apart. Their centres lie 5 units out with a radius of 4, so
        // neighbours overlap, and the yellow centre is painted last to cover where they meet.
        const double a = i * 2 * M_PI / 5;
        Ellipse(cr, x + 5 * s * std::cos(a), y + 5 * s * std::sin(a), 4 * s, 4 * s);
        SetColor(cr, petal);
        cairo_fill(cr);
    }
    Ellipse(cr, x, y, 3 * s, 3 * s);
    SetColor(cr, Color::Hex(0xFFE14D));
    cairo_fill(cr);
}

void Bush(cairo_t* cr, double x, double y, double s, const Color& leaf)
{
    Shadow(cr, x, y, 24 * s);
    for (int i = -1; i <= 1; ++i) {
        // The middle ellipse sits 6 units higher than the outer two. Its top is at -16 - 12 = -28,
        // which is where the gradient starts, and all three share that gradient so the shading
        // matches across the bush.
        Ellipse(cr, x + i * 14 * s, y - (10 + (i == 0 ? 6 : 0)) * s, 14 * s, 12 * s);
        FillVertical(cr, y - 28 * s, y, leaf.Lighter(0.2), leaf.Darker(0.15));
        Outline(cr, leaf.Darker(0.45), 1.4);
    }
}

void Mushroom(cairo_t* cr, double x, double y, double s)
{
    Shadow(cr, x, y, 12 * s);
    RoundedRectPath(cr, x - 5 * s, y - 16 * s, 10 * s, 16 * s, 4 * s);
    SetColor(cr, Color::Hex(0xFFF3DC));
    cairo_fill_preserve(cr);
    Outline(cr, Color::Hex(0x9C7A55), 1.2);
    // Angles grow clockwise on screen because y points down, so going from pi to 2 pi passes over
    // the top. Closing the path then gives the cap its flat underside.
    cairo_arc(cr, x, y - 14 * s, 13 * s, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    FillVertical(cr, y - 27 * s, y - 14 * s, Color::Hex(0xFF5A4E), Color::Hex(0xD8302A));
    Outline(cr, Color::Hex(0x7A1410), 1.4);
    for (double dx : {-6.0, 3.0, 8.0}) {
        // Spots farther from the middle sit lower, following the curve of the cap: dx = 3 gives a
        // height of -19.1 and dx = 8 gives -17.6.
        Ellipse(cr, x + dx * s, y - 20 * s + std::fabs(dx) * 0.3 * s, 2.4 * s, 2 * s);
        SetColor(cr, Color::Hex(0xFFFFFF));
        cairo_fill(cr);
    }
}

void Palm(cairo_t* cr, double x, double y, double s)
{
    // The shadow is moved to the right because the trunk leans that way, ending 22 units beside
    // its foot.
    Shadow(cr, x + 10 * s, y, 26 * s);
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x + 4 * s, y - 30 * s, x + 16 * s, y - 60 * s, x + 22 * s, y - 80 * s);
    cairo_set_line_width(cr, 9 * s);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColor(cr, Color::Hex(0xA87440));
    cairo_stroke(cr);
    const double tx = x + 22 * s, ty = y - 80 * s;
    for (int i = 0; i < 6; ++i) {
        // The value -pi / 2 points straight up. The six fronds fan out from it in steps of 0.55
        // radians, from -1.375 to +1.375, and the extra 10 * s on the end point makes each tip
        // droop.
        const double a = -M_PI / 2 + (i - 2.5) * 0.55;
        cairo_move_to(cr, tx, ty);
        cairo_curve_to(cr, tx + 20 * s * std::cos(a - 0.3), ty + 20 * s * std::sin(a - 0.3) - 6 * s,
                       tx + 34 * s * std::cos(a), ty + 34 * s * std::sin(a),
                       tx + 40 * s * std::cos(a + 0.25), ty + 40 * s * std::sin(a + 0.25) + 10 * s);
        cairo_set_line_width(cr, 7 * s);
        SetColor(cr, Color::Hex(0x3FA53A));
        cairo_stroke(cr);
    }
    for (int i = 0; i < 3; ++i) {
        Ellipse(cr, tx - 4 * s + i * 4 * s, ty + 4 * s, 4 * s, 4 * s);
        SetColor(cr, Color::Hex(0x7A4A1E));
        cairo_fill(cr);
    }
}

void Cactus(cairo_t* cr, double x, double y, double s)
{
    Shadow(cr, x, y, 18 * s);
    const Color g = Color::Hex(0x4DB04A);
    RoundedRectPath(cr, x - 8 * s, y - 60 * s, 16 * s, 60 * s, 8 * s);
    FillVertical(cr, y - 60 * s, y, g.Lighter(0.2), g.Darker(0.15));
    Outline(cr, g.Darker(0.5), 1.6);
    RoundedRectPath(cr, x - 24 * s, y - 44 * s, 10 * s, 24 * s, 5 * s);
    RoundedRectPath(cr, x - 24 * s, y - 26 * s, 18 * s, 9 * s, 4.5 * s);
    RoundedRectPath(cr, x + 14 * s, y - 52 * s, 10 * s, 22 * s, 5 * s);
    RoundedRectPath(cr, x + 6 * s, y - 34 * s, 18 * s, 9 * s, 4.5 * s);
    // The arms use the trunk's gradient span, not their own, so that an arm and the trunk have the
    // same shade at the same height. The elbows reach 2 units into the trunk, whose sides are at
    // 8, so no gap shows.
    FillVertical(cr, y - 60 * s, y, g.Lighter(0.2), g.Darker(0.15));
    Outline(cr, g.Darker(0.5), 1.4);
    Flower(cr, x, y - 61 * s, 0.5 * s, Color::Hex(0xFF6FA8));
}

void Snowman(cairo_t* cr, double x, double y, double s)
{
    Shadow(cr, x, y, 18 * s);
    // Each pair is the height of a ball's centre and its radius. The body reaches up to -29 and
    // the head down to -27; the scarf, drawn last from -30 to -25, covers that joint.
    for (auto b : {std::pair<double, double>{-14, 15}, {-38, 11}}) {
        Ellipse(cr, x, y + b.first * s, b.second * s, b.second * s);
        FillVertical(cr, y + (b.first - b.second) * s, y + (b.first + b.second) * s, Color::Hex(0xFFFFFF),
                     Color::Hex(0xCFE3F2));
        Outline(cr, Color::Hex(0x7FA6C4), 1.4);
    }
    Ellipse(cr, x - 4 * s, y - 41 * s, 1.6 * s, 1.6 * s);
    Ellipse(cr, x + 4 * s, y - 41 * s, 1.6 * s, 1.6 * s);
    SetColor(cr, Color::Hex(0x222222));
    cairo_fill(cr);
    cairo_move_to(cr, x, y - 37 * s);
    cairo_line_to(cr, x + 10 * s, y - 35 * s);
    cairo_line_to(cr, x, y - 34 * s);
    SetColor(cr, Color::Hex(0xFF8A1C));
    cairo_fill(cr);
    RoundedRectPath(cr, x - 11 * s, y - 30 * s, 22 * s, 5 * s, 2 * s);
    SetColor(cr, Color::Hex(0xE8322E));
    cairo_fill(cr);
}

void Lollipop(cairo_t* cr, double x, double y, double s, const Color& c)
{
    Shadow(cr, x, y, 14 * s);
    cairo_rectangle(cr, x - 2.5 * s, y - 40 * s, 5 * s, 40 * s);
    SetColor(cr, Color::Hex(0xFFFFFF));
    cairo_fill_preserve(cr);
    Outline(cr, Color::Hex(0xC98BA8), 1);
    Ellipse(cr, x, y - 52 * s, 16 * s, 16 * s);
    SetColor(cr, c);
    cairo_fill_preserve(cr);
    Outline(cr, c.Darker(0.4), 1.6);
    cairo_new_path(cr);
    for (int i = 0; i <= 60; ++i) {
        // The angle runs to 5 pi, two and a half turns, while the radius grows to 14 * s. Adding
        // half of the 3 * s line width gives 15.5 * s, which stays inside the disc of 16 * s.
        const double t = i / 60.0, a = t * 5 * M_PI, r = t * 14 * s;
        const double px = x + r * std::cos(a), py = y - 52 * s + r * std::sin(a);
        if (i == 0) cairo_move_to(cr, px, py); else cairo_line_to(cr, px, py);
    }
    cairo_set_line_width(cr, 3 * s);
    SetColor(cr, Color::Hex(0xFFFFFF, 0.9));
    cairo_stroke(cr);
}

void CandyCane(cairo_t* cr, double x, double y, double s)
{
    Shadow(cr, x, y, 12 * s);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x, y - 48 * s);
    // The arc begins at its left end, (x, y - 48 * s), exactly where the stem stopped, so stem and
    // hook form one unbroken line.
    cairo_arc(cr, x + 9 * s, y - 48 * s, 9 * s, M_PI, 2 * M_PI);
    cairo_set_line_width(cr, 8 * s);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColor(cr, Color::Hex(0xFFFFFF));
    cairo_stroke_preserve(cr);
    const double dash[2] = {6 * s, 6 * s};
    cairo_set_dash(cr, dash, 2, 0);
    SetColor(cr, Color::Hex(0xEE3B5B));
    cairo_stroke(cr);
    // The dash pattern belongs to the context, so if it were left on, the outlines of the
    // decorations drawn after this one would be dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
}

void Rock(cairo_t* cr, double x, double y, double s, const Color& c)
{
    Shadow(cr, x, y, 16 * s);
    Ellipse(cr, x, y - 8 * s, 16 * s, 11 * s);
    FillVertical(cr, y - 19 * s, y, c.Lighter(0.3), c.Darker(0.2));
    Outline(cr, c.Darker(0.5), 1.4);
}

void Water(cairo_t* cr, double x0, double x1, double y0, double y1, uint64_t seed)
{
    // The sea along the beach's left edge, with foam and little waves.
    cairo_new_path(cr);
    // DrawMap passes x0 and both y limits outside the picture, so only the wavy right-hand edge
    // shows. That edge moves between x1 - 14 and x1 + 14, which is 76 to 104 for the beach.
    cairo_move_to(cr, x0, y0);
    for (double y = y0; y <= y1; y += 20)
        cairo_line_to(cr, x1 + 14 * std::sin(y / 60.0), y);
    cairo_line_to(cr, x0, y1);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(x0, 0, x1, 0);
    AddStop(g, 0, Color::Hex(0x1E88D8));
    AddStop(g, 1, Color::Hex(0x5CD6F0));
    cairo_set_source(cr, g);
    cairo_fill(cr);
    // The context holds its own reference to the pattern; this gives up the one from the create
    // call.
    cairo_pattern_destroy(g);
    cairo_new_path(cr);
    for (double y = y0; y <= y1; y += 20) {
        // This must stay the same formula and step as the edge of the fill above, or the foam
        // would drift off the waterline.
        const double x = x1 + 14 * std::sin(y / 60.0);
        if (y == y0) cairo_move_to(cr, x, y); else cairo_line_to(cr, x, y);
    }
    cairo_set_line_width(cr, 7);
    SetColor(cr, Color::Hex(0xFFFFFF, 0.85));
    cairo_stroke(cr);
    // The waves have their own generator, so changing their number does not move the decorations
    // that DrawMap places afterwards.
    Rng rng(seed);
    for (int i = 0; i < 26; ++i) {
        const double wx = rng.Range(x0 + 10, x1 - 30), wy = rng.Range(y0, y1);
        cairo_arc(cr, wx, wy, 8, M_PI * 1.1, M_PI * 1.9);
        cairo_set_line_width(cr, 2.5);
        SetColor(cr, Color::Hex(0xFFFFFF, 0.6));
        cairo_stroke(cr);
    }
}

// A road colour that, like the ground, meets the neighbouring picture's at
// the seams, so the road runs on from one picture into the next.
Color RoadColorAt(int biome, double y, bool edge)
{
    auto own = [edge](int b) { return Color::Hex(edge ? kBiome[b].roadEdge : kBiome[b].road); };
    const double band = 260;
    // Road asks for heights from -5 to 1405. The max holds the mix at 0.5 beyond the edge; without
    // it y = -5 would give slightly more than half of the neighbour.
    if (y < band && biome + 1 < kBiomes)
        return own(biome).Mix(own(biome + 1), 0.5 * (1 - std::max(0.0, y) / band));
    if (y > kMapH - band && biome > 0)
        return own(biome).Mix(own(biome - 1), 0.5 * (1 - std::max(0.0, kMapH - y) / band));
    return own(biome);
}

void Road(cairo_t* cr, int biome)
{
    // Stroked in short pieces, each in the colour of its height.
    auto stroke = [&](double width, bool edge) {
        cairo_set_line_width(cr, width);
        // The pieces start above the picture and end below it, so the road is cut by the picture's
        // edge and no round cap shows there.
        for (int y = -10; y <= kMapH; y += 10) {
            cairo_new_path(cr);
            cairo_move_to(cr, RoadX(y), y);
            cairo_line_to(cr, RoadX(y + 10), y + 10);
            SetColor(cr, RoadColorAt(biome, y + 5, edge));
            cairo_stroke(cr);
        }
    };
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The whole border has to be down before the surface. It is 64 wide against 54, which leaves 5
    // pixels showing on each side; drawn piece by piece together, the next border cap would cover
    // the surface just painted.
    stroke(64, true);
    stroke(54, false);
    // Stepping stones along the middle.
    for (int y = 20; y < kMapH; y += 46) {
        Ellipse(cr, RoadX(y), y, 12, 7);
        SetColor(cr, RoadColorAt(biome, y, true).WithAlpha(0.45));
        cairo_fill(cr);
    }
}

// Looks at nine points of the road's middle line, because on a slanting stretch the closest point
// is not the one level with (x, y). For (400, 0) the road at the same height is 80 away, but at y
// = 40 it is at x = 379.7, only about 45 away, so a clearance of 70 rejects the spot.
bool NearRoad(double x, double y, double clearance)
{
    for (double dy = -40; dy <= 40; dy += 10)
        if (std::hypot(x - RoadX(y + dy), dy) < clearance)
            return true;
    return false;
}

void DrawMap(cairo_t* cr, int biome)
{
    // Ground, row by row, so the seams blend into the neighbours.
    for (int y = 0; y < kMapH; y += 4) {
        cairo_rectangle(cr, 0, y, kMapW, 4);
        SetColor(cr, GroundAt(biome, y + 2));
        cairo_fill(cr);
    }
    // The fixed seed gives a biome the same picture on every run. Patches and decorations draw
    // from this one sequence, so adding or removing a draw in the patch loop rearranges all the
    // decorations.
    Rng rng(1000 + static_cast<uint64_t>(biome));
    // Soft texture patches of a darker tone.
    for (int i = 0; i < 40; ++i) {
        const double x = rng.Range(0, kMapW), y = rng.Range(0, kMapH);
        Ellipse(cr, x, y, rng.Range(30, 80), rng.Range(12, 30));
        SetColor(cr, Color::Hex(kBiome[biome].groundDark, 0.22));
        cairo_fill(cr);
    }
    if (biome == 2)
        Water(cr, -20, 90, -10, kMapH + 10, 77);
    Road(cr, biome);

    // Decorations, sorted by y so nearer ones overlap farther ones.
    struct Deco {
        // The foot point, the scale and a number that the switch below turns into an object; its
        // meaning depends on the biome.
        double x, y, s;
        int kind;
    };
    std::vector<Deco> decos;
    const int count = 70;
    // Rejected spots count as tries too, so the loop stops after 280 even if fewer than 70
    // decorations found room.
    for (int i = 0; i < count * 4 && static_cast<int>(decos.size()) < count; ++i) {
        const double x = rng.Range(20, kMapW - 20), y = rng.Range(70, kMapH - 10);
        // The clearance of 70 is measured from the middle of the road, whose border reaches 32. On
        // the beach the limit of 130 also keeps objects off the water, which ends at 104.
        if (NearRoad(x, y, 70) || (biome == 2 && x < 130))
            continue;
        decos.push_back({x, y, rng.Range(0.7, 1.15), rng.Int(6)});
    }
    std::sort(decos.begin(), decos.end(), [](const Deco& a, const Deco& b) { return a.y < b.y; });
    const Color petals[4] = {Color::Hex(0xFF6F91), Color::Hex(0xFFFFFF), Color::Hex(0xB98CFF), Color::Hex(0xFFB13B)};
    for (const Deco& d : decos) {
        switch (biome) {
        case 0:
            // The remaining kinds draw four flowers at x offsets -14, -5, 4 and 13, every second
            // one 6 lower. The kind shifts the first colour: 4 starts at petals[0], 5 at
            // petals[1].
            if (d.kind < 2) RoundTree(cr, d.x, d.y, d.s, Color::Hex(0x5CC243));
            else if (d.kind < 4) Bush(cr, d.x, d.y, d.s, Color::Hex(0x48B23A));
            else for (int k = 0; k < 4; ++k) Flower(cr, d.x + k * 9 - 14, d.y + (k % 2) * 6, 0.8, petals[(k + d.kind) % 4]);
            break;
        case 1:
            if (d.kind < 3) Pine(cr, d.x, d.y, d.s * 1.1, Color::Hex(0x2E8B3E), false);
            else if (d.kind < 5) RoundTree(cr, d.x, d.y, d.s, Color::Hex(0x3C9A3A));
            else Mushroom(cr, d.x, d.y, d.s);
            break;
        case 2:
            if (d.kind < 2) Palm(cr, d.x, d.y, d.s);
            else if (d.kind < 4) Rock(cr, d.x, d.y, d.s * 0.7, Color::Hex(0xD9C08A));
            else Flower(cr, d.x, d.y, 0.9, Color::Hex(0xFF9A8A));  // shells and starfish colour
            break;
        case 3:
            if (d.kind < 3) Pine(cr, d.x, d.y, d.s, Color::Hex(0x2F7D5A), true);
            else if (d.kind < 4) Snowman(cr, d.x, d.y, d.s);
            else Rock(cr, d.x, d.y, d.s * 0.8, Color::Hex(0xCFE8F8));
            break;
        case 4:
            if (d.kind < 3) Cactus(cr, d.x, d.y, d.s);
            else Rock(cr, d.x, d.y, d.s, Color::Hex(0xC98A4A));
            break;
        default:
            // The colour comes from the position, so it costs no further random draw. A sum of
            // 350.7 is cut to 350, 350 % 8 is 6, and the colour number is 7; the result lies
            // between 1 and 8.
            if (d.kind < 3) Lollipop(cr, d.x, d.y, d.s, BubbleColor(1 + (static_cast<int>(d.x + d.y) % 8)));
            else if (d.kind < 5) CandyCane(cr, d.x, d.y, d.s);
            else Bush(cr, d.x, d.y, d.s, Color::Hex(0xFF9ACB));
            break;
        }
    }
}

}  // namespace

void AddWorldMapJobs(std::vector<Job>& jobs)
{
    for (int i = 0; i < kBiomes; ++i) {
        const std::string path = "map/world_map" + std::to_string(i + 1) + ".png";
        // The path serves as the job's name and as its single declared output. It is captured by
        // value along with i, because the job runs after this loop and its variables are gone.
        jobs.push_back({path, {path}, [path, i](OutputDir& out) {
                            return WriteImage(path, kMapW, kMapH,
                                              [i](cairo_t* cr, double, double) { DrawMap(cr, i); }, out);
                        }});
    }
}

}  // namespace assetgen
