// Frames of the dialog sheet for the pause dialog, the exit question and the
// result dialog. Pictures that carry words come twice: the Chinese name, and
// the same name with "_en" (for "_cn" names: "_cn" turned into "_en").
#include "tools/assetgen/ArtCommon.h"
#include "tools/assetgen/DialogFrames.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace assetgen {

namespace {

// Registers the pictures of the pause, exit and result dialogs as frames and supplies the cairo
// code that paints them. AddInLevelDialogFrames stores a name, a pixel size and a callback for
// each picture and paints nothing itself; a callback then works its layout out from the width and
// height it is given. Plates and round buttons go down first, glyphs and words on top. Glyph rims
// come from painting one shape in two layers, the wider rim colour before the narrower face
// colour, so swapping the layers would hide the face. The helpers share the context's current
// path, line cap and line join, so a path or setting left behind reaches the next drawing step.
const char* const kChineseFont = "WenQuanYi Micro Hei Bold";
const char* const kLatinFont = "DejaVu Sans Bold";

// Words sized to fit `room` pixels across, centred on (cx, cy).
void FitText(cairo_t* cr, double w, double h, const std::string& text, double cx, double cy, double room,
             TextStyle st)
{
    // The width is measured at the requested size and the size is scaled by room / tw, on the
    // assumption that width grows in proportion to size. Words 300 wide in a room of 224 go from
    // size 44.8 to about 33.5. Shorter words keep their size, the height is not checked, and the
    // outline and shadow keep their pixel widths. The style is a by-value copy, so the caller's
    // stays as it was.
    double tw = 0, th = 0;
    MeasureText(text, st, tw, th);
    if (tw > room) st.size *= room / tw;
    DrawText(cr, static_cast<int>(w), static_cast<int>(h), text, cx, cy, st);
}

// Shared look for words on buttons: a white to cream fill, with the outline colour left to the
// caller so that it can match the plate. The size is an upper limit when the style goes through
// FitText.
TextStyle ButtonWords(const std::string& font, double size, const Color& outline)
{
    TextStyle st;
    st.font = font;
    st.size = size;
    st.fillTop = Color::Hex(0xFFFFFF);
    st.fillBottom = Color::Hex(0xFFF3C0);
    st.outline = outline;
    st.outlineWidth = 4;
    st.shadowOffset = 2;
    return st;
}


// Fills the current path white over a dark outline of the button's colour.
void IconInk(cairo_t* cr, const Color& base, double outline)
{
    // The stroke must come before the fill: it straddles the path, and the white fill then covers
    // its inner half. A width of 4 therefore shows as a rim of 2 outside the shape.
    // cairo_stroke_preserve keeps the path for the fill, which consumes it. Round cap and join
    // stay set on the context afterwards.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColor(cr, base.Darker(0.55));
    cairo_set_line_width(cr, outline);
    cairo_stroke_preserve(cr);
    SetColor(cr, Color::Hex(0xFFFFFF));
    cairo_fill(cr);
}

// A curved arrow going round clockwise: "play it again".
void ReplayIcon(cairo_t* cr, double cx, double cy, double s, const Color& base)
{
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int pass = 0; pass < 2; ++pass) {
        // Without an empty path, cairo_arc would draw a straight line from the current point to
        // the start of the arc. The sweep runs from -63 to 234 degrees, leaving a gap of 63.
        // Widths of 0.36 s and 0.2 s leave a dark rim of 0.08 s on each side of the white.
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, s * 0.62, -M_PI * 0.35, M_PI * 1.3);
        Stroke(cr, pass == 0 ? base.Darker(0.55) : Color::Hex(0xFFFFFF), pass == 0 ? s * 0.36 : s * 0.2);
    }
    // The arrowhead is placed on the arc's starting end, so this angle and the radius 0.62 s must
    // match those in the loop above. Its rim of 0.07 s, half of 0.14 s, is close to the arc's.
    const double a = -M_PI * 0.35, ex = cx + s * 0.62 * std::cos(a), ey = cy + s * 0.62 * std::sin(a);
    cairo_move_to(cr, ex + s * 0.42, ey - s * 0.05);
    cairo_line_to(cr, ex - s * 0.22, ey - s * 0.42);
    cairo_line_to(cr, ex - s * 0.12, ey + s * 0.36);
    cairo_close_path(cr);
    IconInk(cr, base, s * 0.14);
}

