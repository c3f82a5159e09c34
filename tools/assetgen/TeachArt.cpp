// The lessons' art, "game/teach.plist": the teaching cat, its speech bubble,
// the arrows and hands that show what to do, and the shapes the lessons cut
// out of their darkness where no sprite of the game screen has the right one.
// The sheet is loaded for a lesson and dropped when the lesson ends.
#include "tools/assetgen/ArtCommon.h"
#include "tools/assetgen/AssetJobs.h"
#include "tools/assetgen/OutputDir.h"
#include "tools/assetgen/SpriteSheet.h"

#include <cmath>

namespace assetgen {

namespace {

const Color kInkBrown = Color::Hex(0x7A3F12);
const Color kCream = Color::Hex(0xFFFBEF);
const Color kOrange = Color::Hex(0xFFB23E);

void TeachCat(cairo_t* cr, double, double h)
{
    // The game's cat, cheering with both paws up, in the left 150 pixels; the
    // speech bubble is laid over the free strip on the right.
    DrawCat(cr, 150, h, 3, 0, 0.2);
}

// The speech bubble, cut as a nine-slice panel (caps: left 60, top 110,
// right 30, bottom 30): an orange header band and the tail (pointing left at
// the cat's head) sit in the top caps and the paw prints in the top right
// corner, so only plain cream and plain header stretch. The header is as tall as the lesson's
// text sits below the panel's centre, so the text stands in the middle of
// the cream.
constexpr int kBubbleW = 200, kBubbleH = 170;
constexpr double kTail = 24, kHeader = 58, kRadius = 22;

void BubblePath(cairo_t* cr)
{
    const double x0 = kTail, x1 = kBubbleW - 3, y0 = 3, y1 = kBubbleH - 3, r = kRadius;
    cairo_new_path(cr);
    cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 1.5 * M_PI);
    cairo_arc(cr, x1 - r, y0 + r, r, 1.5 * M_PI, 2 * M_PI);
    cairo_arc(cr, x1 - r, y1 - r, r, 0, 0.5 * M_PI);
    cairo_arc(cr, x0 + r, y1 - r, r, 0.5 * M_PI, M_PI);
    // The tail, on the left edge below the header.
    cairo_line_to(cr, x0, 108);
    cairo_curve_to(cr, x0 - 8, 100, 6, 92, 2, 84);
    cairo_curve_to(cr, 12, 84, x0 - 4, 80, x0, 74);
    cairo_close_path(cr);
}

void SpeechBubble(cairo_t* cr, double, double)
{
    BubblePath(cr);
    SetColor(cr, kCream);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 0, kBubbleW, kHeader);
    FillVertical(cr, 0, kHeader, kOrange.Lighter(0.3), kOrange);
    cairo_new_path(cr);
    // A row of little paw prints on the header.
    for (int i = 0; i < 1; ++i) {
        const double cx = kBubbleW - 16, cy = kHeader / 2 + 2;
        cairo_arc(cr, cx, cy + 3, 6, 0, 2 * M_PI);
        for (int t = -1; t <= 1; ++t) {
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + t * 6, cy - 6 - (t == 0 ? 2 : 0), 2.6, 0, 2 * M_PI);
        }
        SetColor(cr, Color::Hex(0xFFFFFF, 0.75));
        cairo_fill(cr);
    }
    cairo_move_to(cr, 0, kHeader);
    cairo_line_to(cr, kBubbleW, kHeader);
    Stroke(cr, kOrange.Darker(0.35), 2);
    cairo_restore(cr);
    BubblePath(cr);
    Stroke(cr, kInkBrown, 4);
}

// A fat arrow pointing down at a prop's button (its tip on the bottom edge).
void Arrow(cairo_t* cr, double w, double h)
{
    cairo_new_path(cr);
    cairo_move_to(cr, w * 0.32, 3);
    cairo_line_to(cr, w * 0.68, 3);
    cairo_line_to(cr, w * 0.68, h * 0.5);
    cairo_line_to(cr, w - 3, h * 0.5);
    cairo_line_to(cr, w / 2, h - 3);
    cairo_line_to(cr, 3, h * 0.5);
    cairo_line_to(cr, w * 0.32, h * 0.5);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    FillVertical(cr, 3, h - 3, Color::Hex(0xFFF27A), Color::Hex(0xFF9A1E));
    Stroke(cr, Color::Hex(0x8A3A00), 3.5);
    cairo_move_to(cr, w * 0.42, 10);
    cairo_line_to(cr, w * 0.42, h * 0.48);
    Stroke(cr, Color::Hex(0xFFFFFF, 0.6), 4);
}

