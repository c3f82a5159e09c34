// Bitmap-font and TrueType labels: font parsing, layout, wrapping, drawing.
#include <SDL_ttf.h>

#include "engine/Label.h"
#include "tests/engine/WidgetFixture.h"

using namespace eng;

namespace {

// Glyphs: '1' 10x20 advance 12, '2' 9x20 advance 11, '中' 20x20 advance 22;
// kerning 1→2 is -2. Line 7 and 8 are broken on purpose.
const char* kFnt =
    "info face=\"Test\" size=24 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=32 base=26 scaleW=64 scaleH=32 pages=1 packed=0\n"
    "page id=0 file=\"digits.png\"\n"
    "chars count=3\n"
    "char id=49 x=0 y=0 width=10 height=20 xoffset=1 yoffset=4 xadvance=12 page=0 chnl=15\n"
    "char id=50 x=10 y=0 width=9 height=20 xoffset=0 yoffset=4 xadvance=11 page=0 chnl=15\n"
    "char id=51 x=abc y=0 width=9 height=20 xoffset=0 yoffset=4 xadvance=11 page=0 chnl=15\n"
    "frobnicate the glyphs\n"
    "char id=20013 x=20 y=0 width=20 height=20 xoffset=1 yoffset=6 xadvance=22 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=49 second=50 amount=-2\n";

// Before each test this puts a font description and its glyph page side by side in the test's
// directory. The page is a plain white 64x32 picture, matching scaleW and scaleH in kFnt, so a
// label's tint shows up unchanged in the pixels read back.
class LabelTest : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        WriteSolidPng("digits.png", 64, 32, SDL_Color{255, 255, 255, 255});
        ASSERT_TRUE(testsupport::WriteFile(dir_.file("digits.fnt"), kFnt));
    }
};

TEST_F(LabelTest, ParsesGlyphsKerningAndReportsBadLines) {
    BMFontConfiguration* cfg = BMFontConfiguration::getCached("digits.fnt");
    ASSERT_NE(cfg, nullptr);
    EXPECT_EQ(cfg->getLineHeight(), 32);
    EXPECT_EQ(cfg->getBase(), 26);
    ASSERT_EQ(cfg->getGlyphCount(), 3u);
    const BMFontGlyph* one = cfg->glyph('1');
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->rect, Rect(0, 0, 10, 20));
    EXPECT_EQ(one->xOffset, 1);
    EXPECT_EQ(one->yOffset, 4);
    EXPECT_EQ(one->xAdvance, 12);
    // 0x4E2D is the 20013 of the char line, so ids in the file are Unicode code points.
    const BMFontGlyph* zhong = cfg->glyph(0x4E2D);
    ASSERT_NE(zhong, nullptr);
    EXPECT_EQ(zhong->rect, Rect(20, 0, 20, 20));
    // Id 51 is '3'. One unreadable number drops the whole glyph rather than leaving it with a zero
    // in that field.
    EXPECT_EQ(cfg->glyph('3'), nullptr);
    EXPECT_EQ(cfg->kerningAmount('1', '2'), -2);
    // Kerning belongs to an ordered pair: 1 then 2 is in the file, 2 then 1 is not and gives zero.
    EXPECT_EQ(cfg->kerningAmount('2', '1'), 0);
    EXPECT_EQ(cfg->getBadLineCount(), 2);
    EXPECT_TRUE(Logged("digits.fnt:7"));
    EXPECT_TRUE(Logged("digits.fnt:8"));
    ASSERT_EQ(cfg->getPageFiles().size(), 1u);
    // The font names its page by bare file name; the parser returns the path of that file in the
    // font's own directory.
    EXPECT_EQ(cfg->getPageFiles()[0], dir_.file("digits.png"));
    // Cached: the same object the second time.
    EXPECT_EQ(BMFontConfiguration::getCached("digits.fnt"), cfg);
}

