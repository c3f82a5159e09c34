// Frames of the dialog sheet for the buttons and panels every dialog shares
// (close, OK, the inner panel), and the help pages' title and page arrows.
#include "tools/assetgen/ArtCommon.h"
#include "tools/assetgen/DialogFrames.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {


void CloseButton(cairo_t* cr, double w, double h, bool pressed)
{
    double cx, cy, r;
    RoundButton(cr, w, h, Color::Hex(0xE8473B), pressed, cx, cy, r);
    const double a = r * 0.42;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int pass = 0; pass < 2; ++pass) {
        cairo_move_to(cr, cx - a, cy - a);
        cairo_line_to(cr, cx + a, cy + a);
        cairo_move_to(cr, cx + a, cy - a);
        cairo_line_to(cr, cx - a, cy + a);
        if (pass == 0)
            Stroke(cr, Color::Hex(0x7A140C), r * 0.36);
        else
            Stroke(cr, Color::Hex(0xFFFFFF), r * 0.22);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// The inner panel that holds a dialog's texts, drawn for nine-slice use: the
// rounded corners fit inside the outer thirds and the edges are uniform.
void ContextBackground(cairo_t* cr, double w, double h)
{
    const double r = 30;
    RoundedRectPath(cr, 2, 2, w - 4, h - 4, r);
    SetColor(cr, Color::Hex(0xD9A56A));
    cairo_fill(cr);
    RoundedRectPath(cr, 5, 6, w - 10, h - 11, r - 3);
    SetColor(cr, Color::Hex(0xFBE7C4));
    cairo_fill(cr);
    // An inset shade along the top edge, the same all along so it stretches.
    cairo_save(cr);
    RoundedRectPath(cr, 5, 6, w - 10, h - 11, r - 3);
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 0, w, 16);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 6, 0, 16);
    AddStop(g, 0, Color::Hex(0xB9834A, 0.55));
    AddStop(g, 1, Color::Hex(0xB9834A, 0));
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
    RoundedRectPath(cr, 2, 2, w - 4, h - 4, r);
    Stroke(cr, Color::Hex(0xA8692C), 2.5);
}

// The OK / yes button: a green plate with a fat check mark, readable in every language.
void SureButton(cairo_t* cr, double w, double h, bool pressed)
{
    DrawButtonPlate(cr, 4, 4, w - 8, h - 8, Color::Hex(0x43C23A), pressed);
    const double dy = pressed ? (h - 8) * 0.06 : 0;
    const double cx = w / 2, cy = h * 0.46 + dy, s = h * 0.3;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    auto tick = [&]() {
        cairo_move_to(cr, cx - s * 1.05, cy);
        cairo_line_to(cr, cx - s * 0.3, cy + s * 0.72);
        cairo_line_to(cr, cx + s * 1.1, cy - s * 0.78);
    };
    tick();
    Stroke(cr, Color::Hex(0x1C5E14), s * 0.62);
    tick();
    Stroke(cr, Color::Hex(0xFFFFFF), s * 0.38);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
}

// 1 normal, 2 pressed, 3 disabled (greyed so it reads as "no more pages").
void PageArrow(cairo_t* cr, double w, double h, bool right, int state)
{
    const Color base = state == 3 ? Color::Hex(0x9C9C9C) : Color::Hex(0xFF9A1E);
    double cx, cy, r;
    RoundButton(cr, w, h, base, state == 2, cx, cy, r);
    const double dir = right ? 1 : -1, a = r * 0.5;
    cairo_move_to(cr, cx + dir * a * 0.95, cy);
    cairo_line_to(cr, cx - dir * a * 0.55, cy - a * 0.95);
    cairo_line_to(cr, cx - dir * a * 0.55, cy + a * 0.95);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(cr, state == 3 ? Color::Hex(0xE6E6E6) : Color::Hex(0xFFFFFF));
    cairo_fill_preserve(cr);
    Stroke(cr, base.Darker(0.5), 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
}

// The help dialog's title words, sized to fit the ribbon.
void HelpTitle(cairo_t* cr, double w, double h, const std::string& text, const std::string& font)
{
    TextStyle st;
    st.font = font;
    st.size = h * 0.72;
    st.fillTop = Color::Hex(0xFFFFFF);
    st.fillBottom = Color::Hex(0xFFE38A);
    st.outline = Color::Hex(0x7A1A10);
    st.outlineWidth = 4;
    st.shadowOffset = 3;
    double tw = 0, th = 0;
    MeasureText(text, st, tw, th);
    const double room = w - 16;
    if (tw > room)
        st.size *= room / tw;
    DrawText(cr, static_cast<int>(w), static_cast<int>(h), text, w / 2, h / 2, st);
}

}  // namespace

void AddInfoDialogFrames(SheetDef& sheet)
{
    auto add = [&](const std::string& n, int w, int h, DrawFn f) { sheet.frames.push_back({n, w, h, std::move(f)}); };
    add("dialog_close1.png", 76, 76, [](cairo_t* cr, double w, double h) { CloseButton(cr, w, h, false); });
    add("dialog_close2.png", 76, 76, [](cairo_t* cr, double w, double h) { CloseButton(cr, w, h, true); });
    add("dialogContextBackground.png", 120, 120, ContextBackground);
    add("exitDialog_sure1.png", 200, 86, [](cairo_t* cr, double w, double h) { SureButton(cr, w, h, false); });
    add("exitDialog_sure2.png", 200, 86, [](cairo_t* cr, double w, double h) { SureButton(cr, w, h, true); });
    // Words in the picture: one frame per language, the English one named with "_en".
    add("helpDialog_title.png", 300, 64, [](cairo_t* cr, double w, double h) {
        HelpTitle(cr, w, h, "游戏帮助", "WenQuanYi Micro Hei Bold");
    });
    add("helpDialog_title_en.png", 300, 64, [](cairo_t* cr, double w, double h) {
        HelpTitle(cr, w, h, "How to Play", "DejaVu Sans Bold");
    });
    for (int state = 1; state <= 3; ++state) {
        add(FrameName("dialog_page_left", state), 84, 84,
            [state](cairo_t* cr, double w, double h) { PageArrow(cr, w, h, false, state); });
        add(FrameName("dialog_page_right", state), 84, 84,
            [state](cairo_t* cr, double w, double h) { PageArrow(cr, w, h, true, state); });
    }
}

}  // namespace assetgen