// An open door with an arrow walking out of it: "leave".
void ExitIcon(cairo_t* cr, double cx, double cy, double s, const Color& base)
{
    // The door spans cx - 0.75 s to cx + 0.05 s, and the arrow cx - 0.1 s to cx + 0.9 s. They
    // overlap on purpose of the picture, so the arrow has to be drawn after the door to appear in
    // front of it.
    const double dw = s * 0.8, dh = s * 1.3, x0 = cx - s * 0.75, y0 = cy - dh / 2;
    RoundedRectPath(cr, x0, y0, dw, dh, s * 0.08);
    IconInk(cr, base, s * 0.14);
    cairo_arc(cr, x0 + dw * 0.75, cy + s * 0.05, s * 0.07, 0, 2 * M_PI);
    SetColor(cr, base.Darker(0.4));
    cairo_fill(cr);
    cairo_move_to(cr, cx - s * 0.1, cy - s * 0.12);
    cairo_line_to(cr, cx + s * 0.45, cy - s * 0.12);
    cairo_line_to(cr, cx + s * 0.45, cy - s * 0.38);
    cairo_line_to(cr, cx + s * 0.9, cy);
    cairo_line_to(cr, cx + s * 0.45, cy + s * 0.38);
    cairo_line_to(cr, cx + s * 0.45, cy + s * 0.12);
    cairo_line_to(cr, cx - s * 0.1, cy + s * 0.12);
    cairo_close_path(cr);
    IconInk(cr, base, s * 0.14);
}

// A "play" triangle doubled: "on to the next one".
void NextIcon(cairo_t* cr, double cx, double cy, double s, const Color& base)
{
    // The triangles span -0.62 s to 0.10 s and -0.08 s to 0.64 s around cx, an overlap of 0.18 s.
    // Inking each one before starting the next lets the right one's dark rim separate the two; as
    // one path they would merge into a single white shape.
    for (double dx : {-0.32, 0.22}) {
        cairo_move_to(cr, cx + (dx - 0.3) * s, cy - s * 0.55);
        cairo_line_to(cr, cx + (dx + 0.42) * s, cy);
        cairo_line_to(cr, cx + (dx - 0.3) * s, cy + s * 0.55);
        cairo_close_path(cr);
        IconInk(cr, base, s * 0.14);
    }
}

// A wide plate with an icon on the left and the words beside it.
template <class Icon>
void WordButton(cairo_t* cr, double w, double h, const Color& base, bool pressed, Icon icon, const std::string& words,
                const std::string& font)
{
    // The icon is any callable taking (cr, cx, cy, s, base). For a 230 by 96 button, s is 32.6,
    // the icon is centred at x = 53.9, the words start at 93.8 and have 114.2 pixels before the
    // right margin of 22. The width must exceed 44 + 0.748 h, or the room turns negative and so
    // does the font size. A pressed button moves icon and words down by 6% of the plate height,
    // 5.3 pixels here.
    DrawButtonPlate(cr, 4, 4, w - 8, h - 8, base, pressed);
    const double dy = pressed ? (h - 8) * 0.06 : 0, cy = h * 0.45 + dy, s = h * 0.34;
    icon(cr, 18 + s * 1.1, cy, s, base);
    const double left = 22 + s * 2.2, room = w - left - 22;
    FitText(cr, w, h, words, left + room / 2, cy, room, ButtonWords(font, h * 0.4, base.Darker(0.6)));
}

