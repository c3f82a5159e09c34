// The desktop icon, "icons/bubbles-<size>.png" at the sizes the hicolor theme
// looks for. Plain PNGs (not scrambled): the desktop reads them, not the game.
// Each size is drawn afresh rather than scaled, so the small ones stay crisp:
// below 64 pixels the cat is left out and the bubbles grow.
#include "tools/assetgen/ArtCommon.h"
#include "tools/assetgen/AssetJobs.h"
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/OutputDir.h"

#include <cmath>

namespace assetgen {

namespace {

const int kIconSizes[] = {32, 48, 64, 128, 256};

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void Icon(cairo_t* cr, double s) {
    // A sky tile with a soft rim, as launchers show app icons.
    const double m = s * 0.04;
    RoundedRect(cr, m, m, s - 2 * m, s - 2 * m, s * 0.2);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, m, 0, s - m);
    AddStop(sky, 0, Color::Hex(0x3FA9FF));
    AddStop(sky, 1, Color::Hex(0xB8ECFF));
    cairo_set_source(cr, sky);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(sky);
    cairo_set_line_width(cr, std::max(1.0, s * 0.025));
    SetColor(cr, Color::Hex(0x1E5FA8));
    cairo_stroke(cr);

    const bool small = s < 64;
    // A hanging cluster of three rows, as the board looks at the top of a level.
    const double r = small ? s * 0.145 : s * 0.105;
    const double top = m + r * 1.25;
    const int rows = small ? 2 : 3;
    for (int row = 0; row < rows; ++row) {
        const int count = small ? (row == 0 ? 3 : 2) : (row % 2 == 0 ? 4 : 3);
        const double rowW = (count - 1) * 2 * r;
        for (int i = 0; i < count; ++i) {
            const double cx = s / 2 - rowW / 2 + i * 2 * r;
            const double cy = top + row * r * 1.75;
            GlossyBall(cr, cx, cy, r * 0.96, BubbleColor(1 + (row * 3 + i * 2) % 8));
        }
    }
    if (small) {
        // The cannon's bubble on its way up.
        GlossyBall(cr, s / 2, s - m - r * 1.3, r * 0.96, BubbleColor(3));
        return;
    }
    // The cat at the bottom, holding the next bubble.
    cairo_save(cr);
    const double catW = s * 0.5, catH = s * 0.42;
    cairo_translate(cr, s * 0.08, s - m - catH - s * 0.02);
    DrawCat(cr, catW, catH, 0, 0, 0.2);
    cairo_restore(cr);
    GlossyBall(cr, s * 0.7, s * 0.74, r * 1.05, BubbleColor(2));
}

}  // namespace

void AddIconJobs(std::vector<Job>& jobs) {
    for (int size : kIconSizes) {
        const std::string path = "icons/bubbles-" + std::to_string(size) + ".png";
        jobs.push_back({path, {path}, [size, path](OutputDir& out) {
                            Canvas canvas(size, size);
                            Icon(canvas.cr(), double(size));
                            return out.WriteFile(path, canvas.EncodePng());
                        }});
    }
}

}  // namespace assetgen
