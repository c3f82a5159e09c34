// Frames of the dialog sheet for the start dialog, its start items and the
// pre-level notice: the big start button with the socket the flying heart
// lands in, the item slots with their price tag and chosen badge, the plate
// behind the pass condition, the goal strip and the ready and go signs.
#include "tools/assetgen/ArtCommon.h"
#include "tools/assetgen/DialogFrames.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace assetgen {

namespace {

// FillVertical keeps the path; the next shape must not take this one along.
void FillGradient(cairo_t* cr, double y0, double y1, const Color& top, const Color& bottom)
{
    FillVertical(cr, y0, y1, top, bottom);
    cairo_new_path(cr);
}

// A glossy red heart, the same one the lives bar spends.
void GlossyHeart(cairo_t* cr, double cx, double cy, double size)
{
    HeartPath(cr, cx, cy + size * 0.08, size);
    SetColor(cr, Color::Hex(0x7A0F1E));
    cairo_fill(cr);
    HeartPath(cr, cx, cy, size);
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - size * 0.2, cy - size * 0.25, size * 0.05, cx, cy, size * 0.7);
    AddStop(g, 0, Color::Hex(0xFF8A9A));
    AddStop(g, 0.55, Color::Hex(0xF0344E));
    AddStop(g, 1, Color::Hex(0xB01530));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Stroke(cr, Color::Hex(0xFFFFFF), size * 0.06);
    cairo_arc(cr, cx - size * 0.22, cy - size * 0.2, size * 0.09, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
    cairo_fill(cr);
}

// The start button: the word on the left, and on the right the empty heart
// socket that the life flying in from the lives bar drops into. The socket
// sits 65 px right of and 5 px below the centre, where the heart lands.
void StartButton(cairo_t* cr, double w, double h, bool pressed, const std::string& word, const std::string& font)
{
    DrawButtonPlate(cr, 4, 4, w - 8, h - 8, Color::Hex(0x3FC43A), pressed);
    const double dy = pressed ? (h - 8) * 0.06 : 0;
    // The socket: a sunken disc with a dashed heart outline.
    const double sx = w / 2 + 65, sy = h / 2 + 5 + dy;
    cairo_arc(cr, sx, sy - 2, h * 0.3, 0, 2 * M_PI);
    SetColor(cr, Color::Hex(0x1F7A1A, 0.55));
    cairo_fill(cr);
    cairo_arc(cr, sx, sy - 2, h * 0.3, 0, 2 * M_PI);
    Stroke(cr, Color::Hex(0xFFFFFF, 0.7), 2.5);
    HeartPath(cr, sx, sy - 2, h * 0.36);
    cairo_set_dash(cr, std::array<double, 2>{4, 3}.data(), 2, 0);
    Stroke(cr, Color::Hex(0xFFFFFF, 0.9), 2.5);
    cairo_set_dash(cr, nullptr, 0, 0);

    TextStyle st;
    st.font = font;
    st.size = h * 0.42;
    st.fillTop = Color::Hex(0xFFFFFF);
    st.fillBottom = Color::Hex(0xFFF3A8);
    st.outline = Color::Hex(0x1D5E14);
    st.outlineWidth = 4;
    st.shadowOffset = 2;
    double tw = 0, th = 0;
    MeasureText(word, st, tw, th);
    const double room = sx - h * 0.3 - 24;  // from the left edge to the socket
    if (tw > room - 20) st.size *= (room - 20) / tw;
    DrawText(cr, static_cast<int>(w), static_cast<int>(h), word, 12 + room / 2, h / 2 - 4 + dy, st);
}

// A start item's slot: a rounded sky-blue tile with a soft inner glow.
void ItemSlot(cairo_t* cr, double w, double h)
{
    RoundedRectPath(cr, 3, 5, w - 6, h - 6, 22);
    SetColor(cr, Color::Hex(0x2F6FA8));
    cairo_fill(cr);
    RoundedRectPath(cr, 3, 2, w - 6, h - 8, 22);
    FillGradient(cr, 2, h - 6, Color::Hex(0xBFE9FF), Color::Hex(0x6FB8EA));
    RoundedRectPath(cr, 3, 2, w - 6, h - 8, 22);
    Stroke(cr, Color::Hex(0xFFFFFF), 3);
    Glow(cr, w / 2, h / 2 - 2, w * 0.42, Color::Hex(0xFFFFFF, 0.55));
}

// The price tag under an item: a dark pill, with room on the left for the
// coin or diamond icon and the number drawn over it.
void PriceTag(cairo_t* cr, double w, double h)
{
    RoundedRectPath(cr, 2, 2, w - 4, h - 4, (h - 4) / 2);
    FillGradient(cr, 2, h - 2, Color::Hex(0x8A4B1C), Color::Hex(0x5E2F0E));
    RoundedRectPath(cr, 2, 2, w - 4, h - 4, (h - 4) / 2);
    Stroke(cr, Color::Hex(0xFFD58A), 2);
}

// Shown in place of the price tag once an item is chosen: a green badge with
// a white tick.
void ChosenBadge(cairo_t* cr, double w, double h)
{
    RoundedRectPath(cr, 2, 2, w - 4, h - 4, (h - 4) / 2);
    FillGradient(cr, 2, h - 2, Color::Hex(0x6EE05A), Color::Hex(0x2E9A24));
    RoundedRectPath(cr, 2, 2, w - 4, h - 4, (h - 4) / 2);
    Stroke(cr, Color::Hex(0xFFFFFF), 2.5);
    const double cx = w / 2, cy = h / 2, s = h * 0.28;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int pass = 0; pass < 2; ++pass) {
        cairo_move_to(cr, cx - s * 1.1, cy);
        cairo_line_to(cr, cx - s * 0.3, cy + s * 0.75);
        cairo_line_to(cr, cx + s * 1.2, cy - s * 0.8);
        Stroke(cr, pass ? Color::Hex(0xFFFFFF) : Color::Hex(0x1C5E14), pass ? s * 0.42 : s * 0.7);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
}

// A little goal flag with a star on it.
void GoalFlag(cairo_t* cr, double x, double y, double size)
{
    cairo_rectangle(cr, x - size * 0.32, y - size * 0.5, size * 0.07, size);
    SetColor(cr, Color::Hex(0x7A4A1E));
    cairo_fill(cr);
    cairo_move_to(cr, x - size * 0.25, y - size * 0.48);
    cairo_curve_to(cr, x, y - size * 0.56, x + size * 0.15, y - size * 0.36, x + size * 0.42, y - size * 0.42);
    cairo_line_to(cr, x + size * 0.42, y + size * 0.02);
    cairo_curve_to(cr, x + size * 0.15, y + size * 0.08, x, y - size * 0.1, x - size * 0.25, y - size * 0.02);
    cairo_close_path(cr);
    FillGradient(cr, y - size * 0.5, y, Color::Hex(0xFF6A5A), Color::Hex(0xD0302A));
    DrawGlossyStar(cr, x + size * 0.08, y - size * 0.24, size * 0.15, true);
}

// The plate behind the pass condition: a long cream band with the goal flag
// at its left end; the text starts right of the flag.
void ConditionPlate(cairo_t* cr, double w, double h)
{
    RoundedRectPath(cr, 2, 2, w - 4, h - 4, 26);
    SetColor(cr, Color::Hex(0xE0A35A));
    cairo_fill(cr);
    RoundedRectPath(cr, 6, 6, w - 12, h - 12, 22);
    FillGradient(cr, 6, h - 6, Color::Hex(0xFFF8E6), Color::Hex(0xFBE3B8));
    RoundedRectPath(cr, 6, 6, w - 12, h - 12, 22);
    Stroke(cr, Color::Hex(0xB66E2A), 2);
    Glow(cr, 38, h / 2, 30, Color::Hex(0xFFE58A, 0.8));
    GoalFlag(cr, 40, h / 2, 48);
}

// The strip of the pre-level notice, drawn at its size on screen: a cream
// band with gold rims across the whole width (the notice font is blue), the
// goal's text on the left and a big goal flag at the right end.
void NoticeStrip(cairo_t* cr, double w, double h)
{
    cairo_rectangle(cr, 0, 6, w, h - 12);
    FillGradient(cr, 6, h - 6, Color::Hex(0xFFFBEF), Color::Hex(0xFBE0AE));
    for (double y : {6.0, h - 14.0}) {
        cairo_rectangle(cr, 0, y, w, 8);
        FillGradient(cr, y, y + 8, Color::Hex(0xFFE27A), Color::Hex(0xD08A12));
    }
    // A scatter of faint bubbles, as on the board.
    Rng rng(149);
    for (int i = 0; i < 14; ++i) {
        const double x = rng.Range(20, w - 20), y = rng.Range(30, h - 30), r = rng.Range(4, 10);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        SetColor(cr, BubbleColor(1 + i % 8).WithAlpha(0.12));
        cairo_fill(cr);
    }
    Glow(cr, w - 85, h / 2, 70, Color::Hex(0xFFE27A, 0.7));
    GoalFlag(cr, w - 85, h / 2 + 4, 96);
}

// Big cartoon words of the ready-and-go signs.
void SignWord(cairo_t* cr, double w, double h, const std::string& word, const char* font, const Color& top,
              const Color& bottom, const Color& outline)
{
    TextStyle st;
    st.font = font;
    st.size = h * 0.7;
    st.fillTop = top;
    st.fillBottom = bottom;
    st.outline = outline;
    st.outlineWidth = 7;
    st.shadowOffset = 4;
    st.shadowBlur = 3;
    double tw = 0, th = 0;
    MeasureText(word, st, tw, th);
    const double room = w - 30;
    if (tw > room) st.size *= room / tw;
    DrawText(cr, static_cast<int>(w), static_cast<int>(h), word, w / 2, h / 2, st);
}

}  // namespace

