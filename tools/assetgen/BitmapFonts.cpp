// Bitmap fonts in the AngelCode BMFont text format: glyphs rendered with a
// gradient fill, a dark outline and a soft shadow, packed into one page.
#include "tools/assetgen/AssetJobs.h"
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/OutputDir.h"

#include <expat.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

namespace {

struct FontDef {
    std::string fntPath;  // "fnt/game_number.fnt"
    std::string face;     // the face name written into the file
    std::string chars;    // UTF-8
    TextStyle style;
    // Characters drawn as a whole word instead of their own shape: the level
    // label's "l" is a marker letter that should read as the word.
    std::vector<std::pair<uint32_t, std::string>> wordGlyphs;
    // The space's advance, as a part of the face's own.
    double spaceScale = 1;
    // Also every character of the texts whose keys start with one of these
    // ("" takes every text), in every language the game ships, so the texts
    // drawn in this font draw whole. A font carries only what it shows: each
    // glyph costs its cell of texture memory.
    std::vector<std::string> textKeys;
};

struct Glyph {
    uint32_t code = 0;
    int x = 0, y = 0, w = 0, h = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0;
};

std::vector<uint32_t> Decode(const std::string& s)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int n;
        if (c < 0x80) { cp = c; n = 1; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; n = 2; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; n = 3; }
        else { cp = c & 0x07; n = 4; }
        for (int k = 1; k < n && i + static_cast<size_t>(k) < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(n);
    }
    return out;
}

std::string Encode(uint32_t cp)
{
    std::string s;
    if (cp < 0x80) s += static_cast<char>(cp);
    else if (cp < 0x800) { s += static_cast<char>(0xC0 | (cp >> 6)); s += static_cast<char>(0x80 | (cp & 0x3F)); }
    else if (cp < 0x10000) { s += static_cast<char>(0xE0 | (cp >> 12)); s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)); s += static_cast<char>(0x80 | (cp & 0x3F)); }
    else { s += static_cast<char>(0xF0 | (cp >> 18)); s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F)); s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)); s += static_cast<char>(0x80 | (cp & 0x3F)); }
    return s;
}

#ifndef BUBBLES_STRINGS_SOURCE_DIR
#define BUBBLES_STRINGS_SOURCE_DIR "assets/strings"
#endif

using TableTexts = std::vector<std::pair<std::string, std::string>>;  // key, text

// The texts of one string table (each <string key="text"/>); the parser
// resolves entities and character references.
bool AppendTableTexts(const std::filesystem::path& path, TableTexts& out, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &out);
    XML_SetStartElementHandler(parser, [](void* data, const XML_Char*, const XML_Char** attrs) {
        TableTexts& all = *static_cast<TableTexts*>(data);
        for (int i = 0; attrs[i] && attrs[i + 1]; i += 2)
            all.emplace_back(attrs[i], attrs[i + 1]);
    });
    const bool ok = XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_OK;
    if (!ok)
        error = path.string() + ":" + std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
                XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    return ok;
}

// Every text of every string table beside the sources, read once.
const TableTexts* AllTableTexts(std::string& error)
{
    static TableTexts texts;
    static std::string failure;
    static bool loaded = false;
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    if (!loaded) {
        loaded = true;
        std::vector<std::filesystem::path> tables;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(BUBBLES_STRINGS_SOURCE_DIR, ec))
            if (entry.path().extension() == ".xml")
                tables.push_back(entry.path());
        std::sort(tables.begin(), tables.end());
        if (tables.empty())
            failure = std::string(BUBBLES_STRINGS_SOURCE_DIR) + ": no string tables found";
        for (const auto& t : tables)
            if (!AppendTableTexts(t, texts, failure))
                break;
    }
    if (!failure.empty()) {
        error = failure;
        return nullptr;
    }
    return &texts;
}

PangoLayout* Layout(cairo_t* cr, const std::string& text, const TextStyle& st)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string(st.font.c_str());
    pango_font_description_set_absolute_size(desc, st.size * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), opts);
    cairo_font_options_destroy(opts);
    pango_layout_context_changed(layout);
    pango_layout_set_text(layout, text.c_str(), -1);
    return layout;
}

std::string GlyphText(const FontDef& def, uint32_t cp)
{
    for (const auto& [code, word] : def.wordGlyphs)
        if (code == cp) return word;
    return Encode(cp);
}

