#pragma once
// Text labels. LabelBMFont lays out glyphs of an AngelCode BMFont (TEXT .fnt
// with its page image); LabelTTF renders a TrueType font through SDL2_ttf into
// one texture. Both wrap lines to a width, align lines left/centre/right and
// take the node's colour and opacity as a tint. Text is UTF-8.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Node.h"

namespace eng {

class Texture2D;

enum class TextAlignment { Left, Center, Right };
enum class VerticalTextAlignment { Top, Center, Bottom };

// Decodes UTF-8 into code points; a malformed byte becomes U+FFFD.
std::vector<uint32_t> DecodeUtf8(const std::string& text);
std::string EncodeUtf8(const std::vector<uint32_t>& codepoints);
// Scripts written without spaces between words (CJK ideographs, kana,
// hangul, full-width forms): a line may break before or after any of them.
bool IsBreakAnywhereCodepoint(uint32_t cp);
using TextLine = std::vector<uint32_t>;
// Splits text at "\n" and wraps each paragraph so that `measure` of every
// line stays within maxWidth (0: no wrapping). Lines break at spaces (which
// are dropped), around CJK characters, or anywhere when breakAnywhere; never
// before closing CJK punctuation ("，", "。", "！"), which stays with the
// character before it. A paragraph with word marks (U+200B, dropped) between
// its CJK words breaks its CJK text only at those marks and after punctuation.
// A paragraph with CJK characters is evened out: it takes as few lines as
// fit, each as wide as the others. A word wider than the limit is cut where
// it overflows.
std::vector<TextLine> WrapTextLines(const TextLine& text, float maxWidth, bool breakAnywhere,
                                    const std::function<float(const TextLine&)>& measure);

struct BMFontGlyph {
    uint32_t id = 0;
    Rect rect;  // in the page image, pixels, top-left origin
    int xOffset = 0, yOffset = 0, xAdvance = 0;
    int page = 0;
};

// One parsed .fnt file. Parsed configurations are cached by full path.
class BMFontConfiguration : public Ref {
public:
    // The cached configuration of a font file (asset name or path), parsed on
    // first use; null with a log line when the file is missing or unusable.
    static BMFontConfiguration* getCached(const std::string& fntFile);
    static void purgeCache();
    // Parses .fnt text. Lines that cannot be read are logged (file and line
    // number) and skipped; false when no usable glyph or no common line remains.
    static BMFontConfiguration* createWithText(const std::string& text, const std::string& fntPath);

    int getLineHeight() const { return lineHeight_; }
    int getBase() const { return base_; }
    // Page image paths resolved beside the .fnt file, by page id.
    const std::vector<std::string>& getPageFiles() const { return pages_; }
    const BMFontGlyph* glyph(uint32_t id) const;
    size_t getGlyphCount() const { return glyphs_.size(); }
    int kerningAmount(uint32_t first, uint32_t second) const;
    const std::string& getPath() const { return path_; }
    // Lines that were skipped while parsing (for tests and diagnostics).
    int getBadLineCount() const { return badLines_; }
    // Logs a missing glyph once per code point.
    void reportMissingGlyph(uint32_t cp);

private:
    bool parse(const std::string& text, const std::string& fntPath);
    std::string path_;
    int lineHeight_ = 0, base_ = 0;
    std::vector<std::string> pages_;
    std::unordered_map<uint32_t, BMFontGlyph> glyphs_;
    std::unordered_map<uint64_t, int> kernings_;
    std::set<uint32_t> reportedMissing_;
    int badLines_ = 0;
    bool haveCommon_ = false;
};

class LabelBMFont : public Node {
public:
    // `width` 0: no wrapping. Null when the font cannot be read.
    static LabelBMFont* create(const std::string& text, const std::string& fntFile, float width = 0,
                               TextAlignment alignment = TextAlignment::Left);
    ~LabelBMFont() override;
    bool initWithString(const std::string& text, const std::string& fntFile, float width,
                        TextAlignment alignment);

    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setCString(const char* text) { setString(text ? text : ""); }
    void setAlignment(TextAlignment a);
    TextAlignment getAlignment() const { return alignment_; }
    // Lines longer than this are wrapped (0: only at "\n").
    void setWidth(float width);
    float getWidth() const { return width_; }
    // On: a line may break between any two characters, not only at spaces.
    void setLineBreakWithoutSpace(bool on);
    bool isLineBreakWithoutSpace() const { return breakWithoutSpace_; }
    bool setFntFile(const std::string& fntFile);
    BMFontConfiguration* getConfiguration() const { return config_; }
    void setBlendMode(BlendMode b) { blend_ = b; }

    // The laid-out text, one entry per line (for tests and measuring).
    const std::vector<std::string>& getLines() const { return lines_; }
    struct GlyphQuad { int page; Rect src; Rect dst; };  // dst in content space
    const std::vector<GlyphQuad>& getQuads() const { return quads_; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

private:
    void updateLabel();
    std::string text_;
    BMFontConfiguration* config_ = nullptr;
    std::vector<Texture2D*> pageTextures_;
    float width_ = 0;
    TextAlignment alignment_ = TextAlignment::Left;
    bool breakWithoutSpace_ = false;
    BlendMode blend_ = BlendMode::Alpha;
    std::vector<std::string> lines_;
    std::vector<GlyphQuad> quads_;
};

class LabelTTF : public Node {
public:
    // `fontName`: a font file (asset name or path) or a family name; family
    // names resolve to the system's DejaVu Sans when they ask for it and to the
    // CJK-capable WenQuanYi Micro Hei otherwise (the game's texts are mostly Chinese).
    // `dimensions` 0 x 0: as large as the text; width only: wrap to it.
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size(),
                            TextAlignment hAlignment = TextAlignment::Center,
                            VerticalTextAlignment vAlignment = VerticalTextAlignment::Top);
    ~LabelTTF() override;
    bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                        const Size& dimensions, TextAlignment hAlignment,
                        VerticalTextAlignment vAlignment);

    // Re-renders only when the text actually changes.
    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setDimensions(const Size& d);
    const Size& getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextAlignment a);
    TextAlignment getHorizontalAlignment() const { return hAlign_; }
    void setVerticalAlignment(VerticalTextAlignment a);
    VerticalTextAlignment getVerticalAlignment() const { return vAlign_; }

    // Font sizes are multiplied by this before rendering (pixels per point).
    static void setPointScale(float s);
    static float getPointScale();
    // The font file a name resolves to ("" when none can be found).
    static std::string ResolveFontFile(const std::string& fontName);
    // Closes every cached font (tests, shutdown).
    static void purgeFontCache();

    const std::vector<std::string>& getLines() const { return lines_; }
    Texture2D* getTexture() const { return texture_; }
    // How many times the text was rendered (tests check that unchanged text is not re-rendered).
    int getRenderCount() const { return renderCount_; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

private:
    void updateTexture();
    std::string text_, fontName_, fontFile_;
    float fontSize_ = 12;
    Size dimensions_;
    TextAlignment hAlign_ = TextAlignment::Center;
    VerticalTextAlignment vAlign_ = VerticalTextAlignment::Top;
    std::vector<std::string> lines_;
    Texture2D* texture_ = nullptr;
    Size textSize_;  // of the rendered text block
    int renderCount_ = 0;
};

}  // namespace eng