// A pointing hand with a curved arrow towards the side the finger drags to
// (dir -1 left, +1 right).
void DragHand(cairo_t* cr, double w, double h, int dir)
{
    cairo_save(cr);
    if (dir < 0) {
        cairo_translate(cr, w, 0);
        cairo_scale(cr, -1, 1);
    }
    // The arrow: an arc over the hand ending in a head on the right.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_path(cr);
    cairo_arc(cr, w * 0.42, h * 0.62, w * 0.36, 1.2 * M_PI, 1.86 * M_PI);
    Stroke(cr, Color::Hex(0x8A3A00), 13);
    cairo_arc(cr, w * 0.42, h * 0.62, w * 0.36, 1.2 * M_PI, 1.86 * M_PI);
    Stroke(cr, Color::Hex(0xFFE45A), 8);
    const double a = 1.9 * M_PI, tx = w * 0.42 + w * 0.36 * std::cos(a), ty = h * 0.62 + w * 0.36 * std::sin(a);
    cairo_move_to(cr, tx + 14, ty + 2);
    cairo_line_to(cr, tx - 10, ty - 14);
    cairo_line_to(cr, tx - 6, ty + 14);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    FillVertical(cr, ty - 14, ty + 14, Color::Hex(0xFFF27A), Color::Hex(0xFF9A1E));
    Stroke(cr, Color::Hex(0x8A3A00), 3);
    // The hand: a raised index finger over a rounded fist.
    const double hx = w * 0.42, hy = h * 0.62;
    RoundedRectPath(cr, hx - 8, hy - 22, 16, 34, 8);
    FillVertical(cr, hy - 22, hy + 12, Color::Hex(0xFFFFFF), Color::Hex(0xFFE2C8));
    Stroke(cr, Color::Hex(0x6B3A1E), 3);
    RoundedRectPath(cr, hx - 16, hy + 2, 34, 30, 12);
    FillVertical(cr, hy + 2, hy + 32, Color::Hex(0xFFFFFF), Color::Hex(0xFFD9BA));
    Stroke(cr, Color::Hex(0x6B3A1E), 3);
    cairo_restore(cr);
}

// The cannon as the first lesson draws it over the real one: a bright barrel
// turning about the image centre (where the loaded bubble sits), so the tube
// fills the upper half, as the game's barrel does.
void TeachCannon(cairo_t* cr, double w, double h)
{
    Glow(cr, w / 2, h / 2, w / 2, Color::Hex(0xFFF6B0, 0.7));
    const double foot = h / 2 + 8;
    RoundedRectPath(cr, w * 0.22, 8, w * 0.56, foot - 8, w * 0.2);
    FillVertical(cr, 8, foot, Color::Hex(0xFFF0A0), Color::Hex(0xFFB02E));
    Stroke(cr, Color::Hex(0x8A4A00), 3);
    RoundedRectPath(cr, w * 0.12, 3, w * 0.76, 14, 5);
    FillVertical(cr, 3, 17, Color::Hex(0xFFFFFF), Color::Hex(0xFFD65A));
    Stroke(cr, Color::Hex(0x8A4A00), 2);
    cairo_arc(cr, w / 2, h / 2, w * 0.34, 0, 2 * M_PI);
    SetColor(cr, Color::Hex(0xFFFFFF, 0.55));
    cairo_fill_preserve(cr);
    Stroke(cr, Color::Hex(0x8A4A00), 2.5);
}

void LineDot(cairo_t* cr, double w, double)
{
    Glow(cr, w / 2, w / 2, w / 2, Color::Hex(0xFFF6B0, 0.8));
    cairo_arc(cr, w / 2, w / 2, w * 0.28, 0, 2 * M_PI);
    SetColor(cr, Color::Hex(0xFFFFFF));
    cairo_fill(cr);
}

// The shape cut out over each outer basket: the basket with its cover, a
// little larger, with a soft edge so the bright window does not look cut
// with scissors.
void ContainerWindow(cairo_t* cr, double w, double h)
{
    for (int i = 4; i >= 0; --i) {
        RoundedRectPath(cr, 6 - i, 6 - i, w - 12 + 2 * i, h - 12 + 2 * i, 16 + i);
        SetColor(cr, Color(1, 1, 1, i == 0 ? 1.0 : 0.2));
        cairo_fill(cr);
    }
}

SheetDef TeachSheet()
{
    SheetDef s;
    s.plistPath = "game/teach.plist";
    s.pngPath = "game/teach.png";
    auto add = [&](const std::string& n, int w, int h, DrawFn f) { s.frames.push_back({n, w, h, std::move(f)}); };
    add("cat_teach.png", 170, 200, TeachCat);
    add("teach_info_background.png", kBubbleW, kBubbleH, SpeechBubble);
    add("teach_arrow.png", 60, 78, Arrow);
    add("teach_1_left.png", 120, 110, [](cairo_t* cr, double w, double h) { DragHand(cr, w, h, -1); });
    add("teach_1_right.png", 120, 110, [](cairo_t* cr, double w, double h) { DragHand(cr, w, h, 1); });
    add("teach_cannon.png", 60, 170, TeachCannon);
    add("teach_line_dot.png", 18, 18, LineDot);
    add("teach_container_cover.png", 136, 64, ContainerWindow);
    return s;
}

}  // namespace

void AddTeachSheetJobs(std::vector<Job>& jobs)
{
    jobs.push_back({"game/teach.plist", {"game/teach.plist", "game/teach.png"},
                    [](OutputDir& out) { return WriteSheet(TeachSheet(), out); }});
}

}  // namespace assetgen