void AddPreLevelDialogFrames(SheetDef& sheet)
{
    auto add = [&](const std::string& n, int w, int h, DrawFn f) { sheet.frames.push_back({n, w, h, std::move(f)}); };
    // The start button carries its word, so it has an English twin ("_en"),
    // chosen by the string table's language.
    for (int state = 1; state <= 2; ++state) {
        const bool pressed = state == 2;
        add(FrameName("startGameDialog_start", state), 300, 110, [pressed](cairo_t* cr, double w, double h) {
            StartButton(cr, w, h, pressed, "开始", "WenQuanYi Micro Hei Bold");
        });
        add("startGameDialog_start" + std::to_string(state) + "_en.png", 300, 110,
            [pressed](cairo_t* cr, double w, double h) { StartButton(cr, w, h, pressed, "Play", "DejaVu Sans Bold"); });
    }
    add("startGameDialog_heart.png", 60, 56, [](cairo_t* cr, double w, double h) { GlossyHeart(cr, w / 2, h / 2 - 1, w * 0.92); });
    add("startGameDialog_property_itme.png", 116, 116, ItemSlot);
    add("startGameDialog_property_price.png", 104, 38, PriceTag);
    add("startGameDialog_property_select.png", 104, 40, ChosenBadge);
    add("startDialogConditionBg.png", 540, 112, ConditionPlate);
    add("PreNoticeDialog_background.png", 640, 149, NoticeStrip);
    // The ready and go signs are words too: Chinese, with English twins.
    struct Sign {
        const char* suffix;
        const char* font;
        const char* ready;
        const char* go;
    };
    for (const Sign& sign : {Sign{"", "WenQuanYi Micro Hei Bold", "准备", "开始！"},
                             Sign{"_en", "DejaVu Sans Bold", "READY", "GO!"}}) {
        add(std::string("game_ready") + sign.suffix + ".png", 380, 130, [sign](cairo_t* cr, double w, double h) {
            SignWord(cr, w, h, sign.ready, sign.font, Color::Hex(0xFFFFFF), Color::Hex(0xFFD23A), Color::Hex(0x8A3A00));
        });
        add(std::string("game_go") + sign.suffix + ".png", 260, 150, [sign](cairo_t* cr, double w, double h) {
            SignWord(cr, w, h, sign.go, sign.font, Color::Hex(0xFFFFFF), Color::Hex(0x7BEA4A), Color::Hex(0x17620E));
        });
    }
}

}  // namespace assetgen
