// Frames of the dialog sheet for the buy and unlock offers and the prop help
// list: the green buy button, the glow behind an item on offer, the golden
// digits of a price and the big padlock of a closed group of levels.
#include "tools/assetgen/ArtCommon.h"
#include "tools/assetgen/DialogFrames.h"
#include "tools/assetgen/SpriteSheet.h"

#include <cmath>
#include <string>

namespace assetgen {

namespace {

// Wide enough for "确定购买" and "Open now" in the caption fonts with room to spare.
constexpr int kButtonW = 260, kButtonH = 90;
constexpr int kDigitW = 34, kDigitH = 48;

void BuyButton(cairo_t* cr, double w, double h, bool pressed)
{
    // A green plate: the colour players read as "go ahead"; the caption is
    // a label laid over it so every language fits the same art.
    DrawButtonPlate(cr, 4, 4, w - 8, h - 8, Color::Hex(0x3DBE2A), pressed);
}

void ItemGlow(cairo_t* cr, double w, double h)
{
    const double cx = w / 2, cy = h / 2;
    Glow(cr, cx, cy, w / 2, Color::Hex(0xFFF2A0, 0.9));
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6, da = M_PI / 28;
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, w / 2 - 1, a - da, a + da);
        cairo_close_path(cr);
    }
    cairo_set_source_rgba(cr, 1, 0.9, 0.45, 0.45);
    cairo_fill(cr);
}

void PriceDigit(cairo_t* cr, double w, double h, int digit)
{
    TextStyle st;
    st.font = "DejaVu Sans Bold";
    st.size = h * 0.82;
    st.fillTop = Color::Hex(0xFFF7C0);
    st.fillBottom = Color::Hex(0xFFB81E);
    st.outline = Color::Hex(0x7A3B00);
    st.outlineWidth = 3;
    st.shadowOffset = 2;
    DrawText(cr, static_cast<int>(w), static_cast<int>(h), std::to_string(digit), w / 2, h / 2, st);
}

// The frame's lower part is left empty: the lock is placed by its centre on
// the panel and must clear the star count drawn just under it.
constexpr int kLockW = 100, kLockH = 136, kLockFoot = 36;

void BigPadlock(cairo_t* cr, double w, double frameH)
{
    const double h = frameH - kLockFoot;
    const double cx = w / 2;
    const double bodyTop = h * 0.42, bodyH = h * 0.54, bodyW = w * 0.84;
    // The shackle: a thick steel arch.
    cairo_new_path(cr);
    cairo_arc(cr, cx, bodyTop, w * 0.28, M_PI, 2 * M_PI);
    cairo_set_line_width(cr, w * 0.13);
    SetColor(cr, Color::Hex(0x5E6672));
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, w * 0.08);
    SetColor(cr, Color::Hex(0xC9CED8));
    cairo_stroke(cr);
    // The golden body.
    RoundedRectPath(cr, cx - bodyW / 2, bodyTop, bodyW, bodyH, w * 0.12);
    FillVertical(cr, bodyTop, bodyTop + bodyH, Color::Hex(0xFFE27A), Color::Hex(0xC98A1A));
    RoundedRectPath(cr, cx - bodyW / 2, bodyTop, bodyW, bodyH, w * 0.12);
    SetColor(cr, Color::Hex(0x7A4A00));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    RoundedRectPath(cr, cx - bodyW * 0.4, bodyTop + bodyH * 0.08, bodyW * 0.8, bodyH * 0.25, w * 0.06);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.4);
    cairo_fill(cr);
    // A star on the lock: stars open the gate.
    DrawGlossyStar(cr, cx, bodyTop + bodyH * 0.58, bodyH * 0.3, true);
}

}  // namespace

void AddBuyDialogFrames(SheetDef& sheet)
{
    auto add = [&](const std::string& n, int w, int h, DrawFn f) { sheet.frames.push_back({n, w, h, std::move(f)}); };
    add("buyProperty_botton1.png", kButtonW, kButtonH,
        [](cairo_t* cr, double w, double h) { BuyButton(cr, w, h, false); });
    add("buyProperty_botton2.png", kButtonW, kButtonH,
        [](cairo_t* cr, double w, double h) { BuyButton(cr, w, h, true); });
    add("buy_item_icon_bg.png", 96, 96, ItemGlow);
    // Only digits: prices are whole diamonds.
    for (int d = 0; d <= 9; ++d)
        add(FrameName("buyDialog_number", d), kDigitW, kDigitH,
            [d](cairo_t* cr, double w, double h) { PriceDigit(cr, w, h, d); });
    add("level_lock8.png", kLockW, kLockH, BigPadlock);
}

}  // namespace assetgen
