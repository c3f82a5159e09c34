// The sheet "game/gifts.plist": the daily login reward (day cards, the
// collected stamp, the today tag, the treasure box opening) and the card-flip
// reward (card back and face, the highlight, the info banners, continue).
// Frames with words come twice: the Chinese one under the plain name and the
// English one with "_en" before ".png"; the dialogs pick by language.
#include "tools/assetgen/ArtCommon.h"
#include "tools/assetgen/AssetJobs.h"
#include "tools/assetgen/OutputDir.h"
#include "tools/assetgen/SpriteSheet.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

const char* kZhFont = "WenQuanYi Micro Hei Bold";
const char* kEnFont = "DejaVu Sans Bold";

// A gradient fill that leaves no path behind, so the next stroke draws only its own shape.
void FillV(cairo_t* cr, double y0, double y1, const Color& top, const Color& bottom)
{
    FillVertical(cr, y0, y1, top, bottom);
    cairo_new_path(cr);
}

// Text shrunk until it fits `room` pixels across.
void FitText(cairo_t* cr, double w, double h, const std::string& text, double cx, double cy, double room,
             TextStyle st)
{
    double tw = 0, th = 0;
    MeasureText(text, st, tw, th);
    if (tw > room)
        st.size *= room / tw;
    DrawText(cr, static_cast<int>(w), static_cast<int>(h), text, cx, cy, st);
}

TextStyle Words(const char* font, double size, uint32_t outline)
{
    TextStyle st;
    st.font = font;
    st.size = size;
    st.fillTop = Color::Hex(0xFFFFFF);
    st.fillBottom = Color::Hex(0xFFE68A);
    st.outline = Color::Hex(outline);
    st.outlineWidth = 4;
    st.shadowOffset = 3;
    return st;
}

// One day of the login reward: a cream card with a sky-blue band on top.
void ItemBackground(cairo_t* cr, double w, double h)
{
    RoundedRectPath(cr, 3, 5, w - 6, h - 8, 18);
    SetColor(cr, Color::Hex(0x9A5A22, 0.55));
    cairo_fill(cr);
    RoundedRectPath(cr, 3, 2, w - 6, h - 8, 18);
    FillV(cr, 2, h - 6, Color::Hex(0xFFFDF4), Color::Hex(0xFFE7B8));
    cairo_save(cr);
    RoundedRectPath(cr, 3, 2, w - 6, h - 8, 18);
    cairo_clip(cr);
    // The band behind the day's name at the bottom.
    cairo_rectangle(cr, 0, h - 48, w, 48);
    FillV(cr, h - 48, h, Color::Hex(0x7CCBFF), Color::Hex(0x3A93E0));
    cairo_restore(cr);
    RoundedRectPath(cr, 3, 2, w - 6, h - 8, 18);
    Stroke(cr, Color::Hex(0xC27A2C), 3);
    RoundedRectPath(cr, 9, 8, w - 18, h * 0.22, 10);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_fill(cr);
}

// The "collected" stamp: a tilted red ring with a big tick.
void CollectedStamp(cairo_t* cr, double w, double h)
{
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 6;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -0.25);
    // Only a light wash inside the ring, so the day's coins still read through the stamp.
    cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
    SetColor(cr, Color::Hex(0xFFFFFF, 0.2));
    cairo_fill_preserve(cr);
    Stroke(cr, Color::Hex(0xE0302A, 0.9), 5);
    cairo_arc(cr, 0, 0, r - 8, 0, 2 * M_PI);
    Stroke(cr, Color::Hex(0xE0302A, 0.8), 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const double s = r * 0.55;
    cairo_move_to(cr, -s, 0);
    cairo_line_to(cr, -s * 0.25, s * 0.7);
    cairo_line_to(cr, s * 1.05, -s * 0.75);
    Stroke(cr, Color::Hex(0xE0302A, 0.85), r * 0.2);
    cairo_restore(cr);
}

