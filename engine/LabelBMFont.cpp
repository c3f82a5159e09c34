// Bitmap-font labels: the .fnt reader, its cache, and glyph layout.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"

namespace eng {

namespace {

// The parsed fonts, kept for the life of the process; let go of at its end,
// so nothing the fonts hold is left behind.
struct FontCacheMap : std::map<std::string, BMFontConfiguration*> {
    // Gives back the one reference that getCached took for each entry. A label still using a font
    // holds its own reference from setFntFile.
    ~FontCacheMap() {
        for (auto& e : *this) e.second->release();
    }
};

// Built on the first call, so the map is ready whatever order static objects start in. Callers see
// the plain map type, but the static object is a FontCacheMap, so its releasing destructor still
// runs.
std::map<std::string, BMFontConfiguration*>& FontCache() {
    static FontCacheMap cache;
    return cache;
}

// Keeps the trailing slash so a page name can be appended directly: "fonts/a.fnt" gives "fonts/",
// and a bare "a.fnt" gives an empty string.
std::string DirectoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Splits `key=value key="quoted value"` pairs after the line's tag.
bool ParseFields(const std::string& line, std::string& tag, std::map<std::string, std::string>& fields) {
    size_t i = 0, n = line.size();
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < n && line[i] != ' ' && line[i] != '\t') ++i;
    tag = line.substr(start, i - start);
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= n) break;
        size_t keyStart = i;
        while (i < n && line[i] != '=' && line[i] != ' ') ++i;
        // A word with no '=' right after it fails the whole line, and parse then skips that line.
        if (i >= n || line[i] != '=') return false;
        std::string key = line.substr(keyStart, i - keyStart);
        ++i;
        std::string value;
        if (i < n && line[i] == '"') {
            // Quotes let a value hold spaces, as in file="my font.png". There is no escape, so the
            // next quote ends the value.
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t vs = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(vs, i - vs);
        }
        // A repeated key keeps its last value.
        fields[key] = value;
    }
    return true;
}