// The little round switches of the pause dialog, the help button among them.
void NoteGlyph(cairo_t* cr, double cx, double cy, double r, const Color& base)
{
    // Stem, beam and second stem form one open line, so the dark layer lies wholly beneath the
    // white one. The lower ends, at 0.7 s and 0.45 s below the centre, are where the note heads
    // attach.
    const double s = r * 0.5;
    cairo_move_to(cr, cx - s * 0.45, cy + s * 0.7);
    cairo_line_to(cr, cx - s * 0.45, cy - s * 0.8);
    cairo_line_to(cr, cx + s * 0.85, cy - s * 1.05);
    cairo_line_to(cr, cx + s * 0.85, cy + s * 0.45);
    Stroke(cr, base.Darker(0.55), s * 0.5);
    cairo_move_to(cr, cx - s * 0.45, cy + s * 0.7);
    cairo_line_to(cr, cx - s * 0.45, cy - s * 0.8);
    cairo_line_to(cr, cx + s * 0.85, cy - s * 1.05);
    cairo_line_to(cr, cx + s * 0.85, cy + s * 0.45);
    Stroke(cr, Color::Hex(0xFFFFFF), s * 0.24);
    for (double x : {-0.45, 0.85}) {
        // Picks the height of the matching stem's lower end: 0.7 for the left stem, 0.45 for the
        // right. Changing a stem means changing this too, or its head comes loose.
        const double y = x < 0 ? 0.7 : 0.45;
        cairo_save(cr);
        cairo_translate(cr, cx + (x - 0.3) * s, cy + y * s);
        cairo_scale(cr, 1.25, 1);
        cairo_arc(cr, 0, 0, s * 0.32, 0, 2 * M_PI);
        // The path keeps its stretched shape after the restore, since cairo stores points already
        // transformed. Restoring before IconInk gives the rim an even width; stroking under the
        // scale would make it 1.25 times thicker sideways.
        cairo_restore(cr);
        IconInk(cr, base, s * 0.16);
    }
}

void SpeakerGlyph(cairo_t* cr, double cx, double cy, double r, const Color& base, bool waves)
{
    const double s = r * 0.5;
    cairo_move_to(cr, cx - s * 1.0, cy - s * 0.35);
    cairo_line_to(cr, cx - s * 0.45, cy - s * 0.35);
    cairo_line_to(cr, cx + s * 0.2, cy - s * 0.95);
    cairo_line_to(cr, cx + s * 0.2, cy + s * 0.95);
    cairo_line_to(cr, cx - s * 0.45, cy + s * 0.35);
    cairo_line_to(cr, cx - s * 1.0, cy + s * 0.35);
    cairo_close_path(cr);
    IconInk(cr, base, s * 0.18);
    // A switched-off speaker stops here, which leaves the space to its right free of waves when
    // the slash is added.
    if (!waves) return;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (double k : {0.55, 0.95}) {
        for (int pass = 0; pass < 2; ++pass) {
            cairo_new_path(cr);
            // Both waves are quarter circles around cx + 0.3 s, facing right. The outer one
            // reaches cx + 1.25 s before its line width, while the speaker's back is at cx - s, so
            // the whole glyph leans to the right of its centre.
            cairo_arc(cr, cx + s * 0.3, cy, s * k, -M_PI / 4, M_PI / 4);
            Stroke(cr, pass == 0 ? base.Darker(0.55) : Color::Hex(0xFFFFFF), pass == 0 ? s * 0.3 : s * 0.14);
        }
    }
}

// The "off" mark over a switch's glyph.
void OffSlash(cairo_t* cr, double cx, double cy, double r)
{
    // Must run after the glyph, which it crosses from top left to bottom right. The wider white
    // line leaves a rim of 0.06 r on each side of the red one, keeping the mark distinct from the
    // glyph beneath.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int pass = 0; pass < 2; ++pass) {
        cairo_move_to(cr, cx - r * 0.55, cy - r * 0.55);
        cairo_line_to(cr, cx + r * 0.55, cy + r * 0.55);
        Stroke(cr, pass == 0 ? Color::Hex(0xFFFFFF) : Color::Hex(0xE03020), pass == 0 ? r * 0.26 : r * 0.14);
    }
}

// These colour the button and, darkened, the glyph's rim, so switching to grey changes both
// together.
const Color kSwitchOn = Color::Hex(0x34A8F0);
const Color kSwitchOff = Color::Hex(0x9A9A9A);

void MusicSwitch(cairo_t* cr, double w, double h, bool on, bool pressed)
{
    const Color base = on ? kSwitchOn : kSwitchOff;
    double cx, cy, r;
    // RoundButton supplies cx, cy and r, which hold no value before the call, so the glyph and
    // slash have to follow it.
    RoundButton(cr, w, h, base, pressed, cx, cy, r);
    NoteGlyph(cr, cx, cy, r, base);
    if (!on) OffSlash(cr, cx, cy, r);
}