// Today's tag, hung at the bottom of the day card: a gold ribbon with a star.
void TodayTag(cairo_t* cr, double w, double h)
{
    cairo_move_to(cr, 4, 6);
    cairo_line_to(cr, w - 4, 6);
    cairo_line_to(cr, w - 16, h / 2 + 3);
    cairo_line_to(cr, w - 4, h - 4);
    cairo_line_to(cr, 4, h - 4);
    cairo_line_to(cr, 16, h / 2 + 3);
    cairo_close_path(cr);
    FillV(cr, 6, h - 4, Color::Hex(0xFFE066), Color::Hex(0xF29A0E));
    cairo_move_to(cr, 4, 6);
    cairo_line_to(cr, w - 4, 6);
    cairo_line_to(cr, w - 16, h / 2 + 3);
    cairo_line_to(cr, w - 4, h - 4);
    cairo_line_to(cr, 4, h - 4);
    cairo_line_to(cr, 16, h / 2 + 3);
    cairo_close_path(cr);
    Stroke(cr, Color::Hex(0x9A5200), 2.5);
    for (int i = -1; i <= 1; ++i)
        DrawGlossyStar(cr, w / 2 + i * 22, h / 2 + 1, i == 0 ? h * 0.36 : h * 0.26, true);
}

// The treasure box. frame: 1 and 2 tilted left and right (shaking), 3 at
// rest, 4 the lid lifting, 5 open with light, 6 wide open spilling coins.
void TreasureBox(cairo_t* cr, double w, double h, int frame)
{
    const double cx = w / 2, base = h - 14, bw = w * 0.7, bh = h * 0.36;
    if (frame >= 5) {
        Glow(cr, cx, base - bh, w * (frame == 6 ? 0.5 : 0.4), Color::Hex(0xFFF2A0, 0.9));
        for (int i = 0; i < 9; ++i) {
            const double a = M_PI * (1.1 + i * 0.1);
            cairo_move_to(cr, cx, base - bh);
            cairo_line_to(cr, cx + w * 0.6 * std::cos(a - 0.03), base - bh + w * 0.6 * std::sin(a - 0.03));
            cairo_line_to(cr, cx + w * 0.6 * std::cos(a + 0.03), base - bh + w * 0.6 * std::sin(a + 0.03));
            cairo_close_path(cr);
        }
        cairo_set_source_rgba(cr, 1, 0.95, 0.6, 0.5);
        cairo_fill(cr);
    }
    cairo_save(cr);
    const double tilt = frame == 1 ? -0.1 : frame == 2 ? 0.1 : 0;
    cairo_translate(cr, cx, base);
    cairo_rotate(cr, tilt);
    cairo_translate(cr, -cx, -base);
    // Body.
    RoundedRectPath(cr, cx - bw / 2, base - bh, bw, bh, 10);
    FillV(cr, base - bh, base, Color::Hex(0xC0622A), Color::Hex(0x7A3410));
    cairo_new_path(cr);
    RoundedRectPath(cr, cx - bw / 2, base - bh, bw, bh, 10);
    Stroke(cr, Color::Hex(0x4A1E06), 3);
    for (double x : {cx - bw / 2 + 14, cx + bw / 2 - 26}) {
        cairo_rectangle(cr, x, base - bh, 12, bh);
        FillV(cr, base - bh, base, Color::Hex(0xFFE27A), Color::Hex(0xD9961E));
    }
    if (frame == 6) {
        for (int i = 0; i < 7; ++i) {
            const double x = cx - bw * 0.32 + i * bw * 0.105, y = base - bh - 6 - (i % 2) * 7;
            cairo_arc(cr, x, y, 11, 0, 2 * M_PI);
            FillV(cr, y - 11, y + 11, Color::Hex(0xFFF08A), Color::Hex(0xE8A010));
            cairo_arc(cr, x, y, 11, 0, 2 * M_PI);
            Stroke(cr, Color::Hex(0xA86400), 1.5);
        }
    }
    // Lid, hinged at the back edge: lifting shortens it and raises it.
    const double lift = frame == 4 ? 0.45 : frame >= 5 ? 1.0 : 0;
    const double lidH = h * 0.2 * (1 - 0.55 * lift), lidY = base - bh - lidH - lift * h * 0.16;
    cairo_move_to(cr, cx - bw / 2 - 4, lidY + lidH);
    cairo_curve_to(cr, cx - bw / 2, lidY - lidH * 0.3, cx + bw / 2, lidY - lidH * 0.3, cx + bw / 2 + 4, lidY + lidH);
    cairo_close_path(cr);
    FillV(cr, lidY - lidH * 0.3, lidY + lidH, Color::Hex(0xE07A3A), Color::Hex(0x9A4416));
    cairo_move_to(cr, cx - bw / 2 - 4, lidY + lidH);
    cairo_curve_to(cr, cx - bw / 2, lidY - lidH * 0.3, cx + bw / 2, lidY - lidH * 0.3, cx + bw / 2 + 4, lidY + lidH);
    cairo_close_path(cr);
    Stroke(cr, Color::Hex(0x4A1E06), 3);
    if (lift == 0) {
        // The lock plate.
        RoundedRectPath(cr, cx - 13, base - bh - 10, 26, 30, 6);
        FillV(cr, base - bh - 10, base - bh + 20, Color::Hex(0xFFF0A0), Color::Hex(0xE0A020));
        RoundedRectPath(cr, cx - 13, base - bh - 10, 26, 30, 6);
        Stroke(cr, Color::Hex(0x8A5200), 2);
        cairo_arc(cr, cx, base - bh + 3, 4, 0, 2 * M_PI);
        SetColor(cr, Color::Hex(0x5A3000));
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void TitleRibbon2(cairo_t* cr, double w, double h)
{
    // A green-gold banner, different from the red one of the other dialogs.
    const double top = h * 0.16, band = h * 0.64;
    for (int side : {-1, 1}) {
        const double x0 = side < 0 ? 6 : w - 6, x1 = side < 0 ? 70 : w - 70;
        cairo_move_to(cr, x0, top + 12);
        cairo_line_to(cr, x1, top + 12);
        cairo_line_to(cr, x1, top + band + 12);
        cairo_line_to(cr, x0, top + band + 12);
        cairo_line_to(cr, x0 - side * 16, top + band / 2 + 12);
        cairo_close_path(cr);
        FillV(cr, top + 12, top + band + 12, Color::Hex(0x5FC94A), Color::Hex(0x2E7F22));
        cairo_move_to(cr, x0, top + 12);
        cairo_line_to(cr, x1, top + 12);
        cairo_line_to(cr, x1, top + band + 12);
        cairo_line_to(cr, x0, top + band + 12);
        cairo_line_to(cr, x0 - side * 16, top + band / 2 + 12);
        cairo_close_path(cr);
        Stroke(cr, Color::Hex(0x1A4A10), 2.5);
    }
    RoundedRectPath(cr, 44, top, w - 88, band, 16);
    FillV(cr, top, top + band, Color::Hex(0x8CE86A), Color::Hex(0x3FA52E));
    cairo_new_path(cr);
    RoundedRectPath(cr, 44, top, w - 88, band, 16);
    Stroke(cr, Color::Hex(0x1A4A10), 3);
    RoundedRectPath(cr, 56, top + 5, w - 112, band * 0.34, 8);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
    for (int side : {-1, 1})
        DrawGlossyStar(cr, w / 2 + side * (w / 2 - 70), top + band / 2, 13, true);
}

// A card's body: its shadow, the face filled top to bottom, a rim and an inner line.
void CardFrame(cairo_t* cr, double w, double h, const Color& top, const Color& bottom, const Color& rim,
               const Color& inner, double innerWidth)
{
    RoundedRectPath(cr, 4, 6, w - 8, h - 8, 22);
    SetColor(cr, Color(0, 0, 0, 0.3));
    cairo_fill(cr);
    RoundedRectPath(cr, 4, 2, w - 8, h - 8, 22);
    FillV(cr, 2, h - 6, top, bottom);
    cairo_new_path(cr);
    RoundedRectPath(cr, 4, 2, w - 8, h - 8, 22);
    Stroke(cr, rim, 5);
    RoundedRectPath(cr, 16, 14, w - 32, h - 32, 14);
    Stroke(cr, inner, innerWidth);
}

// Face-down card: a blue back with a paw print and a question mark.
void CardBack(cairo_t* cr, double w, double h)
{
    CardFrame(cr, w, h, Color::Hex(0x5AB4FF), Color::Hex(0x2666C8), Color::Hex(0xFFFFFF), Color::Hex(0xBFE3FF), 2.5);
    // A scatter of small bubbles over the back.
    Rng rng(17);
    for (int i = 0; i < 10; ++i)
        GlossyBall(cr, rng.Range(30, w - 30), rng.Range(30, h - 36), rng.Range(6, 12),
                   BubbleColor(1 + rng.Int(8)).WithAlpha(0.75));
    cairo_arc(cr, w / 2, h / 2 - 4, w * 0.26, 0, 2 * M_PI);
    SetColor(cr, Color::Hex(0xFFFFFF, 0.9));
    cairo_fill_preserve(cr);
    Stroke(cr, Color::Hex(0x1E4E9A), 3);
    TextStyle st;
    st.font = kEnFont;
    st.size = w * 0.34;
    st.fillTop = Color::Hex(0xFFB640);
    st.fillBottom = Color::Hex(0xFF7A1A);
    st.outline = Color::Hex(0x8A3A00);
    st.outlineWidth = 3;
    DrawText(cr, static_cast<int>(w), static_cast<int>(h), "?", w / 2, h / 2 - 4, st);
}

void CardFront(cairo_t* cr, double w, double h)
{
    CardFrame(cr, w, h, Color::Hex(0xFFFCEB), Color::Hex(0xFFE2A8), Color::Hex(0xE89A2E), Color::Hex(0xF5C77A), 2);
    Glow(cr, w / 2, h * 0.4, w * 0.42, Color::Hex(0xFFF3B0, 0.9));
}

// The highlight round the turned card: a golden glowing frame, open in the middle.
void CardSelect(cairo_t* cr, double w, double h)
{
    for (int i = 0; i < 3; ++i) {
        RoundedRectPath(cr, 4 + i * 3, 4 + i * 3, w - 8 - i * 6, h - 8 - i * 6, 26 - i * 2);
        Stroke(cr, Color::Hex(0xFFE066, 0.35 + i * 0.25), 8 - i * 2.5);
    }
    for (int k = 0; k < 4; ++k)
        DrawGlossyStar(cr, k % 2 ? w - 14 : 14, k < 2 ? 14 : h - 14, 12, true);
}

void InfoBanner(cairo_t* cr, double w, double h, const std::string& text, const char* font)
{
    RoundedRectPath(cr, 6, 8, w - 12, h - 14, (h - 14) / 2);
    SetColor(cr, Color(0, 0, 0, 0.3));
    cairo_fill(cr);
    RoundedRectPath(cr, 6, 4, w - 12, h - 14, (h - 14) / 2);
    FillV(cr, 4, h - 10, Color::Hex(0xFF8FB0), Color::Hex(0xD9406A));
    cairo_new_path(cr);
    RoundedRectPath(cr, 6, 4, w - 12, h - 14, (h - 14) / 2);
    Stroke(cr, Color::Hex(0xFFFFFF), 4);
    FitText(cr, w, h, text, w / 2, h / 2 - 3, w - 70, Words(font, h * 0.42, 0x8A1438));
}

void ContinueButton(cairo_t* cr, double w, double h, bool pressed)
{
    DrawButtonPlate(cr, 4, 4, w - 8, h - 8, Color::Hex(0xFF9A1E), pressed);
    const double dy = pressed ? (h - 8) * 0.06 : 0, cy = h * 0.46 + dy, s = h * 0.2;
    // Two arrowheads: "go on", readable in any language.
    for (int i = 0; i < 2; ++i) {
        const double x = w / 2 - s * 0.9 + i * s * 1.5;
        cairo_move_to(cr, x - s * 0.5, cy - s);
        cairo_line_to(cr, x + s * 0.7, cy);
        cairo_line_to(cr, x - s * 0.5, cy + s);
        cairo_close_path(cr);
    }
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(cr, Color::Hex(0xFFFFFF));
    cairo_fill_preserve(cr);
    Stroke(cr, Color::Hex(0x8A4A00), 2.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
}

SheetDef GiftSheet()
{
    SheetDef s;
    s.plistPath = "game/gifts.plist";
    s.pngPath = "game/gifts.png";
    auto add = [&](const std::string& n, int w, int h, DrawFn f) { s.frames.push_back({n, w, h, std::move(f)}); };
    add("login_reward_item_bg.png", 120, 150, ItemBackground);
    add("login_reward_lingqu.png", 84, 84, CollectedStamp);
    add("condition_finish.png", 100, 26, TodayTag);
    for (int i = 1; i <= 6; ++i)
        add(FrameName("login_reward_box", i), 180, 170,
            [i](cairo_t* cr, double w, double h) { TreasureBox(cr, w, h, i); });
    add("dialog_title_bg2.png", 460, 96, TitleRibbon2);
    add("dialog_title_login_reward.png", 300, 60, [](cairo_t* cr, double w, double h) {
        FitText(cr, w, h, "每日登录奖励", w / 2, h / 2, w - 10, Words(kZhFont, h * 0.7, 0x1A4A10));
    });
    add("dialog_title_login_reward_en.png", 300, 60, [](cairo_t* cr, double w, double h) {
        FitText(cr, w, h, "Daily Reward", w / 2, h / 2, w - 10, Words(kEnFont, h * 0.62, 0x1A4A10));
    });
    add("flop_reward_dialog_info1.png", 560, 96,
        [](cairo_t* cr, double w, double h) { InfoBanner(cr, w, h, "翻开一张卡牌，赢取金币", kZhFont); });
    add("flop_reward_dialog_info1_en.png", 560, 96,
        [](cairo_t* cr, double w, double h) { InfoBanner(cr, w, h, "Pick a card to win coins", kEnFont); });
    add("flop_reward_dialog_info2.png", 560, 96,
        [](cairo_t* cr, double w, double h) { InfoBanner(cr, w, h, "恭喜你，金币到手啦！", kZhFont); });
    add("flop_reward_dialog_info2_en.png", 560, 96,
        [](cairo_t* cr, double w, double h) { InfoBanner(cr, w, h, "Well done! The coins are yours", kEnFont); });
    add("flop_reward_dialog_card_bg.png", 250, 290, CardBack);
    add("flop_reward_dialog_card_front.png", 250, 290, CardFront);
    add("flop_reward_dialog_select.png", 264, 304, CardSelect);
    add("contuneBtn1.png", 220, 90, [](cairo_t* cr, double w, double h) { ContinueButton(cr, w, h, false); });
    add("contuneBtn2.png", 220, 90, [](cairo_t* cr, double w, double h) { ContinueButton(cr, w, h, true); });
    return s;
}

}  // namespace

void AddGiftSheetJobs(std::vector<Job>& jobs)
{
    jobs.push_back({"game/gifts.plist", {"game/gifts.plist", "game/gifts.png"},
                    [](OutputDir& out) { return WriteSheet(GiftSheet(), out); }});
}

}  // namespace assetgen
