// TrueType labels: SDL2_ttf renders each wrapped line, the lines are stacked
// into one surface in the label's box and uploaded as one texture.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sys/stat.h>

#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"

namespace eng {

namespace {

// Pixels rendered per label unit. updateTexture multiplies font size and box by it and divides the
// content size by it, so size 20 at scale 1.5 is rasterised at 30 while the layout size stays in
// label units.
float g_pointScale = 1.0f;

const char* const kCjkFonts[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
};
const char* const kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kLatinBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Follows symbolic links and accepts regular files only, so a directory with a font-like name is
// refused.
bool FileExists(const std::string& p) {
    struct stat st {};
    return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string Lower(std::string s) {
    // The cast matters: tolower is undefined for negative values, which the bytes of a UTF-8 name
    // can be where char is signed.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool HasFontExtension(const std::string& name) {
    std::string l = Lower(name);
    auto ends = [&](const char* e) {
        size_t n = std::char_traits<char>::length(e);
        // The length test comes first because l.size() - n would wrap around for a name shorter
        // than the extension.
        return l.size() >= n && l.compare(l.size() - n, n, e) == 0;
    };
    return ends(".ttf") || ends(".ttc") || ends(".otf");
}

struct FontKey {
    std::string file;
    int size;
    // Orders by file, then by size, so one file opened at two sizes makes two entries.
    bool operator<(const FontKey& o) const { return file != o.file ? file < o.file : size < o.size; }
};

// Open fonts are closed when the program ends too: a game or tool that
// showed a text label leaves nothing of SDL_ttf's behind.
struct FontCache {
    std::map<FontKey, TTF_Font*> fonts;
    ~FontCache() {
        for (auto& e : fonts)
            if (e.second) TTF_CloseFont(e.second);
    }
};

std::map<FontKey, TTF_Font*>& Fonts() {
    static FontCache cache;
    return cache.fonts;
}

// Returns a font owned by the cache, which callers must not close, or null. SDL_ttf is started on
// first need, so a program without text labels never starts it from here.
TTF_Font* OpenFont(const std::string& file, int pixelSize) {
    if (file.empty()) return nullptr;
    FontKey key{file, pixelSize};
    auto& fonts = Fonts();
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log("text label: SDL_ttf cannot start: %s", TTF_GetError());
        fonts[key] = nullptr;
        return nullptr;
    }
    // Index 0 picks the first face, which matters for .ttc collections that hold several.
    TTF_Font* font = TTF_OpenFontIndex(file.c_str(), pixelSize, 0);
    if (!font) Log("text label: cannot open font %s: %s", file.c_str(), TTF_GetError());
    fonts[key] = font;  // a failure is remembered so it is logged once
    return font;
}

float MeasureLine(TTF_Font* font, const TextLine& line) {
    // Empty lines and measuring errors both count as zero width, so wrapping carries on.
    if (line.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, EncodeUtf8(line).c_str(), &w, &h) != 0) return 0;
    return float(w);
}

}  // namespace

// Zero, negative and NaN scales become 1, which keeps the divisions in updateTexture valid.
// Existing labels keep their old texture until something makes them render again.
void LabelTTF::setPointScale(float s) { g_pointScale = s > 0 ? s : 1.0f; }
float LabelTTF::getPointScale() { return g_pointScale; }

// Tries a name that looks like a file first, then the DejaVu faces if the name mentions them, then
// the CJK fonts, then plain DejaVu. "DejaVu Sans Bold" gives the bold file, while an unknown
// family or a missing .ttf falls through to the general fonts. Empty means none was found.
std::string LabelTTF::ResolveFontFile(const std::string& fontName) {
    if (HasFontExtension(fontName) || fontName.find('/') != std::string::npos) {
        std::string full = FileUtils::getInstance()->fullPathForFilename(fontName);
        if (FileExists(full)) return full;
        if (FileExists(fontName)) return fontName;
    }
    std::string l = Lower(fontName);
    if (l.find("dejavu") != std::string::npos) {
        const char* f = l.find("bold") != std::string::npos ? kLatinBoldFont : kLatinFont;
        if (FileExists(f)) return f;
    }
    for (const char* f : kCjkFonts)
        if (FileExists(f)) return f;
    if (FileExists(kLatinFont)) return kLatinFont;
    return "";
}

// Labels keep the file name rather than the open font, and updateTexture asks OpenFont again each
// time, so labels survive a purge. Remembered failures are cleared too and will be retried.
void LabelTTF::purgeFontCache() {
    for (auto& e : Fonts())
        if (e.second) TTF_CloseFont(e.second);
    Fonts().clear();
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextAlignment hAlignment,
                           VerticalTextAlignment vAlignment) {
    auto* l = new LabelTTF();
    if (l->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment))
        return static_cast<LabelTTF*>(l->autorelease());
    delete l;
    return nullptr;
}

LabelTTF::~LabelTTF() {
    if (texture_) texture_->release();
}

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextAlignment hAlignment,
                              VerticalTextAlignment vAlignment) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    fontName_ = fontName;
    fontFile_ = ResolveFontFile(fontName);
    // A missing font does not fail creation: the label exists with no lines and no texture, and
    // setFontName can give it a font later.
    if (fontFile_.empty()) Log("text label: no font file for \"%s\"", fontName.c_str());
    fontSize_ = fontSize;
    dimensions_ = dimensions;
    hAlign_ = hAlignment;
    vAlign_ = vAlignment;
    text_ = text;
    updateTexture();
    return true;
}