bool WriteFont(const FontDef& def, OutputDir& out)
{
    const TextStyle& st = def.style;
    std::string chars = def.chars;
    if (!def.textKeys.empty()) {
        std::string error;
        const TableTexts* texts = AllTableTexts(error);
        if (!texts) {
            out.AddError(def.fntPath + ": " + error);
            return false;
        }
        for (const auto& [key, text] : *texts) {
            bool wanted = false;
            for (const std::string& prefix : def.textKeys)
                wanted = wanted || key.compare(0, prefix.size(), prefix) == 0;
            if (!wanted)
                continue;
            // Control characters (line breaks in the texts) and the marks
            // between Chinese words (U+200B) are not glyphs.
            for (uint32_t cp : Decode(text))
                if (cp >= 0x20 && cp != 0x200B)
                    chars += Encode(cp);
        }
    }
    // Room around each glyph for the outline and the shadow.
    const int margin = static_cast<int>(std::ceil(st.outlineWidth + st.shadowBlur + st.shadowOffset)) + 1;
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* pc = cairo_create(probe);
    PangoLayout* ref = Layout(pc, "0", st);
    const int baseline = pango_layout_get_baseline(ref) / PANGO_SCALE;
    PangoRectangle refInk, refLogical;
    pango_layout_get_pixel_extents(ref, &refInk, &refLogical);
    g_object_unref(ref);
    const int lineHeight = refLogical.height + 2 * margin;

    std::vector<Glyph> glyphs;
    std::vector<PangoRectangle> logicals;
    std::vector<uint32_t> codes;
    std::set<uint32_t> seen;
    for (uint32_t cp : Decode(chars))
        if (seen.insert(cp).second)  // one entry per character, in first-seen order
            codes.push_back(cp);
    for (uint32_t cp : codes) {
        PangoLayout* l = Layout(pc, GlyphText(def, cp), st);
        PangoRectangle ink, logical;
        pango_layout_get_pixel_extents(l, &ink, &logical);
        g_object_unref(l);
        Glyph g;
        g.code = cp;
        if (cp == ' ') {
            g.w = g.h = 0;
        } else {
            // Cell: the whole line height, the glyph's advance plus margins.
            g.w = logical.width + 2 * margin;
            g.h = lineHeight;
        }
        g.xoffset = -margin;
        g.yoffset = 0;
        g.xadvance = logical.width + static_cast<int>(std::lround(st.outlineWidth));
        if (cp == ' ')
            g.xadvance = std::max(1, static_cast<int>(std::lround(g.xadvance * def.spaceScale)));
        glyphs.push_back(g);
        logicals.push_back(logical);
    }
    cairo_destroy(pc);
    cairo_surface_destroy(probe);

    // Shelf-pack the cells into a page 256 to 2048 wide: wide enough that the
    // page stays about as tall as it is wide.
    int pageW = 256;
    long long total = 0;
    for (const Glyph& g : glyphs)
        total += static_cast<long long>(g.w + 2) * (g.h + 2);
    if (total > 256 * 200)
        pageW = 512;
    while (pageW < 1024 && total > static_cast<long long>(pageW) * pageW * 3 / 4)
        pageW *= 2;
    int x = 0, y = 0, rowH = 0;
    for (Glyph& g : glyphs) {
        if (x + g.w + 2 > pageW) {
            x = 0;
            y += rowH;
            rowH = 0;
        }
        g.x = x;
        g.y = y;
        x += g.w + 2;
        rowH = std::max(rowH, g.h + 2);
    }
    // As tall as the glyphs need, to a multiple of 16: renderers take any size.
    const int pageH = std::max(16, (y + rowH + 15) / 16 * 16);
    if (pageH > 4096) {
        out.AddError(def.fntPath + ": the glyphs do not fit in a 1024 x 4096 page");
        return false;
    }

    Canvas page(pageW, pageH);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        if (g.w == 0)
            continue;
        Canvas cell(g.w, g.h);
        // Draw at the glyph's own line position so every glyph shares the baseline.
        cairo_t* cr = cell.cr();
        PangoLayout* l = Layout(cr, GlyphText(def, g.code), st);
        auto path = [&](cairo_t* c) {
            cairo_move_to(c, margin - logicals[i].x, margin);
            PangoLayout* lp = Layout(c, GlyphText(def, g.code), st);
            pango_cairo_layout_path(c, lp);
            g_object_unref(lp);
        };
        SoftShadow(cr, g.w, g.h, st.shadowOffset * 0.5, st.shadowOffset, st.shadowBlur, st.shadow, [&](cairo_t* c) {
            path(c);
            cairo_set_line_width(c, st.outlineWidth * 2);
            cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
            cairo_set_source_rgb(c, 0, 0, 0);
            cairo_stroke_preserve(c);
            cairo_fill(c);
        });
        cairo_new_path(cr);
        path(cr);
        cairo_set_line_width(cr, st.outlineWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        SetColor(cr, st.outline);
        cairo_stroke_preserve(cr);
        cairo_pattern_t* fill = cairo_pattern_create_linear(0, margin + baseline - st.size * 0.75, 0, margin + baseline);
        AddStop(fill, 0, st.fillTop);
        AddStop(fill, 1, st.fillBottom);
        cairo_set_source(cr, fill);
        cairo_fill(cr);
        cairo_pattern_destroy(fill);
        g_object_unref(l);
        cairo_set_source_surface(page.cr(), cell.surface(), g.x, g.y);
        cairo_paint(page.cr());
    }
    std::string png = page.EncodePng();
    if (png.empty()) {
        out.AddError(def.fntPath + ": PNG encoding failed");
        return false;
    }
    const std::string pngName = std::filesystem::path(def.fntPath).stem().string() + ".png";
    const std::string pngPath = (std::filesystem::path(def.fntPath).parent_path() / pngName).string();

    std::string fnt;
    char line[256];
    std::snprintf(line, sizeof line,
                  "info face=\"%s\" size=%d bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
                  "padding=0,0,0,0 spacing=1,1\n",
                  def.face.c_str(), static_cast<int>(st.size));
    fnt += line;
    std::snprintf(line, sizeof line, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n",
                  lineHeight, baseline + margin, pageW, pageH);
    fnt += line;
    std::snprintf(line, sizeof line, "page id=0 file=\"%s\"\n", pngName.c_str());
    fnt += line;
    std::snprintf(line, sizeof line, "chars count=%zu\n", glyphs.size());
    fnt += line;
    for (const Glyph& g : glyphs) {
        std::snprintf(line, sizeof line,
                      "char id=%u x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15\n",
                      g.code, g.x, g.y, g.w, g.h, g.xoffset, g.yoffset, g.xadvance);
        fnt += line;
    }
    fnt += "kernings count=0\n";
    return out.WriteImage(pngPath, std::move(png)) && out.WriteFile(def.fntPath, fnt);
}