void SoundSwitch(cairo_t* cr, double w, double h, bool on, bool pressed)
{
    const Color base = on ? kSwitchOn : kSwitchOff;
    double cx, cy, r;
    RoundButton(cr, w, h, base, pressed, cx, cy, r);
    // The shift of 0.08 r, which is 0.16 s in the glyph's own scale, balances the waves' reach to
    // the right. It applies in the off state too, so the speaker does not jump when toggled; the
    // slash stays centred on the button.
    SpeakerGlyph(cr, cx - r * 0.08, cy, r, base, on);
    if (!on) OffSlash(cr, cx, cy, r);
}

void HelpButton(cairo_t* cr, double w, double h, bool pressed)
{
    const Color base = Color::Hex(0xFF9A1E);
    double cx, cy, r;
    RoundButton(cr, w, h, base, pressed, cx, cy, r);
    TextStyle st = ButtonWords(kLatinFont, r * 1.2, base.Darker(0.6));
    // Replaces the cream lower colour, making the question mark plain white from top to bottom.
    st.fillBottom = Color::Hex(0xFFFFFF);
    DrawText(cr, static_cast<int>(w), static_cast<int>(h), "?", cx, cy, st);
}

// The "no" answer: a red plate with a fat cross, the twin of the OK button.
void CancelButton(cairo_t* cr, double w, double h, bool pressed)
{
    const Color base = Color::Hex(0xE8543B);
    DrawButtonPlate(cr, 4, 4, w - 8, h - 8, base, pressed);
    const double dy = pressed ? (h - 8) * 0.06 : 0, cx = w / 2, cy = h * 0.46 + dy, a = h * 0.22;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int pass = 0; pass < 2; ++pass) {
        // Both arms go into one path so that each layer covers the whole cross. Stroking the arms
        // separately in both colours would lay the second arm's dark rim across the first arm's
        // white. At a height of 86, a is 18.9, giving widths of 11.7 and 7.2.
        cairo_move_to(cr, cx - a, cy - a);
        cairo_line_to(cr, cx + a, cy + a);
        cairo_move_to(cr, cx + a, cy - a);
        cairo_line_to(cr, cx - a, cy + a);
        Stroke(cr, pass == 0 ? base.Darker(0.6) : Color::Hex(0xFFFFFF), pass == 0 ? a * 0.62 : a * 0.38);
    }
    // Puts back cairo's default cap so that later lines on this context do not get rounded ends.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// Headings drawn as pictures: the pause title on the ribbon, the questions.
void Heading(cairo_t* cr, double w, double h, const std::string& text, const std::string& font, const Color& outline)
{
    TextStyle st;
    st.font = font;
    st.size = h * 0.7;
    st.fillTop = Color::Hex(0xFFFFFF);
    st.fillBottom = Color::Hex(0xFFE38A);
    st.outline = outline;
    st.outlineWidth = 5;
    st.shadowOffset = 3;
    // Leaves 8 pixels free on each side: a 240 by 64 title starts at size 44.8 and has 224 pixels
    // to fit in.
    FitText(cr, w, h, text, w / 2, h / 2, w - 16, st);
}

// The tile a reward stands on: a soft round plate with a glow behind the icon.
void RewardItem(cairo_t* cr, double w, double h)
{
    // The radius comes from the shorter side. At 112 by 112 it is 52, so the darker disc, set 3
    // pixels lower to show as an edge, ends at y = 111, just inside the frame.
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 4;
    cairo_arc(cr, cx, cy + 3, r, 0, 2 * M_PI);
    SetColor(cr, Color::Hex(0xB9742E));
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    // The gradient's small inner circle sits 0.3 r above the centre, so the light seems to fall
    // from above. Destroying the pattern after the fill drops this function's reference; the
    // context holds its own while the pattern is its source.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy - r * 0.3, r * 0.1, cx, cy, r);
    AddStop(g, 0, Color::Hex(0xFFFBEA));
    AddStop(g, 1, Color::Hex(0xF6C77E));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    Stroke(cr, Color::Hex(0xC9782E), 3);
    Glow(cr, cx, cy, r * 0.8, Color::Hex(0xFFFFFF, 0.6));
}

