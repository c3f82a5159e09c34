// The sheet "game/dialog.plist" that every dialog panel is built from: the
// stretchable panel, the ribbon behind a dialog's title and the smiling suns
// that sit on the panel's upper corners.
#include "tools/assetgen/ArtCommon.h"
#include "tools/assetgen/AssetJobs.h"
#include "tools/assetgen/DialogFrames.h"
#include "tools/assetgen/OutputDir.h"
#include "tools/assetgen/SpriteSheet.h"

#include <array>
#include <cmath>

namespace assetgen {

namespace {

// Drawn for nine-slice use: the outer third on each side holds the rounded
// frame, and nothing varies along the edges, so they stretch cleanly.
void PanelBackground(cairo_t* cr, double w, double h)
{
    // The frame must stay within the outer third, 50 of 150 pixels. Its corners end at 43, 43, 44
    // and 46 from the edge (inset plus radius, such as 24 + 22), so the middle stretches without
    // touching a curve.
    const double r = 42;
    RoundedRectPath(cr, 1, 1, w - 2, h - 2, r);
    SetColor(cr, Color::Hex(0x9A5420));
    cairo_fill(cr);
    RoundedRectPath(cr, 6, 6, w - 12, h - 12, r - 5);
    SetColor(cr, Color::Hex(0xF2A54A));
    cairo_fill(cr);
    RoundedRectPath(cr, 16, 16, w - 32, h - 32, r - 14);
    SetColor(cr, Color::Hex(0xFFF4DC));
    cairo_fill_preserve(cr);
    Stroke(cr, Color::Hex(0xC9782E), 2.5);
    // A seam just inside the frame: solid, so it stretches without gaps.
    RoundedRectPath(cr, 24, 24, w - 48, h - 48, r - 20);
    Stroke(cr, Color::Hex(0xF0C488), 2);
}

void TitleRibbon(cairo_t* cr, double w, double h)
{
    // A ribbon banner: two folded tails behind a wide band.
    const double band = h * 0.72, top = (h - band) / 2;
    for (int side : {-1, 1}) {
        // side is -1 on the left and 1 on the right. At w = 440 the tails run from 4 to 60 and
        // from 436 to 380; subtracting side * 18 below puts the notches inwards, at 22 and 418.
        const double x0 = side < 0 ? 4 : w - 4, x1 = side < 0 ? 60 : w - 60;
        cairo_move_to(cr, x0, top + 10);
        cairo_line_to(cr, x1, top + 10);
        cairo_line_to(cr, x1, top + band + 10);
        cairo_line_to(cr, x0, top + band + 10);
        cairo_line_to(cr, x0 - side * 18, top + band / 2 + 10);
        cairo_close_path(cr);
        FillVertical(cr, top + 10, top + band + 10, Color::Hex(0xD8453A), Color::Hex(0x9A2A22));
        cairo_move_to(cr, x0, top + 10);
        cairo_line_to(cr, x1, top + 10);
        cairo_line_to(cr, x1, top + band + 10);
        cairo_line_to(cr, x0, top + band + 10);
        cairo_line_to(cr, x0 - side * 18, top + band / 2 + 10);
        cairo_close_path(cr);
        Stroke(cr, Color::Hex(0x6A1610), 2.5);
    }
    // Painted after the tails so that it hides their inner ends: the band starts at 40 while the
    // left tail reaches 60.
    RoundedRectPath(cr, 40, top, w - 80, band, 14);
    FillVertical(cr, top, top + band, Color::Hex(0xFF7A5C), Color::Hex(0xD8453A));
    // FillVertical keeps its path, so it is cleared here before the same outline is added for the
    // stroke.
    cairo_new_path(cr);
    RoundedRectPath(cr, 40, top, w - 80, band, 14);
    Stroke(cr, Color::Hex(0x6A1610), 3);
    RoundedRectPath(cr, 52, top + 5, w - 104, band * 0.32, 8);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
    cairo_set_dash(cr, std::array<double, 2>{7, 5}.data(), 2, 0);
    RoundedRectPath(cr, 48, top + 7, w - 96, band - 14, 10);
    Stroke(cr, Color::Hex(0xFFD0C0, 0.8), 1.5);
    // The dash pattern stays in the context until changed, so it is switched off for whatever is
    // drawn next.
    cairo_set_dash(cr, nullptr, 0, 0);
}

void SmilingSun(cairo_t* cr, double w, double h)
{
    const double cx = w / 2, cy = h / 2, core = w * 0.3;
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6, da = M_PI / 14;
        // A ray's base lies at 0.9 of core, hidden under the ball drawn later, and its tip 2
        // pixels inside the frame: 27 and 48 from the centre at w = 100.
        cairo_move_to(cr, cx + core * 0.9 * std::cos(a - da), cy + core * 0.9 * std::sin(a - da));
        cairo_line_to(cr, cx + (w / 2 - 2) * std::cos(a), cy + (w / 2 - 2) * std::sin(a));
        cairo_line_to(cr, cx + core * 0.9 * std::cos(a + da), cy + core * 0.9 * std::sin(a + da));
        cairo_close_path(cr);
    }
    FillVertical(cr, 0, h, Color::Hex(0xFFE45C), Color::Hex(0xFF9A1E));
    Glow(cr, cx, cy, w / 2, Color::Hex(0xFFF2A0, 0.35));
    GlossyBall(cr, cx, cy, core, Color::Hex(0xFFC21E));
    // A happy face.
    for (int side : {-1, 1}) {
        cairo_arc(cr, cx + side * core * 0.38, cy - core * 0.12, core * 0.11, 0, 2 * M_PI);
        SetColor(cr, Color::Hex(0x6A3A00));
        cairo_fill(cr);
        cairo_arc(cr, cx + side * core * 0.62, cy + core * 0.22, core * 0.14, 0, 2 * M_PI);
        SetColor(cr, Color::Hex(0xFF6F6F, 0.55));
        cairo_fill(cr);
    }
    // With y growing downwards, 36 to 144 degrees is the lower part of the circle, which makes a
    // smile.
    cairo_arc(cr, cx, cy + core * 0.1, core * 0.42, M_PI * 0.2, M_PI * 0.8);
    Stroke(cr, Color::Hex(0x6A3A00), core * 0.09);
}

SheetDef DialogSheet()
{
    SheetDef s;
    s.plistPath = "game/dialog.plist";
    s.pngPath = "game/dialog.png";
    auto add = [&](const std::string& n, int w, int h, DrawFn f) { s.frames.push_back({n, w, h, std::move(f)}); };
    add("dialogBackground.png", 150, 150, PanelBackground);
    add("dialog_title_bg.png", 440, 100, TitleRibbon);
    add("dialog_left_sun.png", 100, 100, SmilingSun);
    AddInfoDialogFrames(s);
    AddPreLevelDialogFrames(s);
    AddInLevelDialogFrames(s);
    // Appends to the same frame list, so the buy dialog's art lands in this sheet after the frames
    // above.
    AddBuyDialogFrames(s);
    return s;
}

}  // namespace

void AddDialogSheetJobs(std::vector<Job>& jobs)
{
    // The sheet is built inside the lambda, when the job runs, and not while jobs are collected.
    // Both paths are repeated in DialogSheet, so a change has to be made in both places.
    jobs.push_back({"game/dialog.plist", {"game/dialog.plist", "game/dialog.png"},
                    [](OutputDir& out) { return WriteSheet(DialogSheet(), out); }});
}

}  // namespace assetgen