// Each file lacks one thing a label needs: the first has no common line and so no line height, the
// second has no glyphs, the third does not exist. Creation answers each with null, which callers
// have to check for.
TEST_F(LabelTest, UnusableFontFilesGiveNoLabel) {
    ASSERT_TRUE(testsupport::WriteFile(dir_.file("nocommon.fnt"), "page id=0 file=\"a.png\"\nchar id=49 x=0 y=0 width=1 height=1 xadvance=1\n"));
    ASSERT_TRUE(testsupport::WriteFile(dir_.file("noglyph.fnt"), "common lineHeight=10 base=8\npage id=0 file=\"a.png\"\n"));
    EXPECT_EQ(LabelBMFont::create("1", "nocommon.fnt"), nullptr);
    EXPECT_EQ(LabelBMFont::create("1", "noglyph.fnt"), nullptr);
    EXPECT_EQ(LabelBMFont::create("1", "missing.fnt"), nullptr);
    EXPECT_TRUE(Logged("missing.fnt"));
}

// Font files claiming absurd sizes: the reader skips the line or ignores the
// field with a line naming it, instead of reserving gigabytes for pages or
// asking the renderer for a glyph a billion pixels tall.
TEST_F(LabelTest, HugeClaimsInFontFilesAreBoundedAndNamed) {
    // `common` opens the file and may hold two lines, `badChar` is an optional bad glyph line, and
    // `logged` is the text expected in the log.
    struct Case {
        const char* name;
        const char* common;
        const char* badChar;
        const char* logged;
    };
    // The numbers are picked to catch silent wrapping as well as sheer size. A width of 4294967306
    // is 2^32 + 10, which would pass as a modest 10 if cut to 32 bits. The second page count does
    // not fit in 64 bits, so that case looks only for "pages=" in the log.
    const Case cases[] = {
        {"pages.fnt", "common lineHeight=32 base=26 pages=2000000000", "", "pages=2000000000"},
        {"pageswrap.fnt", "common lineHeight=32 base=26 pages=99999999999999999999", "", "pages="},
        {"tall.fnt", "common lineHeight=32 base=26 pages=1",
         "char id=50 x=0 y=0 width=10 height=1000000000 xoffset=0 yoffset=0 xadvance=11 page=0", ":3:"},
        {"wide.fnt", "common lineHeight=32 base=26 pages=1",
         "char id=50 x=0 y=0 width=4294967306 height=10 xoffset=0 yoffset=0 xadvance=11 page=0", ":3:"},
        {"farpage.fnt", "common lineHeight=32 base=26 pages=1",
         "char id=50 x=0 y=0 width=10 height=10 xoffset=0 yoffset=0 xadvance=11 page=70000", ":3:"},
        {"lineheight.fnt", "common lineHeight=32 base=26 pages=1\ncommon lineHeight=900000000 base=1", "",
         ":2:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = std::string(c.common) + "\npage id=0 file=\"digits.png\"\n" + c.badChar +
                           "\nchar id=49 x=0 y=0 width=10 height=20 xoffset=1 yoffset=4 xadvance=12 page=0\n";
        if (std::string(c.name) == "lineheight.fnt")
            text = std::string(c.common) + "\nchar id=49 x=0 y=0 width=10 height=20 xoffset=1 yoffset=4 "
                                           "xadvance=12 page=0\npage id=0 file=\"digits.png\"\n";
        ASSERT_TRUE(testsupport::WriteFile(dir_.file(c.name), text));
        BMFontConfiguration* cfg = BMFontConfiguration::getCached(c.name);
        ASSERT_NE(cfg, nullptr);
        EXPECT_LE(cfg->getPageFiles().size(), 256u);
        // '2' is id 50, the glyph of the refused lines. The cases without such a line do not
        // define it either, so the check holds throughout the table.
        EXPECT_EQ(cfg->glyph('2'), nullptr);
        EXPECT_LE(cfg->getLineHeight(), 4096);
        // The first form matches entries like "tall.fnt:3:". The page-count entries hold the field
        // and not a line number right after the file name, so they match through the second form.
        EXPECT_TRUE(Logged(std::string(c.name) + c.logged) || Logged(c.logged));
        // The text contains '2', which these fonts lack: a missing glyph must not stop the label
        // from being made. One line at the accepted height of 32 stays well under the limit of
        // 100.
        LabelBMFont* l = LabelBMFont::create("12", c.name);
        ASSERT_NE(l, nullptr);
        EXPECT_LT(l->getContentSize().height, 100);
    }
}

TEST_F(LabelTest, ContentSizeFollowsAdvancesKerningAndLines) {
    LabelBMFont* label = LabelBMFont::create("12", "digits.fnt");
    ASSERT_NE(label, nullptr);
    // 12 + (-2 kerning) + 11
    EXPECT_EQ(label->getContentSize(), Size(21, 32));
    // The second line is only 12 wide, so the width stays that of the widest line, 21, and the
    // height becomes 2 * 32.
    label->setString("12\n1");
    EXPECT_EQ(label->getContentSize(), Size(21, 64));
    ASSERT_EQ(label->getLines().size(), 2u);
    // Glyph boxes: '1' of the top line sits yoffset below the top, xoffset in.
    ASSERT_EQ(label->getQuads().size(), 3u);
    // Quads are measured from the label's bottom left with y going up. The top line starts at 64,
    // so the glyph's lower edge is 64 - 4 - 20 = 40. The line break itself produces no quad.
    EXPECT_EQ(label->getQuads()[0].dst, Rect(1, 64 - 4 - 20, 10, 20));
    // Centred: the one-glyph second line moves by half the difference.
    label->setAlignment(TextAlignment::Center);
    // Half of the 9 pixels left over is 4.5, rounded down to 4 so glyphs stay on whole pixels.
    // With the xoffset of 1 the quad starts at 5.
    EXPECT_EQ(label->getQuads()[2].dst.origin.x, 1 + std::floor((21 - 12) / 2.0f));
    label->setAlignment(TextAlignment::Right);
    // Right alignment moves the line by the full 9 pixels, so the quad starts at 10.
    EXPECT_EQ(label->getQuads()[2].dst.origin.x, 1 + 21 - 12);
    // Empty text has no lines, so the height is 0 and not one line height.
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    EXPECT_TRUE(label->getQuads().empty());
}

TEST_F(LabelTest, WidthWrapsChineseAndBreaksWithoutSpaces) {
    LabelBMFont* label = LabelBMFont::create("中中中中中", "digits.fnt", 50);
    ASSERT_NE(label, nullptr);
    // 22 per glyph: two fit in 50.
    EXPECT_EQ(label->getLines(), (std::vector<std::string>{"中中", "中中", "中"}));
    // The width is that of the widest line, 2 * 22 = 44, and not the wrapping limit of 50.
    EXPECT_EQ(label->getContentSize(), Size(44, 96));
    // Kerning counts in the wrapping: "12" is 21 wide and "121" is 12 - 2 + 11 + 12 = 33, over the
    // limit of 30. The text has no spaces, so the breaks fall between digits.
    label->setString("1212121");
    label->setWidth(30);
    label->setLineBreakWithoutSpace(true);
    EXPECT_EQ(label->getLines(), (std::vector<std::string>{"12", "12", "12", "1"}));
}

// One input to WrapTextLines with its expected lines. `anywhere` is passed on as the flag that
// allows breaks inside words, and a width of 0 means that only line breaks in the text split it.
struct WrapCase {
    const char* text;
    float width;
    bool anywhere;
    std::vector<std::string> lines;
    // Failures name the case, not its bytes.
    friend void PrintTo(const WrapCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class WrapTextTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTextTest, Lines) {
    const WrapCase& c = GetParam();
    // Each code point counts as 10 wide, so a width of 50 holds five characters and the cases
    // depend on no font.
    auto measure = [](const TextLine& l) { return float(l.size()) * 10; };
    std::vector<std::string> got;
    for (const TextLine& l : WrapTextLines(DecodeUtf8(c.text), c.width, c.anywhere, measure))
        got.push_back(EncodeUtf8(l));
    EXPECT_EQ(got, c.lines) << c.text;
}

// Some limits to keep: a word wider than the line is split even without `anywhere`, a blank line
// between two breaks survives, and empty text gives no lines. U+200B marks are gone from the
// expected lines. In the question cases, 7 + 10 characters fit two lines of 16, so the break
// follows the question mark; at 9 a line the second part's 10 would need a third line, so the
// break goes elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapTextTest,
    ::testing::Values(WrapCase{"aaa bbb", 50, false, {"aaa", "bbb"}},
                      WrapCase{"aa bb cc", 50, false, {"aa bb", "cc"}},
                      WrapCase{"aaaaaaa", 30, false, {"aaa", "aaa", "a"}},
                      WrapCase{"中文字符串", 20, false, {"中文", "字符", "串"}},
                      // Chinese lines are evened out: as many lines, as wide as one another.
                      WrapCase{"ab 中文字", 40, false, {"ab", "中文字"}},
                      // A question followed by more starts a line of its own, where that takes no more lines.
                      WrapCase{"确定要离开吗？离开会失去一点体力哦", 160, false,
                               {"确定要离开吗？", "离开会失去一点体力哦"}},
                      WrapCase{"要离开吗？离开会失去一点体力哦", 90, false, {"要离开吗？离开会", "失去一点体力哦"}},
                      // Word marks (U+200B) keep Chinese words whole; punctuation still ends a line.
                      WrapCase{"失去\u200b一点\u200b体力\u200b哦", 50, false, {"失去一点", "体力哦"}},
                      WrapCase{"清空\u200b顶部\u200b七个\u200b位置，并\u200b至少\u200b获得\u200b一颗星", 100, false,
                               {"清空顶部七个位置，", "并至少获得一颗星"}},
                      WrapCase{"至少\u200b获得\u200b一颗星", 40, false, {"至少获得", "一颗星"}},
                      WrapCase{"至少\u200b获得\u200b一颗星", 30, false, {"至少", "获得", "一颗星"}},
                      // Closing punctuation never opens a line: its character goes down with it.
                      WrapCase{"中文。好", 20, false, {"中", "文。", "好"}},
                      WrapCase{"中文！？好", 30, true, {"中", "文！？", "好"}},
                      WrapCase{"中，文", 20, false, {"中，", "文"}},
                      WrapCase{"abcdef", 40, true, {"abcd", "ef"}},
                      WrapCase{"ab cd", 0, false, {"ab cd"}},
                      WrapCase{"a\n\nb", 0, false, {"a", "", "b"}},
                      WrapCase{"", 50, false, {}}),
    // Chinese texts keep no letters of their own in a name: the index and the width tell them apart.
    [](const ::testing::TestParamInfo<WrapCase>& info) {
        const WrapCase& c = info.param;
        // GoogleTest needs unique names made of letters, digits and underscores, so the width is
        // cut to an integer to keep out a decimal point.
        return "case" + std::to_string(info.index) + "_" + testsupport::CaseName(c.text) + "_width_" +
               std::to_string(int(c.width)) + (c.anywhere ? "_anywhere" : "");
    });

TEST(Utf8Test, MalformedBytesBecomeReplacementCharacters) {
    EXPECT_EQ(DecodeUtf8("a\xE4\xB8\xAD"), (std::vector<uint32_t>{'a', 0x4E2D}));
    // A cut-off sequence gives one U+FFFD per byte, not one for the whole sequence.
    EXPECT_EQ(DecodeUtf8("\xE4\xB8"), (std::vector<uint32_t>{0xFFFD, 0xFFFD}));
    // The literal is split because 'b' is a hex digit and would otherwise be read as part of the
    // \x escape.
    EXPECT_EQ(DecodeUtf8("\xFF" "b"), (std::vector<uint32_t>{0xFFFD, 'b'}));
    EXPECT_EQ(EncodeUtf8({0x4E2D, 'x', 0x1F600}), "\xE4\xB8\xAD" "x" "\xF0\x9F\x98\x80");
}

TEST_F(LabelTest, BitmapLabelDrawsItsGlyphsTinted) {
    LabelBMFont* label = LabelBMFont::create("1", "digits.fnt");
    ASSERT_NE(label, nullptr);
    // With the anchor at the bottom left, the position is the label's lower corner and the glyph's
    // screen box is simply its quad moved by 100.
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(Vec2(100, 100));
    label->setColor(Color3B(255, 0, 0));
    scene()->addChild(label);
    StepFrames(1);
    // The '1' glyph covers x 101..111, y 108..128 (32 - 4 - 20 from the bottom).
    SDL_Color in = PixelAt(105, 115);
    EXPECT_EQ(in.r, 255);
    EXPECT_EQ(in.g, 0);
    // x = 120 lies past the glyph's right edge at 111, so the tint must not reach it.
    SDL_Color out = PixelAt(120, 115);
    EXPECT_EQ(out.r, 0);
}

// --- TrueType ---------------------------------------------------------------------

TEST_F(LabelTest, FamilyNamesResolveToSystemFonts) {
    EXPECT_NE(LabelTTF::ResolveFontFile("DejaVu Sans").find("DejaVuSans"), std::string::npos);
    // Arial and the empty name end up at the same Chinese-capable font. These checks need both
    // that font and DejaVu Sans installed on the machine.
    EXPECT_NE(LabelTTF::ResolveFontFile("Arial").find("wqy-microhei"), std::string::npos);
    EXPECT_NE(LabelTTF::ResolveFontFile("").find("wqy-microhei"), std::string::npos);
}

TEST_F(LabelTest, LongChineseLineWrapsWithinItsWidth) {
    // The box has a fixed width of 200 and a height of 0, which lets it grow with the number of
    // lines.
    const std::string text = "今天是个好日子，我们一起去公园玩耍吧，天气晴朗阳光明媚";
    LabelTTF* label = LabelTTF::create(text, "", 25, Size(200, 0), TextAlignment::Left);
    ASSERT_NE(label, nullptr);
    const auto& lines = label->getLines();
    ASSERT_GE(lines.size(), 3u);
    std::string joined;
    for (const std::string& l : lines) joined += l;
    EXPECT_EQ(joined, text);  // no character lost at the breaks
    // The lines are measured again with SDL_ttf itself, using the same file and size as the label,
    // so the check does not rely on the label's own arithmetic.
    TTF_Font* font = TTF_OpenFont(LabelTTF::ResolveFontFile("").c_str(), 25);
    ASSERT_NE(font, nullptr);
    for (const std::string& l : lines) {
        int w = 0, h = 0;
        TTF_SizeUTF8(font, l.c_str(), &w, &h);
        EXPECT_LE(w, 200) << l;
    }
    const int lineSkip = TTF_FontLineSkip(font);
    TTF_CloseFont(font);
    // With a box width given, the label and its texture keep the full 200 even if the lines are
    // narrower.
    EXPECT_EQ(label->getContentSize(), Size(200, float(lines.size()) * float(lineSkip)));
    ASSERT_NE(label->getTexture(), nullptr);
    EXPECT_EQ(label->getTexture()->getPixelsWide(), 200);
}

TEST_F(LabelTest, SetStringRendersOnlyOnChange) {
    LabelTTF* label = LabelTTF::create("分数", "", 20);
    ASSERT_NE(label, nullptr);
    // Creating the label may already have rendered it, so the count is compared with this starting
    // value rather than with a fixed number.
    const int renders = label->getRenderCount();
    label->setString("分数");
    EXPECT_EQ(label->getRenderCount(), renders);
    label->setString("分数 100");
    EXPECT_EQ(label->getRenderCount(), renders + 1);
    EXPECT_GT(label->getContentSize().width, 0);
}

TEST_F(LabelTest, TextBoxAlignsVertically) {
    // The two labels differ only in vertical alignment, so any difference in where the ink lies
    // comes from that setting.
    LabelTTF* top = LabelTTF::create("A", "DejaVu Sans", 20, Size(100, 100), TextAlignment::Center,
                                     VerticalTextAlignment::Top);
    LabelTTF* bottom = LabelTTF::create("A", "DejaVu Sans", 20, Size(100, 100), TextAlignment::Center,
                                        VerticalTextAlignment::Bottom);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    for (LabelTTF* l : {top, bottom}) {
        l->setAnchorPoint(Vec2(0, 0));
        scene()->addChild(l);
    }
    top->setPosition(Vec2(0, 0));
    // The boxes are 100 wide and start 200 apart, so ink from one cannot be counted for the other.
    bottom->setPosition(Vec2(200, 0));
    StepFrames(1);
    const Frame frame = Grab();
    // Somewhere in the top 30 rows of the first box there is ink; the bottom box has it low.
    auto inkInRows = [&](int x0, int y0, int y1) {
        // Only the middle 40 columns are searched, where a centred letter falls. `y1` is excluded,
        // and the threshold of 128 passes over faint edge pixels.
        for (int y = y0; y < y1; ++y)
            for (int x = x0 + 30; x < x0 + 70; ++x)
                if (frame.at(x, y).r > 128) return true;
        return false;
    };
    // Rows count from the bottom, so 70 to 99 is the upper part of the box. Checking that the
    // opposite part is empty as well rules out a letter that is merely centred or a box filled
    // with ink.
    EXPECT_TRUE(inkInRows(0, 70, 100));
    EXPECT_FALSE(inkInRows(0, 0, 40));
    EXPECT_TRUE(inkInRows(200, 0, 30));
    EXPECT_FALSE(inkInRows(200, 60, 100));
}

}  // namespace