void RewardCountBackground(cairo_t* cr, double w, double h)
{
    // A radius of half the inset height makes the ends full half circles: 16 for a frame 36 high.
    // The 2 pixel border straddles the path, so its outer edge stays 1 pixel inside the frame.
    RoundedRectPath(cr, 2, 2, w - 4, h - 4, (h - 4) / 2);
    FillVertical(cr, 2, h - 2, Color::Hex(0x8A4A1A), Color::Hex(0x5E2E0C));
    RoundedRectPath(cr, 2, 2, w - 4, h - 4, (h - 4) / 2);
    Stroke(cr, Color::Hex(0xFFE0A0), 2);
}

// A cut gem: the diamond a first three-star result pays.
void Diamond(cairo_t* cr, double w, double h)
{
    const double cx = w / 2, top = h * 0.18, girdle = h * 0.38, bottom = h * 0.9, half = w * 0.42;
    // The silhouette is needed twice, for the fill and for the final border, with the facet lines
    // drawn between them. Keeping it in one place makes both follow the same edge.
    auto outline = [&]() {
        cairo_move_to(cr, cx - half * 0.55, top);
        cairo_line_to(cr, cx + half * 0.55, top);
        cairo_line_to(cr, cx + half, girdle);
        cairo_line_to(cr, cx, bottom);
        cairo_line_to(cr, cx - half, girdle);
        cairo_close_path(cr);
    };
    outline();
    FillVertical(cr, top, bottom, Color::Hex(0x9FF2FF), Color::Hex(0x2A8FE0));
    // Facets.
    cairo_move_to(cr, cx - half, girdle);
    cairo_line_to(cr, cx + half, girdle);
    // Starts a separate line, so the zigzag from the top through the girdle to the point is not
    // joined to the horizontal girdle line.
    cairo_move_to(cr, cx - half * 0.55, top);
    cairo_line_to(cr, cx - half * 0.25, girdle);
    cairo_line_to(cr, cx, bottom);
    cairo_line_to(cr, cx + half * 0.25, girdle);
    cairo_line_to(cr, cx + half * 0.55, top);
    Stroke(cr, Color::Hex(0xFFFFFF, 0.7), 1.5);
    // Drawn after the facets so that the dark border covers their ends where they meet the edge.
    outline();
    Stroke(cr, Color::Hex(0x15508A), 2.5);
    cairo_move_to(cr, cx - half * 0.5, top + 3);
    cairo_line_to(cr, cx - half * 0.1, top + 3);
    cairo_line_to(cr, cx - half * 0.35, girdle - 2);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
    cairo_fill(cr);
}

}  // namespace