// Accepts a whole decimal number or fails and leaves out untouched, which lets optional fields
// keep their defaults. "12" passes; "12px", an empty value and a missing key fail.
bool ToInt(const std::map<std::string, std::string>& f, const char* key, int& out) {
    auto it = f.find(key);
    // An empty value has to be caught here: strtol would return 0 with end on the terminator,
    // which looks like a good number.
    if (it == f.end() || it->second.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a stale ERANGE would reject a good
    // value.
    errno = 0;
    long v = std::strtol(it->second.c_str(), &end, 10);
    // Where long is wider than int, 3000000000 raises no ERANGE, so the int range is tested
    // separately before the cast.
    if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    out = int(v);
    return true;
}

// Limits a font file may claim: no texture is larger than this a side, and a
// font has at most as many pages as a page id can name.
constexpr int kMaxFontPages = 256;
constexpr int kMaxFontSide = 16384;
// Bounds line height and glyph width and height, and in both directions the base, offsets and
// advance.
constexpr int kMaxGlyphMetric = 4096;

bool Within(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

// Parses a font on its first request and shares it afterwards. The cache owns the reference, so a
// caller that stores the pointer must retain it, or purgeCache may free it. Failures are not
// stored; the next request tries the file again.
BMFontConfiguration* BMFontConfiguration::getCached(const std::string& fntFile) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(fntFile);
    if (full.empty()) {
        Log("bitmap font %s: file not found", fntFile.c_str());
        return nullptr;
    }
    auto& cache = FontCache();
    // The key is the resolved path, so different names for one file share an entry.
    auto it = cache.find(full);
    if (it != cache.end()) return it->second;
    std::string text;
    if (!FileUtils::getInstance()->getFileData(full, text)) {
        Log("bitmap font %s: cannot be read", full.c_str());
        return nullptr;
    }
    BMFontConfiguration* config = createWithText(text, full);
    if (!config) return nullptr;
    // createWithText returns an autoreleased object; this reference keeps it alive in the map.
    config->retain();
    cache[full] = config;
    return config;
}

// Labels in use keep their font through their own reference. A later getCached for the same file
// parses it into a new object.
void BMFontConfiguration::purgeCache() {
    auto& cache = FontCache();
    for (auto& e : cache) e.second->release();
    cache.clear();
}

BMFontConfiguration* BMFontConfiguration::createWithText(const std::string& text, const std::string& fntPath) {
    auto* c = new BMFontConfiguration();
    if (!c->parse(text, fntPath)) {
        delete c;
        return nullptr;
    }
    c->autorelease();
    return c;
}

// A bad line is logged, counted and skipped, so one damaged glyph does not cost the whole font.
// The call fails only at the end, when there was no usable common line, no glyph, or no image for
// page 0.
bool BMFontConfiguration::parse(const std::string& text, const std::string& fntPath) {
    path_ = fntPath;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    const std::string dir = DirectoryOf(fntPath);
    auto bad = [&](const char* why) {
        ++badLines_;
        Log("bitmap font %s:%d: %s, line skipped", fntPath.c_str(), lineNo, why);
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // getline strips just the newline, so a file with CRLF endings leaves a carriage return
        // here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string tag;
        std::map<std::string, std::string> f;
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (!ParseFields(line, tag, f)) { bad("malformed key=value pairs"); continue; }
        // These tags are known but their fields are not needed; without this test they would be
        // reported as unknown.
        if (tag == "info" || tag == "chars" || tag == "kernings") continue;
        if (tag == "common") {
            int lineHeight = 0;
            if (!ToInt(f, "lineHeight", lineHeight) || !Within(lineHeight, 1, kMaxGlyphMetric)) {
                bad("no usable lineHeight");
                continue;
            }
            lineHeight_ = lineHeight;
            // A missing or out-of-range base is not an error; the line height stands in for it.
            if (!ToInt(f, "base", base_) || !Within(base_, -kMaxGlyphMetric, kMaxGlyphMetric)) base_ = lineHeight_;
            haveCommon_ = true;
            int pages = 1;
            if (f.count("pages") && (!ToInt(f, "pages", pages) || !Within(pages, 1, kMaxFontPages))) {
                Log("bitmap font %s:%d: pages=%s is not 1 to %d, the page lines decide", fntPath.c_str(), lineNo,
                    f["pages"].c_str(), kMaxFontPages);
            } else if (pages > 1) {
                // Makes empty slots for the page lines to fill. A slot still empty at the end is
                // skipped when textures are loaded, except page 0, which must be present.
                pages_.resize(size_t(pages));
            }
        } else if (tag == "page") {
            int id = 0;
            auto file = f.find("file");
            if (!ToInt(f, "id", id) || id < 0 || id > 255 || file == f.end() || file->second.empty()) {
                bad("page without id or file");
                continue;
            }
            // Page lines may come in any order: id 2 arriving first makes three slots, with 0 and
            // 1 empty until their own lines come.
            if (pages_.size() <= size_t(id)) pages_.resize(size_t(id) + 1);
            pages_[size_t(id)] = dir + file->second;
        } else if (tag == "char") {
            BMFontGlyph g;
            int id = 0, x = 0, y = 0, w = 0, h = 0;
            if (!ToInt(f, "id", id) || !ToInt(f, "x", x) || !ToInt(f, "y", y) || !ToInt(f, "width", w) ||
                !ToInt(f, "height", h) || !ToInt(f, "xadvance", g.xAdvance) || id < 0 || w < 0 || h < 0) {
                bad("char needs id, x, y, width, height and xadvance");
                continue;
            }
            // These three are optional, so the results are ignored and a failed read keeps the
            // glyph's starting value.
            ToInt(f, "xoffset", g.xOffset);
            ToInt(f, "yoffset", g.yOffset);
            ToInt(f, "page", g.page);
            // Tested while the values are still ints, before the casts below. 0x10FFFF is the last
            // Unicode code point. A page within range may still be one this font lacks; draw skips
            // such quads.
            if (id > 0x10FFFF || !Within(x, 0, kMaxFontSide) || !Within(y, 0, kMaxFontSide) ||
                w > kMaxGlyphMetric || h > kMaxGlyphMetric || !Within(g.xAdvance, -kMaxGlyphMetric, kMaxGlyphMetric) ||
                !Within(g.xOffset, -kMaxGlyphMetric, kMaxGlyphMetric) ||
                !Within(g.yOffset, -kMaxGlyphMetric, kMaxGlyphMetric) || !Within(g.page, 0, kMaxFontPages - 1)) {
                bad("char id, position, size or page out of range");
                continue;
            }
            g.id = uint32_t(id);
            g.rect = Rect(float(x), float(y), float(w), float(h));
            glyphs_[g.id] = g;
        } else if (tag == "kerning") {
            int first = 0, second = 0, amount = 0;
            if (!ToInt(f, "first", first) || !ToInt(f, "second", second) || !ToInt(f, "amount", amount)) {
                bad("kerning needs first, second and amount");
                continue;
            }
            // Packs the pair into one key with first in the upper half: 65 and 86 give
            // 0x4100000056. The cast to uint32_t keeps a negative second from spreading sign bits
            // over first. kerningAmount must build its key the same way.
            kernings_[(uint64_t(uint32_t(first)) << 32) | uint32_t(second)] = amount;
        } else {
            bad("unknown tag");
        }
    }
    if (!haveCommon_) {
        Log("bitmap font %s: no common line with lineHeight", fntPath.c_str());
        return false;
    }
    if (glyphs_.empty()) {
        Log("bitmap font %s: no glyphs", fntPath.c_str());
        return false;
    }
    if (pages_.empty() || pages_[0].empty()) {
        Log("bitmap font %s: no page image", fntPath.c_str());
        return false;
    }
    return true;
}

// Null means the font has no such glyph. Otherwise the pointer leads into the font's own map, so
// it must not outlive the font.
const BMFontGlyph* BMFontConfiguration::glyph(uint32_t id) const {
    auto it = glyphs_.find(id);
    return it == glyphs_.end() ? nullptr : &it->second;
}

int BMFontConfiguration::kerningAmount(uint32_t first, uint32_t second) const {
    if (kernings_.empty()) return 0;
    auto it = kernings_.find((uint64_t(first) << 32) | second);
    return it == kernings_.end() ? 0 : it->second;
}

void BMFontConfiguration::reportMissingGlyph(uint32_t cp) {
    // insert reports true just for a new element, so a code point is logged once per font object
    // however often the layout runs.
    if (reportedMissing_.insert(cp).second)
        Log("bitmap font %s: no glyph for U+%04X", path_.c_str(), unsigned(cp));
}

// --- LabelBMFont -------------------------------------------------------------

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile, float width,
                                 TextAlignment alignment) {
    auto* l = new LabelBMFont();
    if (l->initWithString(text, fntFile, width, alignment)) return static_cast<LabelBMFont*>(l->autorelease());
    delete l;
    return nullptr;
}

