// The start-up look: the full-screen splash "game/start_log.png", and the
// sheet "game/startLayer.plist" with the loading bar, the start button, the
// title, the cat and the twinkling light.
#include "tools/assetgen/ArtCommon.h"
#include "tools/assetgen/AssetJobs.h"
#include "tools/assetgen/OutputDir.h"
#include "tools/assetgen/SpriteSheet.h"

#include <cmath>

namespace assetgen {

namespace {

// StartSheet pairs a font with the words of one language; the same font serves for measuring in
// FitSize and for drawing, so the fitted size holds for the drawn text.
const char* const kCjkFont = "WenQuanYi Micro Hei Bold";
const char* const kLatinFont = "DejaVu Sans Bold";

// Layers go down back to front, each over the last, so the order of the blocks decides what hides
// what.
void Splash(cairo_t* cr, double w, double h)
{
    // Sky, sun rays, a rainbow, rolling hills and bubbles drifting up.
    cairo_rectangle(cr, 0, 0, w, h);
    // The gradient ends at 70% of the height, just above the lowest points of the farthest hill.
    FillVertical(cr, 0, h * 0.7, Color::Hex(0x4FB7FF), Color::Hex(0xCFF0FF));
    // Drops any path left over, so the sky rectangle cannot join the fill of the rays.
    cairo_new_path(cr);
    const double sx = w * 0.5, sy = h * 0.28;
    // Wedges are M_PI / 16 wide and start M_PI / 8 apart, so lit and unlit slices of 11.25 degrees
    // alternate round the circle. A length of 1200 runs past the farthest corner, about 762 pixels
    // from the sun on a 640 x 960 canvas.
    for (int i = 0; i < 16; ++i) {
        const double a0 = i * M_PI / 8, a1 = a0 + M_PI / 16;
        cairo_move_to(cr, sx, sy);
        cairo_line_to(cr, sx + 1200 * std::cos(a0), sy + 1200 * std::sin(a0));
        cairo_line_to(cr, sx + 1200 * std::cos(a1), sy + 1200 * std::sin(a1));
        cairo_close_path(cr);
    }
    // One fill for the whole path keeps the rays equally faint where they meet.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
    cairo_fill(cr);
    // Radii shrink from 430 to 334 by 16, the line width, so the bands touch without overlapping.
    // With y pointing down, M_PI to 2 * M_PI is the upper half. Even the innermost band is wider
    // than half of 640, so the arc's feet fall outside the picture.
    for (int i = 0; i < 7; ++i) {
        cairo_arc(cr, w / 2, h * 0.75, 430 - i * 16, M_PI, 2 * M_PI);
        cairo_set_line_width(cr, 16);
        SetColor(cr, BubbleColor(i + 1).WithAlpha(0.55));
        cairo_stroke(cr);
    }
    // Clouds.
    const double clouds[4][3] = {{110, 140, 1.0}, {520, 210, 0.8}, {420, 90, 0.6}, {80, 420, 0.7}};
    // A row holds x, y and scale. The four puffs sit at -51, -17, 17 and 51 times the scale, with
    // the odd ones raised by 14 and given radius 40 instead of 30.
    for (auto& c : clouds) {
        for (int k = 0; k < 4; ++k) {
            cairo_arc(cr, c[0] + (k - 1.5) * 34 * c[2], c[1] - (k % 2) * 14 * c[2], (30 + (k % 2) * 10) * c[2], 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.92);
            cairo_fill(cr);
        }
    }
    // Hills.
    const uint32_t hill[3] = {0x9BE070, 0x73CC4E, 0x52B33A};
    // Bases at 0.72, 0.80 and 0.88 of the height run from far to near, so a nearer hill covers the
    // foot of the one behind. Adding i to the sine's angle keeps the ridges from lining up.
    for (int i = 0; i < 3; ++i) {
        const double base = h * (0.72 + i * 0.08);
        cairo_move_to(cr, 0, h);
        cairo_line_to(cr, 0, base);
        for (int x = 0; x <= w; x += 10)
            cairo_line_to(cr, x, base - 40 * std::sin(x / w * M_PI * (1.5 + i * 0.7) + i));
        // Reaches the right edge even when w is not a multiple of the step of 10.
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        // The gradient starts at base - 40, the highest point the wave can reach.
        FillVertical(cr, base - 40, h, Color::Hex(hill[i]).Lighter(0.15), Color::Hex(hill[i]).Darker(0.1));
        cairo_new_path(cr);
    }
    // The fixed seed repeats the same bubbles on each run. They share one stream, so adding or
    // reordering a draw changes the bubbles that follow.
    Rng rng(5);
    for (int i = 0; i < 22; ++i) {
        const double bx = rng.Range(20, w - 20), by = rng.Range(20, h * 0.8), r = rng.Range(8, 26);
        GlossyBall(cr, bx, by, r, BubbleColor(1 + rng.Int(8)).WithAlpha(1));
    }
}

// The largest size up to `size` at which `text` fits in `maxWidth`.
double FitSize(const std::string& text, TextStyle st, double size, double maxWidth)
{
    // Works on a copy of the style, so the caller's size stays as it was; font and outline must be
    // set before the call. If nothing fits, the result is the first step at or below 12, which has
    // not been measured: 88 ends at 12, while 46.2 ends at 10.2.
    for (st.size = size; st.size > 12; st.size -= 2) {
        double tw = 0, th = 0;
        MeasureText(text, st, tw, th);
        // The outline sticks out on both sides. For the title, 540 - 100 = 440 pixels less 2 * 7
        // leaves 426 for the letters.
        if (tw + 2 * st.outlineWidth <= maxWidth) break;
    }
    return st.size;
}

// A ribbon plate with the game's name in fat candy letters. The plate sits in
// the upper part of the frame so the cat's ears show under it when the title
// is placed over the cat's head.
void Title(cairo_t* cr, double w, double h, const std::string& name, const char* font)
{
    // In the 230-pixel frame the plate is 168 high and ends at 178, leaving 52 pixels below it for
    // the shadow and the corner bubbles.
    const double top = 10, plateH = h - 62;
    RoundedRectPath(cr, 16, top, w - 32, plateH, 46);
    // Must come before the plate, which covers the middle of the shadow and leaves its edge
    // showing.
    SoftShadow(cr, static_cast<int>(w), static_cast<int>(h), 0, 6, 8, Color(0, 0, 0, 0.3), [&](cairo_t* s) {
        RoundedRectPath(s, 16, top, w - 32, plateH, 46);
        cairo_fill(s);
    });
    RoundedRectPath(cr, 16, top, w - 32, plateH, 46);
    // The border stroke below draws the same outline, so it relies on the path still being there
    // after this fill.
    FillVertical(cr, top, top + plateH, Color::Hex(0xFFE46B), Color::Hex(0xFF9F1C));
    cairo_set_line_width(cr, 6);
    SetColor(cr, Color::Hex(0xA34A00));
    cairo_stroke(cr);
    RoundedRectPath(cr, 34, top + 10, w - 68, plateH * 0.35, 30);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
    TextStyle st;
    st.font = font;
    st.fillTop = Color::Hex(0xFFFFFF);
    st.fillBottom = Color::Hex(0xFFB7E0);
    st.outline = Color::Hex(0xC2185B);
    st.outlineWidth = 7;
    st.shadowOffset = 5;
    st.shadowBlur = 4;
    // Comes after the font and outline settings, because FitSize measures with them.
    st.size = FitSize(name, st, 88, w - 100);
    DrawText(cr, static_cast<int>(w), static_cast<int>(h), name, w / 2, top + plateH / 2 + 4, st);
    // At width 540 the centres are 50, 160, 270, 380 and 490, every second one 8 lower, with
    // colours 1, 3, 5, 7 and 1 again.
    for (int i = 0; i < 5; ++i)
        GlossyBall(cr, 50 + i * (w - 100) / 4, top + 4 + (i % 2) * 8, 13, BubbleColor(1 + i * 2 % 8));
    // A bubble in each lower corner, as if the plate hung from a bubble chain.
    GlossyBall(cr, 40, top + plateH - 6, 16, BubbleColor(4));
    GlossyBall(cr, w - 40, top + plateH - 6, 16, BubbleColor(6));
}

// Takes both axes from w, so the frame must be square. The second star is about half the size and
// turned by 45 degrees, which puts its points between those of the first.
void Light(cairo_t* cr, double w)
{
    const double c = w / 2;
    Glow(cr, c, c, c, Color::Hex(0xFFF8C8, 0.8));
    StarPath(cr, c, c, c * 0.95, c * 0.12, 4);
    SetColor(cr, Color::Hex(0xFFFFFF, 0.95));
    cairo_fill(cr);
    StarPath(cr, c, c, c * 0.5, c * 0.1, 4, M_PI / 4);
    SetColor(cr, Color::Hex(0xFFF1A0, 0.9));
    cairo_fill(cr);
}

// The label size does not depend on pressed, so both states carry equal lettering and the pressed
// one sits 4 pixels lower.
void StartButton(cairo_t* cr, double w, double h, bool pressed, const std::string& label, const char* font)
{
    DrawButtonPlate(cr, 4, 4, w - 8, h - 8, Color::Hex(0x4CC83A), pressed);
    TextStyle st;
    st.font = font;
    st.fillTop = Color::Hex(0xFFFFFF);
    st.fillBottom = Color::Hex(0xFFF3B0);
    st.outline = Color::Hex(0x1F6B12);
    st.outlineWidth = 4;
    st.size = FitSize(label, st, h * 0.42, w - 60);
    DrawText(cr, static_cast<int>(w), static_cast<int>(h), label, w / 2, h * 0.45 + (pressed ? 4 : 0), st);
}

// A corner radius of half the height makes the ends semicircles. Centred in this 440 x 40 trough,
// the 424 x 26 bar leaves 8 pixels at the sides and 7 above and below.
void ProgressBg(cairo_t* cr, double w, double h)
{
    RoundedRectPath(cr, 2, 2, w - 4, h - 4, (h - 4) / 2);
    FillVertical(cr, 2, h - 2, Color::Hex(0x5A2E0E), Color::Hex(0x8A4B1E));
    cairo_set_line_width(cr, 3);
    SetColor(cr, Color::Hex(0xFFE9B0));
    cairo_stroke(cr);
}

void ProgressShow(cairo_t* cr, double w, double h)
{
    RoundedRectPath(cr, 1, 1, w - 2, h - 2, (h - 2) / 2);
    FillVertical(cr, 1, h - 1, Color::Hex(0xB6FF6A), Color::Hex(0x3DAE22));
    // Clears the bar's outline so the white gloss stays within its own strip.
    cairo_new_path(cr);
    RoundedRectPath(cr, 6, 3, w - 12, h * 0.35, h * 0.2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_fill(cr);
}

// Only describes the frames; nothing is drawn until the stored functions are called. They outlive
// this call, so they capture their values by copy.
SheetDef StartSheet()
{
    SheetDef s;
    s.plistPath = "game/startLayer.plist";
    s.pngPath = "game/startLayer.png";
    auto add = [&](const std::string& n, int w, int h, DrawFn f) { s.frames.push_back({n, w, h, std::move(f)}); };
    add("startLayer_progressBg.png", 440, 40, ProgressBg);
    add("startLayer_progressShow.png", 424, 26, ProgressShow);
    // Successive frames turn by 22.5 degrees, and the glow alternates between 0.7 and 0.6 for a
    // flicker.
    for (int i = 1; i <= kProgressThumbFrames; ++i)
        add(FrameName("startLayer_progressTh", i), 48, 48, [i](cairo_t* cr, double w, double) {
            // Moves the origin to the centre and back, so the star spins in place instead of
            // swinging round the corner.
            cairo_translate(cr, w / 2, w / 2);
            cairo_rotate(cr, (i - 1) * M_PI / 8);
            cairo_translate(cr, -w / 2, -w / 2);
            Glow(cr, w / 2, w / 2, w / 2, Color::Hex(0xFFF2A0, 0.6 + 0.1 * (i % 2)));
            DrawGlossyStar(cr, w / 2, w / 2, w * 0.34, true);
        });
    // The start button and the title carry their words, so each comes in the
    // game's two languages; the game picks the player's.
    struct Words {
        const char* suffix;
        const char* font;
        const char* start;
        const char* name;
    };
    const Words words[] = {{"", kCjkFont, "开始游戏", "萌猫泡泡"}, {"_en", kLatinFont, "Play", "Kitty Bubbles"}};
    for (const Words& wd : words) {
        // Number 1 is the released button and 2 the pressed one, as in startLayer_start2_en.png.
        for (int pressed = 0; pressed < 2; ++pressed)
            add(std::string("startLayer_start") + (pressed ? "2" : "1") + wd.suffix + ".png", 300, 110,
                [wd, pressed](cairo_t* cr, double w, double h) { StartButton(cr, w, h, pressed, wd.start, wd.font); });
    }
    add("startLayer_light.png", 72, 72, [](cairo_t* cr, double w, double) { Light(cr, w); });
    add("startLayer_cat.png", 220, 264, [](cairo_t* cr, double w, double h) { DrawCat(cr, w, h, 3, 0, 0); });
    for (const Words& wd : words) {
        // Titles spell out _cn or _en instead of appending the suffix, so the choice is made by
        // whether the suffix has characters.
        const std::string frame = *wd.suffix ? "startLayer_info_en.png" : "startLayer_info_cn.png";
        add(frame, 540, 230, [wd](cairo_t* cr, double w, double h) { Title(cr, w, h, wd.name, wd.font); });
    }
    return s;
}

}  // namespace

// Queues the work without doing it: the sheet is built when its job runs. The paths listed as
// outputs repeat those in StartSheet and in the WriteImage call, so a rename has to touch both
// places.
void AddStartScreenJobs(std::vector<Job>& jobs)
{
    jobs.push_back({"game/startLayer.plist", {"game/startLayer.plist", "game/startLayer.png"},
                    [](OutputDir& out) { return WriteSheet(StartSheet(), out); }});
    jobs.push_back({"game/start_log.png", {"game/start_log.png"},
                    [](OutputDir& out) { return WriteImage("game/start_log.png", 640, 960, Splash, out); }});
}

}  // namespace assetgen