std::vector<FontDef> Fonts()
{
    std::vector<FontDef> fonts;
    {
        FontDef f;  // shots left, the level timer, the score (below zero too): big white-to-gold digits
        f.fntPath = "fnt/game_number.fnt";
        f.face = "DejaVu Sans Bold";
        f.chars = "0123456789:/x-";
        f.style.size = 34;
        f.style.fillTop = Color::Hex(0xFFFFFF);
        f.style.fillBottom = Color::Hex(0xFFD23A);
        f.style.outline = Color::Hex(0x7A3300);
        f.style.outlineWidth = 3;
        fonts.push_back(f);
    }
    {
        FontDef f;  // floating scores over burst bubbles
        f.fntPath = "fnt/bubbleScore.fnt";
        f.face = "DejaVu Sans Bold";
        f.chars = "0123456789+-";
        f.style.size = 26;
        f.style.fillTop = Color::Hex(0xFFFDE8);
        f.style.fillBottom = Color::Hex(0xFF9A2E);
        f.style.outline = Color::Hex(0x8A1F00);
        f.style.outlineWidth = 2.5;
        fonts.push_back(f);
    }
    {
        FontDef f;  // notices: digits and a few letters
        f.fntPath = "fnt/notice.fnt";
        f.face = "DejaVu Sans Bold";
        f.chars = " 0123456789+-!:/ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        f.textKeys = {""};  // conditions, goals, questions, reasons: any text
        f.style.size = 30;
        f.style.fillTop = Color::Hex(0xE9FFFF);
        f.style.fillBottom = Color::Hex(0x4FC3FF);
        f.style.outline = Color::Hex(0x0B3D7A);
        f.style.outlineWidth = 3;
        fonts.push_back(f);
    }
    // The level number in the top bar and on the dialogs' title plates
    // ("l  12"): the "l" is the word for a level, Chinese in the plain font
    // and English in its "_en" twin. Its two spaces make one word gap.
    for (const auto& [path, word] : {std::pair<const char*, const char*>{"fnt/dialog_title_number.fnt", "关卡"},
                                     {"fnt/dialog_title_number_en.fnt", "Level"}}) {
        FontDef f;
        f.fntPath = path;
        f.face = "DejaVu Sans Bold";
        f.chars = " 0123456789l/x";
        f.wordGlyphs = {{'l', word}};
        f.spaceScale = 0.45;
        f.style.size = 36;
        f.style.fillTop = Color::Hex(0xFFFFFF);
        f.style.fillBottom = Color::Hex(0xFFE27A);
        f.style.outline = Color::Hex(0x8B3A00);
        f.style.outlineWidth = 3.5;
        fonts.push_back(f);
    }
    {
        FontDef f;  // the vacancy and combo notices over the board
        f.fntPath = "fnt/vacant_world.fnt";
        f.face = "DejaVu Sans Bold";
        // The notices' own words in both languages: Chinese glyphs come from the
        // CJK fallback font. A test keeps this in step with the string tables.
        f.chars = " 0123456789+-!:.,'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                  "顶部还需要再清空个位置才能过关连击！";
        f.style.size = 32;
        f.style.fillTop = Color::Hex(0xFFF6FB);
        f.style.fillBottom = Color::Hex(0xFF5FA8);
        f.style.outline = Color::Hex(0x6B0F3A);
        f.style.outlineWidth = 3;
        fonts.push_back(f);
    }

    // The dialogs' fonts, each with the texts it shows.
    const std::string latin = " 0123456789+-!?:;/.,'%()xX";
    auto textFont = [&](const char* path, std::vector<std::string> keys, double size, uint32_t top, uint32_t bottom,
                        uint32_t outline, double outlineWidth, double shadowAlpha) {
        FontDef f;
        f.fntPath = path;
        f.face = "DejaVu Sans Bold";
        f.chars = latin;
        f.textKeys = std::move(keys);
        f.style.size = size;
        f.style.fillTop = Color::Hex(top);
        f.style.fillBottom = Color::Hex(bottom);
        f.style.outline = Color::Hex(outline);
        f.style.outlineWidth = outlineWidth;
        f.style.shadow = Color(0, 0, 0, shadowAlpha);
        f.style.shadowOffset = shadowAlpha > 0 ? 2 : 0;
        f.style.shadowBlur = shadowAlpha > 0 ? 2 : 0;
        fonts.push_back(f);
    };
    // Messages on the light inner panel: dark brown ink with a pale rim.
    textFont("fnt/notice_dialog.fnt", {""}, 30, 0x8A4A1A, 0x5C2C0A, 0xFFF6E0, 2, 0);
    // The help pages: smaller, calm dark blue.
    textFont("fnt/help.fnt", {"help_page_"}, 26, 0x2F5F9A, 0x1C3F6E, 0xFFFFFF, 1.5, 0);
    // Counts and labels on the bars and the buy dialog: white on a dark rim.
    textFont("fnt/property_buy.fnt",
             {"property_name_", "property_affect_", "buy_unlock_", "buy_diamond_sure", "diamond_buy_", "buy_how_to_earn"}, 30, 0xFFFFFF, 0xE8F4FF, 0x2A4A7A, 3, 0.4);
    // Rewards: gold with a brown rim.
    textFont("fnt/login_reward.fnt", {"login_reward_info"}, 32, 0xFFF3A0, 0xFFB01E, 0x7A3B00, 3, 0.45);
    textFont("fnt/login_reward1.fnt", {"login_reward_day_"}, 28, 0xFFFFFF, 0xFFE27A, 0x8B4A00, 2.5, 0.35);
    textFont("fnt/flop_reward.fnt", {"flop_reward_"}, 30, 0xFFFBE0, 0xFFC23A, 0x8A3A00, 3, 0.45);
    // The lessons' lines on the cream speech bubble: warm dark brown, a pale rim.
    textFont("fnt/teach.fnt", {"teach_info_"}, 26, 0x6A3410, 0x4A2208, 0xFFFBEF, 1.5, 0);
    // Warnings: red.
    textFont("fnt/gifts_font2.fnt", {"buy_property_no_diamond", "buy_property_short"}, 30, 0xFF6A5A, 0xD8281E, 0xFFFFFF, 2, 0);
    return fonts;
}

}  // namespace

void AddFontJobs(std::vector<Job>& jobs)
{
    for (const FontDef& f : Fonts()) {
        const std::string png = (std::filesystem::path(f.fntPath).parent_path() /
                                 (std::filesystem::path(f.fntPath).stem().string() + ".png")).string();
        jobs.push_back({f.fntPath, {f.fntPath, png}, [f](OutputDir& out) { return WriteFont(f, out); }});
    }
}

}  // namespace assetgen