void AddInLevelDialogFrames(SheetDef& sheet)
{
    // Captures the sheet by reference, which is fine because it is called within this function
    // alone. The callbacks it stores stay in the sheet after the return, so they must not refer to
    // locals here.
    auto add = [&](const std::string& n, int w, int h, DrawFn f) { sheet.frames.push_back({n, w, h, std::move(f)}); };
    struct Language {
        const char* suffix;  // inserted before ".png"
        const char* font;
        const char* pause;
        const char* replay;
        const char* leave;
        const char* next;
        const char* again;
        const char* askLeave;
        const char* askReplay;
    };
    // Rows are filled in by position, so their order must follow the fields above. A further row
    // would add a full set of worded frames without any change to the loop.
    const Language languages[] = {
        {"", kChineseFont, "暂停", "重玩", "离开", "下一关", "再玩一次", "要离开吗？", "重新开始？"},
        {"_en", kLatinFont, "Paused", "Replay", "Leave", "Next", "Try again", "Leaving already?", "Play again?"},
    };
    const Color green = Color::Hex(0x43C23A), orange = Color::Hex(0xFF8A1E), red = Color::Hex(0xE8543B);
    const Color ribbon = Color::Hex(0x7A1A10);
    for (const Language& l : languages) {
        const std::string sfx = l.suffix, font = l.font;
        // For names that mark every language: an empty suffix turns into "_cn", while "_en" stays
        // as it is, giving "exitDialog_info_en.png".
        const std::string cn = sfx.empty() ? "_cn" : sfx;
        // Capturing by value copies the whole Language row even though l is a reference, along
        // with the font and colours. The row's pointers lead to string literals, which live as
        // long as the program.
        add("pauseDialog_title" + sfx + ".png", 240, 64,
            [=](cairo_t* cr, double w, double h) { Heading(cr, w, h, l.pause, font, ribbon); });
        for (int state = 1; state <= 2; ++state) {
            const bool pressed = state == 2;
            // The state number comes before the language suffix, as in
            // "pauseDialog_replay2_en.png" for the pressed English button.
            const std::string n = std::to_string(state) + sfx + ".png";
            add("pauseDialog_replay" + n, 230, 96, [=](cairo_t* cr, double w, double h) {
                WordButton(cr, w, h, green, pressed, ReplayIcon, l.replay, font);
            });
            add("pauseDialog_exit" + n, 230, 96, [=](cairo_t* cr, double w, double h) {
                WordButton(cr, w, h, red, pressed, ExitIcon, l.leave, font);
            });
            add("resultDialog_pass_next" + n, 270, 100, [=](cairo_t* cr, double w, double h) {
                WordButton(cr, w, h, green, pressed, NextIcon, l.next, font);
            });
            add("resultDialog_unpass_replay" + n, 270, 100, [=](cairo_t* cr, double w, double h) {
                WordButton(cr, w, h, orange, pressed, ReplayIcon, l.again, font);
            });
        }
        add("exitDialog_info" + cn + ".png", 440, 76,
            [=](cairo_t* cr, double w, double h) { Heading(cr, w, h, l.askLeave, font, ribbon); });
        add("exitDialog_replay_info" + cn + ".png", 440, 76,
            [=](cairo_t* cr, double w, double h) { Heading(cr, w, h, l.askReplay, font, ribbon); });
    }
    // The switches and the help button carry no words.
    add("pauseDialog_help1.png", 84, 84, [](cairo_t* cr, double w, double h) { HelpButton(cr, w, h, false); });
    add("pauseDialog_help2.png", 84, 84, [](cairo_t* cr, double w, double h) { HelpButton(cr, w, h, true); });
    // In the switch names "open" means on and "close" means off, and a trailing 2 marks the
    // pressed picture. The unpressed one has no number, unlike the help and cancel buttons, which
    // use 1 and 2.
    add("pauseDialog_music_open.png", 76, 76, [](cairo_t* cr, double w, double h) { MusicSwitch(cr, w, h, true, false); });
    add("pauseDialog_music_open2.png", 76, 76, [](cairo_t* cr, double w, double h) { MusicSwitch(cr, w, h, true, true); });
    add("pauseDialog_music_close.png", 76, 76, [](cairo_t* cr, double w, double h) { MusicSwitch(cr, w, h, false, false); });
    add("pauseDialog_music_close2.png", 76, 76, [](cairo_t* cr, double w, double h) { MusicSwitch(cr, w, h, false, true); });
    add("pauseDialog_audio_open.png", 76, 76, [](cairo_t* cr, double w, double h) { SoundSwitch(cr, w, h, true, false); });
    add("pauseDialog_audio_open2.png", 76, 76, [](cairo_t* cr, double w, double h) { SoundSwitch(cr, w, h, true, true); });
    add("pauseDialog_audio_close.png", 76, 76, [](cairo_t* cr, double w, double h) { SoundSwitch(cr, w, h, false, false); });
    add("pauseDialog_audio_close2.png", 76, 76, [](cairo_t* cr, double w, double h) { SoundSwitch(cr, w, h, false, true); });
    add("exitDialog_cancel1.png", 200, 86, [](cairo_t* cr, double w, double h) { CancelButton(cr, w, h, false); });
    add("exitDialog_cancel2.png", 200, 86, [](cairo_t* cr, double w, double h) { CancelButton(cr, w, h, true); });
    // These three have a single state and already match the callback's parameters, so they are
    // passed directly without a lambda.
    add("resultDialog_reward_item.png", 112, 112, RewardItem);
    add("resultDialog_reward_count_bg.png", 96, 36, RewardCountBackground);
    add("resultDialog_reward_diamond.png", 64, 64, Diamond);
}

}  // namespace assetgen