void LabelTTF::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    updateTexture();
}

void LabelTTF::setFontName(const std::string& name) {
    if (name == fontName_) return;
    fontName_ = name;
    fontFile_ = ResolveFontFile(name);
    updateTexture();
}

void LabelTTF::setFontSize(float size) {
    if (size == fontSize_) return;
    fontSize_ = size;
    updateTexture();
}

void LabelTTF::setDimensions(const Size& d) {
    if (d == dimensions_) return;
    dimensions_ = d;
    updateTexture();
}

void LabelTTF::setHorizontalAlignment(TextAlignment a) {
    if (a == hAlign_) return;
    hAlign_ = a;
    updateTexture();
}

void LabelTTF::setVerticalAlignment(VerticalTextAlignment a) {
    if (a == vAlign_) return;
    vAlign_ = a;
    updateTexture();
}

// Renders the text anew and replaces texture, lines and content size. All layout here is in
// pixels; only the final content size goes back to label units.
void LabelTTF::updateTexture() {
    if (texture_) {
        texture_->release();
        texture_ = nullptr;
    }
    lines_.clear();
    textSize_ = Size();
    // At least one pixel, so a tiny or zero font size still asks for a valid size.
    const int pixelSize = std::max(1, int(std::lround(fontSize_ * g_pointScale)));
    TTF_Font* font = OpenFont(fontFile_, pixelSize);
    std::vector<TextLine> lines;
    if (font && !text_.empty()) {
        // The wrap width is scaled because MeasureLine answers in pixels of the scaled font.
        lines = WrapTextLines(DecodeUtf8(text_), dimensions_.width * g_pointScale, false,
                              [font](const TextLine& l) { return MeasureLine(font, l); });
    }
    int lineSkip = font ? TTF_FontLineSkip(font) : 0;
    float textW = 0;
    std::vector<SDL_Surface*> rendered;
    for (const TextLine& l : lines) {
        std::string s = EncodeUtf8(l);
        lines_.push_back(s);
        SDL_Surface* surf = nullptr;
        if (!s.empty()) {
            // Rendered in white so draw can tint it; a colour or opacity change then needs no new
            // texture.
            surf = TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255});
            if (!surf) Log("text label: cannot render \"%s\": %s", s.c_str(), TTF_GetError());
        }
        if (surf) textW = std::max(textW, float(surf->w));
        // Null is stored as well for blank or failed lines, so the index still gives the row and a
        // blank line keeps its height.
        rendered.push_back(surf);
    }
    textSize_ = Size(textW, float(lineSkip) * float(lines.size()));
    // The box: the dimensions (scaled to pixels) where given, else the text.
    const float boxW = dimensions_.width > 0 ? dimensions_.width * g_pointScale : textSize_.width;
    const float boxH = dimensions_.height > 0 ? dimensions_.height * g_pointScale : textSize_.height;
    // Rounded up so a fractional box keeps its last partial pixel: 120.4 becomes 121.
    const int w = int(std::ceil(boxW)), h = int(std::ceil(boxH));
    if (w > 0 && h > 0 && !rendered.empty()) {
        SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (block) {
            // Transparent but white, so empty pixels differ from the glyphs in alpha alone.
            SDL_FillRect(block, nullptr, SDL_MapRGBA(block->format, 255, 255, 255, 0));
            float top = 0;
            // A box 100 high with 60 of text starts 20 down when centred and 40 when at the
            // bottom. Text taller than the box gives a negative top, and the blit clips what falls
            // outside.
            if (vAlign_ == VerticalTextAlignment::Center) top = std::floor((boxH - textSize_.height) * 0.5f);
            else if (vAlign_ == VerticalTextAlignment::Bottom) top = boxH - textSize_.height;
            for (size_t i = 0; i < rendered.size(); ++i) {
                SDL_Surface* s = rendered[i];
                if (!s) continue;
                float x = 0;
                if (hAlign_ == TextAlignment::Center) x = std::floor((boxW - float(s->w)) * 0.5f);
                else if (hAlign_ == TextAlignment::Right) x = boxW - float(s->w);
                SDL_Rect dst{int(x), int(top) + int(i) * lineSkip, s->w, s->h};
                // Copies the glyph pixels with their alpha as they are, instead of blending them
                // into the block.
                SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
                SDL_BlitSurface(s, nullptr, block, &dst);
            }
            // Without a renderer no texture is made, but lines and sizes are still worked out.
            if (TextureCache::getInstance()->getRenderer()) {
                texture_ = Texture2D::createWithSurface(block);
                if (texture_) texture_->retain();
            }
            SDL_FreeSurface(block);
        }
    }
    // Done outside the block test so the line surfaces are freed even when no block could be made.
    for (SDL_Surface* s : rendered)
        if (s) SDL_FreeSurface(s);
    // Counts runs of this method, including those that produce no texture.
    ++renderCount_;
    setContentSize(Size(boxW / g_pointScale, boxH / g_pointScale));
}

void LabelTTF::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!texture_) return;
    const Color3B& c = getDisplayedColor();
    // Stretches the whole texture over the content size, which cancels the point scale: 300 pixels
    // made at scale 1.5 cover 200 units.
    renderer->drawTexture(texture_, Rect(0, 0, float(texture_->getPixelsWide()), float(texture_->getPixelsHigh())),
                          false, Rect(0, 0, contentSize_.width, contentSize_.height), transform,
                          Color4B(c.r, c.g, c.b, getDisplayedOpacity()), BlendMode::Alpha);
}

}  // namespace eng