LabelBMFont::~LabelBMFont() {
    for (Texture2D* t : pageTextures_) if (t) t->release();
    if (config_) config_->release();
}

bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile, float width,
                                 TextAlignment alignment) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    width_ = width;
    alignment_ = alignment;
    // A new label's text is still empty here, so the layout run inside setFntFile has nothing to
    // place; the updateLabel call below does the real one.
    if (!setFntFile(fntFile)) return false;
    text_ = text;
    updateLabel();
    return true;
}

bool LabelBMFont::setFntFile(const std::string& fntFile) {
    BMFontConfiguration* config = BMFontConfiguration::getCached(fntFile);
    if (!config) return false;
    // A failed lookup has already returned, leaving the old font and textures in place. Retaining
    // before releasing keeps the count above zero when both are the same object.
    config->retain();
    if (config_) config_->release();
    config_ = config;
    for (Texture2D* t : pageTextures_) if (t) t->release();
    // One slot per page, including pages that fail to load, so a glyph's page number indexes this
    // list directly.
    pageTextures_.assign(config_->getPageFiles().size(), nullptr);
    // Without a renderer (layout-only tests) there is nothing to make textures
    // for; the layout still works.
    if (TextureCache::getInstance()->getRenderer()) {
        for (size_t i = 0; i < pageTextures_.size(); ++i) {
            if (config_->getPageFiles()[i].empty()) continue;
            Texture2D* t = TextureCache::getInstance()->addImage(config_->getPageFiles()[i]);
            if (t) t->retain();
            pageTextures_[i] = t;
        }
    }
    updateLabel();
    return true;
}

