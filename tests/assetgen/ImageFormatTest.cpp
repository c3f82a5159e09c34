// Scrambling, PNG output and the sprite-sheet packer, including the rotated path.
#include "tests/assetgen/AssetFiles.h"
#include "tests/assetgen/PlistReader.h"
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/SpriteSheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace assetgen_test;

namespace {

// The eight bytes that open every PNG file. The hex escape ends before the P because P is not a
// hex digit.
const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

TEST(Scramble, ChangesOnlyTheFirstHundredBytesAndUndoesItself)
{
    // Twelve characters, a length the expected value below repeats as i % 12; change both
    // together.
    const std::string key = "Qb7!mK2@xZ9p";
    // The lengths cover an empty string, data shorter than the key, both sides of the 100-byte
    // limit and data well past it.
    for (size_t len : {0u, 1u, 11u, 99u, 100u, 101u, 257u}) {
        std::string original(len, '\0');
        for (size_t i = 0; i < len; ++i)
            original[i] = static_cast<char>(i * 37 + 5);
        std::string data = original;
        assetgen::ScrambleImageBytes(data, key);
        ASSERT_EQ(data.size(), len);
        for (size_t i = 0; i < len; ++i) {
            // Byte 99 is still combined with key[3], since 99 % 12 is 3, while byte 100 must come
            // through unchanged.
            const char expect = i < 100 ? static_cast<char>(original[i] ^ key[i % 12]) : original[i];
            ASSERT_EQ(data[i], expect) << "length " << len << " byte " << i;
        }
        // XOR with the same key byte twice cancels out, so one function both scrambles and
        // restores.
        assetgen::ScrambleImageBytes(data, key);
        EXPECT_EQ(data, original) << "length " << len;
    }
}

TEST(GeneratedImages, EveryPngIsScrambledAndUnscramblesToRgba)
{
    namespace fs = std::filesystem;
    int count = 0;
    for (const auto& e : fs::recursive_directory_iterator(AssetRoot())) {
        if (e.path().extension() != ".png")
            continue;
        const std::string rel = fs::relative(e.path(), AssetRoot()).string();
        std::string raw = ReadAsset(rel);
        // Must stop the test here, because the header bytes are indexed directly further down.
        ASSERT_GT(raw.size(), 100u) << rel;
        EXPECT_NE(raw.substr(0, 8), kPngSignature) << rel << " is stored unscrambled";
        // Works in place, so from here on raw holds the plain PNG that the header checks read.
        assetgen::ScrambleImageBytes(raw, ImageKey());
        EXPECT_EQ(raw.substr(0, 8), kPngSignature) << rel;
        // IHDR: 8-bit depth, colour type 6 (RGBA).
        EXPECT_EQ(static_cast<unsigned char>(raw[24]), 8) << rel;
        // 8 signature bytes, 8 for the chunk's length and type and 4 each for width and height put
        // the depth at 24 and the colour type at 25.
        EXPECT_EQ(static_cast<unsigned char>(raw[25]), 6) << rel;
        EXPECT_TRUE(LoadImage(rel)) << rel << ": " << IMG_GetError();
        ++count;
    }
    // Without this, a directory walk that finds no images would pass.
    EXPECT_GT(count, 20);
}

TEST(Packer, RotatedFramesAreStoredAQuarterTurnClockwise)
{
    // A tall frame with one red pixel block at its top-left and a blue one at
    // its bottom-left; after a clockwise turn they sit top-right and top-left.
    assetgen::SheetDef def;
    def.plistPath = "t.plist";
    def.pngPath = "t.png";
    def.frames.push_back({"tall.png", 20, 60, [](cairo_t* cr, double, double) {
                               cairo_set_source_rgba(cr, 0, 1, 0, 1);
                               // Green covers the whole source, so trimming removes nothing and
                               // the size stays 20 x 60. The corner blocks are painted over it
                               // afterwards.
                               cairo_rectangle(cr, 0, 0, 20, 60);
                               cairo_fill(cr);
                               cairo_set_source_rgba(cr, 1, 0, 0, 1);
                               cairo_rectangle(cr, 0, 0, 4, 4);
                               cairo_fill(cr);
                               cairo_set_source_rgba(cr, 0, 0, 1, 1);
                               cairo_rectangle(cr, 0, 56, 4, 4);
                               cairo_fill(cr);
                           }});
    def.frames.push_back({"wide.png", 40, 10, [](cairo_t* cr, double, double) {
                               cairo_set_source_rgba(cr, 1, 1, 0, 1);
                               // Leaves equal margins, 5 at left and right and 2 at top and
                               // bottom, so the trimmed centre (20, 5) is the source centre and
                               // both offsets are 0.
                               cairo_rectangle(cr, 5, 2, 30, 6);
                               cairo_fill(cr);
                           }});
    assetgen::PackedSheet sheet = assetgen::PackSheet(def);
    ASSERT_EQ(sheet.frames.size(), 2u);
    // Looking frames up by name keeps the test independent of the order in which the packer
    // returns them.
    std::map<std::string, assetgen::PackedFrame> byName;
    for (const auto& f : sheet.frames)
        byName[f.name] = f;
    const auto& tall = byName["tall.png"];
    EXPECT_TRUE(tall.rotated);
    // w and h describe the frame before its turn, even when rotated is set.
    EXPECT_EQ(tall.w, 20);
    EXPECT_EQ(tall.h, 60);
    const auto& wide = byName["wide.png"];
    EXPECT_FALSE(wide.rotated);
    EXPECT_EQ(wide.trimX, 5);
    EXPECT_EQ(wide.trimY, 2);
    EXPECT_EQ(wide.w, 30);
    EXPECT_EQ(wide.offsetX, 0);
    EXPECT_EQ(wide.offsetY, 0);

    // SDL reads straight from the string's memory without copying it, so sheet has to outlive the
    // decoding.
    SDL_RWops* rw = SDL_RWFromConstMem(sheet.png.data(), static_cast<int>(sheet.png.size()));
    SDL_Surface* decoded = IMG_LoadPNG_RW(rw);
    // IMG_LoadPNG_RW leaves the stream open. Closing it before the null check also releases it
    // when decoding fails.
    SDL_RWclose(rw);
    ASSERT_NE(decoded, nullptr);
    // RGBA32 fixes the byte order as R, G, B, A on any platform, which px relies on.
    Surface img(SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0));
    SDL_FreeSurface(decoded);
    ASSERT_TRUE(img);
    auto px = [&](int x, int y) {
        // Rows are pitch bytes apart, which can be more than width * 4.
        const uint8_t* p = static_cast<const uint8_t*>(img->pixels) + y * img->pitch + x * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // Occupies h x w in the texture.
    EXPECT_EQ(px(tall.x + tall.h - 1, tall.y), (std::array<int, 3>{255, 0, 0}));
    // A source pixel (sx, sy) lands at (h - 1 - sy, sx), so blue (0, 59) goes to (0, 0).
    EXPECT_EQ(px(tall.x, tall.y), (std::array<int, 3>{0, 0, 255}));
    // Comes from source pixel (10, 29), well inside the green area.
    EXPECT_EQ(px(tall.x + 30, tall.y + 10), (std::array<int, 3>{0, 255, 0}));
}

TEST(Packer, OffsetFollowsTheTrimmedCentreWithYUp)
{
    // Content in the upper-right corner of a 40 x 40 source.
    assetgen::SheetDef def;
    def.plistPath = "t.plist";
    def.pngPath = "t.png";
    def.frames.push_back({"corner.png", 40, 40, [](cairo_t* cr, double, double) {
                               cairo_set_source_rgba(cr, 1, 1, 1, 1);
                               cairo_rectangle(cr, 30, 0, 10, 10);
                               cairo_fill(cr);
                           }});
    // Copies the frame, since the temporary sheet is gone after this statement; at() throws if
    // nothing was packed.
    const auto f = assetgen::PackSheet(def).frames.at(0);
    EXPECT_EQ(f.trimX, 30);
    EXPECT_EQ(f.trimY, 0);
    EXPECT_EQ(f.offsetX, 15);   // centre 35 vs 20
    EXPECT_EQ(f.offsetY, 15);   // centre 5 vs 20, upwards is positive
}

}  // namespace