void LabelBMFont::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    updateLabel();
}

void LabelBMFont::setAlignment(TextAlignment a) {
    if (a == alignment_) return;
    alignment_ = a;
    updateLabel();
}

void LabelBMFont::setWidth(float width) {
    if (width == width_) return;
    width_ = width;
    updateLabel();
}

void LabelBMFont::setLineBreakWithoutSpace(bool on) {
    if (on == breakWithoutSpace_) return;
    breakWithoutSpace_ = on;
    updateLabel();
}

// Rebuilds lines, quads and content size from the current text, font, width and alignment. It
// takes two passes, because alignment needs the longest line's width before any glyph can be
// placed.
void LabelBMFont::updateLabel() {
    lines_.clear();
    quads_.clear();
    if (!config_) return;
    BMFontConfiguration* cfg = config_;
    // Adds up advances plus kerning between neighbours: advances 10 and 12 with kerning -2 give
    // 20. It must match the placing loop below, or aligned lines would be off. A missing glyph is
    // skipped without resetting prev, so kerning joins the glyphs on either side.
    auto measure = [cfg](const TextLine& line) {
        float w = 0;
        uint32_t prev = 0;
        for (uint32_t cp : line) {
            const BMFontGlyph* g = cfg->glyph(cp);
            if (!g) continue;
            if (prev) w += float(cfg->kerningAmount(prev, cp));
            w += float(g->xAdvance);
            prev = cp;
        }
        return w;
    };
    std::vector<TextLine> lines = WrapTextLines(DecodeUtf8(text_), width_, breakWithoutSpace_, measure);
    const float lineHeight = float(cfg->getLineHeight());
    float longest = 0;
    std::vector<float> widths;
    for (const TextLine& l : lines) {
        widths.push_back(measure(l));
        longest = std::max(longest, widths.back());
        lines_.push_back(EncodeUtf8(l));
    }
    const float height = lineHeight * float(lines.size());
    for (size_t li = 0; li < lines.size(); ++li) {
        float shift = 0;
        if (alignment_ == TextAlignment::Center) shift = std::floor((longest - widths[li]) * 0.5f);
        else if (alignment_ == TextAlignment::Right) shift = longest - widths[li];
        // y grows upward and the first line is highest: two lines of height 20 have their tops at
        // 40 and 20.
        const float top = height - lineHeight * float(li);
        float x = shift;
        uint32_t prev = 0;
        for (uint32_t cp : lines[li]) {
            const BMFontGlyph* g = cfg->glyph(cp);
            if (!g) {
                // A font without a space or tab glyph is not worth a log entry; the character just
                // takes no room.
                if (cp != ' ' && cp != '\t') cfg->reportMissingGlyph(cp);
                continue;
            }
            if (prev) x += float(cfg->kerningAmount(prev, cp));
            prev = cp;
            // A glyph with no area, such as a space, gets no quad but still moves x on below.
            if (g->rect.size.width > 0 && g->rect.size.height > 0) {
                // yOffset counts down from the line's top, while the rect starts at its lower
                // edge: top 40, offset 3 and height 12 give y 25.
                Rect dst(x + float(g->xOffset), top - float(g->yOffset) - g->rect.size.height,
                         g->rect.size.width, g->rect.size.height);
                quads_.push_back({g->page, g->rect, dst});
            }
            x += float(g->xAdvance);
        }
    }
    setContentSize(Size(longest, height));
}

void LabelBMFont::draw(Renderer* renderer, const AffineTransform& transform) {
    if (quads_.empty()) return;
    const Color3B& c = getDisplayedColor();
    const Color4B tint(c.r, c.g, c.b, getDisplayedOpacity());
    for (const GlyphQuad& q : quads_) {
        // Skips glyphs whose page the font does not list or whose image did not load; the rest of
        // the text still draws.
        if (q.page < 0 || size_t(q.page) >= pageTextures_.size()) continue;
        Texture2D* tex = pageTextures_[size_t(q.page)];
        if (!tex) continue;
        renderer->drawTexture(tex, q.src, false, q.dst, transform, tint, blend_);
    }
}

}  // namespace eng
