// Reading image files: the unscrambling of the first 100 bytes, decoding by
// file name, the compressed and PVR containers, and broken files.
#include <SDL.h>
#include <zlib.h>
#if defined(__linux__)
#endif

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "engine/ImageLoader.h"
#include "tests/engine/RenderFixture.h"
#include "tests/support/TestSupport.h"

using namespace eng;
using rendertest::Rgba;

namespace {

// Since 37 is odd, the values (11, 48, 85, ...) repeat only after 256 bytes, so data shifted by a
// few places would not compare equal.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 37 + 11) & 0xff);
    return s;
}

// Every channel changes along x or y, alpha included, so swapped channels, rows or columns show up
// in SamePixels. At the sizes used here no channel wraps: 16x8 reaches at most 120 in red and 156
// in alpha. The caller frees the surface.
SDL_Surface* Gradient(int w, int h) {
    return rendertest::MakeSurface(w, h, [](int x, int y) {
        return Rgba{uint8_t(x * 8), uint8_t(y * 8), uint8_t(255 - x * 4), uint8_t(128 + y * 4)};
    });
}

// The picture goes through a file at tmpPath, which is left in place, so the path should not be
// one that the test itself tries to load.
std::string PngBytes(SDL_Surface* s, const std::string& tmpPath) {
    IMG_SavePNG(s, tmpPath.c_str());
    return testsupport::ReadFile(tmpPath);
}

std::string Gzip(const std::string& in) {
    z_stream zs{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own.
    deflateInit2(&zs, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so the single deflate call with Z_FINISH can finish
    // the stream; the string is then cut to what was really written.
    std::string out(deflateBound(&zs, in.size()) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef*>(&out[0]);
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Builds a 16-byte header followed by a zlib stream. Bytes 12 to 15 hold the unpacked size, high
// byte first: the 244 bytes of an 8x6 picture from Pvr are written as 00 00 00 F4. The
// corrupt-file test below changes byte 12, so it depends on this layout.
std::string Ccz(const std::string& content) {
    uLongf len = compressBound(content.size());
    std::string z(len, '\0');
    // len goes in as the room available and comes back as the compressed size, which the resize
    // then applies.
    compress(reinterpret_cast<Bytef*>(&z[0]), &len, reinterpret_cast<const Bytef*>(content.data()), content.size());
    z.resize(len);
    std::string h = "CCZ!";
    h += std::string("\0\0\0\2\0\0\0\0", 8);  // zlib, version 2, reserved
    uint32_t n = uint32_t(content.size());
    h += char(n >> 24);
    h += char(n >> 16);
    h += char(n >> 8);
    h += char(n);
    return h + z;
}

// Overwrites four bytes in place, low byte first, so the string must already reach at + 4. For
// example, 52 is stored as 34 00 00 00.
void PutLE32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + size_t(i)] = char((v >> (8 * i)) & 0xff);
}

// Uncompressed PVR v2 / v3 with the pixels of `s` in R,G,B,A byte order.
std::string Pvr(SDL_Surface* s, int version) {
    std::string pixels;
    // Rows are copied one at a time because the pitch may be larger than width * 4, and the file
    // must hold no padding.
    for (int y = 0; y < s->h; ++y)
        pixels.append(static_cast<const char*>(s->pixels) + y * s->pitch, size_t(s->w) * 4);
    // Both versions have a 52-byte header. It starts out as zeros, and each branch fills in just
    // the fields it needs.
    std::string h(52, '\0');
    if (version == 2) {
        // Version 2 opens with its own header size and stores height before width. An 8x6 picture
        // gets 6 at offset 4, 8 at offset 8 and 8 * 6 * 4 = 192 bytes of data at offset 20.
        PutLE32(h, 0, 52);
        PutLE32(h, 4, uint32_t(s->h));
        PutLE32(h, 8, uint32_t(s->w));
        PutLE32(h, 16, 0x8012);  // RGBA8888
        PutLE32(h, 20, uint32_t(pixels.size()));
        PutLE32(h, 24, 32);
        std::memcpy(&h[44], "PVR!", 4);
        PutLE32(h, 48, 1);
    } else {
        // Written low byte first, this value gives the bytes "PVR" and 3. The pixel format that
        // follows is the channel order "rgba" and then eight bits for each channel. The metadata
        // size at offset 48 stays zero, so the pixels start right after the header.
        PutLE32(h, 0, 0x03525650);
        std::memcpy(&h[8], "rgba", 4);
        PutLE32(h, 12, 0x08080808);
        PutLE32(h, 24, uint32_t(s->h));
        PutLE32(h, 28, uint32_t(s->w));
        PutLE32(h, 32, 1);
        PutLE32(h, 36, 1);
        PutLE32(h, 40, 1);
        PutLE32(h, 44, 1);
    }
    return h + pixels;
}

// A null surface on either side counts as different, so a failed decode fails the expectation
// instead of crashing. Just width * 4 bytes of each row are compared, which leaves out row padding
// and takes both surfaces to have four bytes per pixel.
bool SamePixels(SDL_Surface* a, SDL_Surface* b) {
    if (!a || !b || a->w != b->w || a->h != b->h) return false;
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<const char*>(a->pixels) + y * a->pitch,
                        static_cast<const char*>(b->pixels) + y * b->pitch, size_t(a->w) * 4) != 0)
            return false;
    return true;
}

}  // namespace

TEST(ImageUnscramble, ChangesOnlyTheFirstHundredBytesAndStaysInsideTheData) {
    const std::string& key = GetImageKey();
    // The expected bytes below are worked out with i % 12, so a key of another length has to stop
    // the test here.
    ASSERT_EQ(key.size(), 12u);
    // The sizes sit on both sides of the 100-byte limit, with no data and a single byte as the
    // smallest cases.
    for (size_t size : {size_t(0), size_t(1), size_t(40), size_t(99), size_t(100), size_t(101), size_t(4096)}) {
        SCOPED_TRACE(size);
        // The data sits between guard bytes that must come out untouched.
        const std::string original = Pattern(size);
        std::string buffer = std::string(16, '\x5a') + original + std::string(16, '\xa5');
        // With size 0 this points at the first trailing guard byte, so a single byte changed by
        // mistake would be noticed.
        auto* data = reinterpret_cast<unsigned char*>(&buffer[16]);
        UnscrambleImageData(data, size);
        EXPECT_EQ(buffer.substr(0, 16), std::string(16, '\x5a'));
        EXPECT_EQ(buffer.substr(16 + size), std::string(16, '\xa5'));
        for (size_t i = 0; i < size; ++i) {
            unsigned char expected = static_cast<unsigned char>(original[i]);
            // The key starts over every 12 bytes and is cut off at 100, which is not a multiple of
            // 12: byte 99 is combined with key[3], and byte 100 stays as it was.
            if (i < 100) expected ^= static_cast<unsigned char>(key[i % 12]);
            ASSERT_EQ(data[i], expected) << "byte " << i;
        }
        // XOR with the same key undoes itself, which is why the tests below can use this function
        // to make scrambled files.
        UnscrambleImageData(data, size);  // the same step scrambles back
        EXPECT_EQ(buffer.substr(16, size), original);
    }
}

class ImageLoading : public rendertest::RenderFixture {};

TEST_F(ImageLoading, ScrambledPngDecodesOnlyWithTheSwitchOn) {
    SDL_Surface* src = Gradient(16, 8);
    ASSERT_TRUE(rendertest::SavePng(src, dir_.file("a.png"), true));

    // The switch is off first on purpose. The same name has to load once it is on, so a failed
    // load must leave nothing in the cache that would answer for it.
    TextureCache::setImageUnscramble(false);
    EXPECT_EQ(TextureCache::getInstance()->addImage("a.png"), nullptr);
    EXPECT_TRUE(logged("a.png")) << allLog();
    EXPECT_TRUE(logged("broken image")) << allLog();

    TextureCache::setImageUnscramble(true);
    Texture2D* t = TextureCache::getInstance()->addImage("a.png");
    ASSERT_NE(t, nullptr) << allLog();
    EXPECT_EQ(t->getPixelsWide(), 16);
    EXPECT_EQ(t->getPixelsHigh(), 8);
    EXPECT_EQ(TextureCache::getInstance()->addImage("a.png"), t);  // cached
    // The texture was added by its short name and is found here by its full path: both lead to the
    // same entry.
    EXPECT_EQ(TextureCache::getInstance()->textureForKey(dir_.file("a.png")), t);

    std::string err;
    // This call takes the switch as an argument and hands back a surface, so the pixels themselves
    // can be compared and not just the size.
    SDL_Surface* decoded = LoadImageFile("a.png", true, err);
    EXPECT_TRUE(SamePixels(src, decoded)) << err;
    SDL_FreeSurface(decoded);
    SDL_FreeSurface(src);
}

TEST_F(ImageLoading, ShortMissingAndEmptyFilesAreReportedNotFatal) {
    SDL_Surface* src = Gradient(4, 4);
    std::string png = PngBytes(src, dir_.file("tmp.png"));
    SDL_FreeSurface(src);
    // The signature and the IHDR chunk of a PNG take 33 bytes, so a cut at 40 keeps a readable
    // picture size but loses the pixel data.
    ASSERT_TRUE(testsupport::WriteFile(dir_.file("short.png"), png.substr(0, 40)));
    ASSERT_TRUE(testsupport::WriteFile(dir_.file("empty.png"), ""));
    for (const char* name : {"short.png", "empty.png", "nowhere.png"}) {
        SCOPED_TRACE(name);
        // Without this, a line logged for an earlier name would still be there when the next one
        // is checked.
        log_.clear();
        EXPECT_EQ(TextureCache::getInstance()->addImage(name), nullptr);
        EXPECT_TRUE(logged(name)) << allLog();
    }
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 0u);
}

TEST_F(ImageLoading, ContainersUnscrambleTheRightBytes) {
    SDL_Surface* src = Gradient(8, 6);
    std::string png = PngBytes(src, dir_.file("plain.png"));
    // The argument is taken by value, so png itself stays unscrambled.
    auto scrambled = [](std::string s) {
        UnscrambleImageData(reinterpret_cast<unsigned char*>(&s[0]), s.size());
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        // gzip: the key applies to the decompressed content
        {"sheet.png.gz", Gzip(scrambled(png))},
        // ccz: the key applies to the file itself, header included
        {"sheet.pvr.ccz", scrambled(Ccz(Pvr(src, 2)))},
        {"sheet.pvr", scrambled(Pvr(src, 2))},
        {"sheet3.pvr", scrambled(Pvr(src, 3))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testsupport::WriteFile(dir_.file(c.name), c.bytes));
        std::string err;
        SDL_Surface* on = LoadImageFile(c.name, true, err);
        EXPECT_TRUE(SamePixels(src, on)) << err;
        SDL_FreeSurface(on);
        // The same bytes must fail with the switch off; otherwise the success above would not show
        // that the key was applied at all. For the gzip case the wrapper is still readable, and it
        // is the unpacked content that is wrong.
        SDL_Surface* off = LoadImageFile(c.name, false, err);
        EXPECT_EQ(off, nullptr);
        EXPECT_FALSE(err.empty());
        SDL_FreeSurface(off);
    }
    SDL_FreeSurface(src);
}

TEST_F(ImageLoading, CorruptContainersFailCleanly) {
    SDL_Surface* src = Gradient(8, 6);
    std::string pvr = Pvr(src, 2);
    std::string ccz = Ccz(pvr);
    std::string hugeCcz = ccz;
    // Offset 12 is the high byte of the size that Ccz writes, so 244 becomes 0x7F0000F4 while the
    // compressed data stays the same.
    hugeCcz[12] = '\x7f';  // claims 2 GB of content
    std::string bigPvr = pvr;
    // 5000 rows of 8 pixels would need 160000 bytes, but 192 follow the header.
    PutLE32(bigPvr, 4, 5000);  // more rows than the file holds
    // Each entry breaks at a different point: a compressed stream cut short, a false unpacked
    // size, a false height, and 80 bytes of junk, which is longer than a PVR header and so has to
    // be refused for its content.
    const std::pair<const char*, std::string> cases[] = {
        {"cut.pvr.ccz", ccz.substr(0, ccz.size() / 2)},
        {"huge.pvr.ccz", hugeCcz},
        {"cut.png.gz", Gzip(pvr).substr(0, 20)},
        {"tall.pvr", bigPvr},
        {"junk.pvr", std::string(80, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // Each case gets its own copy of the bytes and an empty err, so a message cannot be left
        // over from the case before.
        std::string bytes = c.second, err;
        EXPECT_EQ(DecodeImageData(bytes, c.first, false, err), nullptr);
        EXPECT_FALSE(err.empty());
    }
    SDL_FreeSurface(src);
}

namespace {
// These three write a number byte by byte, whatever the byte order of the machine. 30000 is
// 0x7530: Be32 gives 00 00 75 30 and Le16 gives 30 75.
std::string Be32(uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
std::string Le16(uint16_t v) { return std::string{char(v & 0xff), char(v >> 8)}; }
std::string Le32(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

// The IHDR length of 13 covers width, height and the five bytes after them (8 bits per channel,
// RGBA). The checksum is left at zero and no image data follows, so this is good for testing the
// size check but does not decode.
std::string PngHeader(uint32_t w, uint32_t h) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(w) + Be32(h) +
           std::string("\x08\x06\x00\x00\x00", 5) + Be32(0) + std::string(64, '\0');
}
// A JPEG start with one APP0 segment, then a baseline frame header.
std::string JpegHeader(uint16_t w, uint16_t h) {
    // Height comes before width in the frame header. The first segment's length of 4 counts itself
    // and two data bytes, so the frame marker FF C0 lies at offsets 8 and 9, which the test below
    // relies on when it changes these bytes.
    return std::string("\xff\xd8\xff\xe0", 4) + std::string("\x00\x04\x00\x00", 4) +
           std::string("\xff\xc0\x00\x11\x08", 5) + char(h >> 8) + char(h & 0xff) + char(w >> 8) +
           char(w & 0xff) + std::string(64, '\0');
}
}  // namespace

// Headers that claim a picture of 30000x30000 (about 3.6 GB of pixels), or of
// no pixels at all, are refused from the header, before the decoder reserves
// room for them.
TEST_F(ImageLoading, HeadersClaimingHugePicturesAreRefusedBeforeDecoding) {
    std::string jpegNoFrame = JpegHeader(8, 8);
    // Offset 9 is the second byte of the frame marker, so FF C0 turns into FF DA, the start of a
    // scan.
    jpegNoFrame[9] = '\xda';  // the scan starts before any frame header
    std::string jpegStray = JpegHeader(30000, 30000);
    // Offset 8 is the end of the first segment, where the next marker is expected.
    jpegStray.insert(8, "junk");  // the decoder would skip these and find the frame
    // The limits on side and on area are tried apart. 20000x1 is a mere 80000 bytes, so its width
    // alone is refused; 16384x16384 passes on each side but comes to 268435456 pixels, or 1 GiB at
    // four bytes each. A zero width or height is refused with the same message.
    const std::pair<const char*, std::string> cases[] = {
        {"huge.png", PngHeader(30000, 30000)},
        {"wide.png", PngHeader(20000, 1)},
        {"square.png", PngHeader(16384, 16384)},  // each side fits, the pixels do not
        {"empty.png", PngHeader(0, 10)},
        {"huge.jpg", JpegHeader(30000, 30000)},
        {"huge.jpeg", JpegHeader(1, 30000)},
        {"flat.jpg", JpegHeader(640, 0)},
        {"huge.png.gz", Gzip(PngHeader(30000, 30000))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        std::string bytes = c.second, err;
        SDL_Surface* s = DecodeImageData(bytes, c.first, false, err);
        EXPECT_EQ(s, nullptr);
        // These files hold no real image data and would fail in a decoder too, so the message is
        // what shows that the size check refused them.
        EXPECT_NE(err.find("out of range"), std::string::npos) << err;
        SDL_FreeSurface(s);
    }
    // Here no size can be read from where it should stand, and that has its own message. The stray
    // JPEG does hold 30000x30000 further on, but behind bytes that are not a marker.
    const std::pair<const char*, std::string> unmeasurable[] = {
        {"noframe.jpg", jpegNoFrame},
        {"stray.jpg", jpegStray},
        {"nohdr.png", std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "tEXt" + std::string(64, 'a')},
    };
    for (const auto& c : unmeasurable) {
        SCOPED_TRACE(c.first);
        std::string bytes = c.second, err;
        SDL_Surface* s = DecodeImageData(bytes, c.first, false, err);
        EXPECT_EQ(s, nullptr);
        EXPECT_NE(err.find("names no picture size"), std::string::npos) << err;
        SDL_FreeSurface(s);
    }
}

// Pictures come as PNG, JPEG or PVR only: files of any other format are
// refused by name, whatever their header claims, and a file must carry the
// signature of the format its name says. The huge headers show no other
// decoder is reached: several keep their real sizes past the header.
TEST_F(ImageLoading, OnlyTheGamesFormatsAreDecoded) {
    SDL_Surface* src = Gradient(4, 4);
    const std::string png = PngBytes(src, dir_.file("tmp.png"));
    SDL_FreeSurface(src);
    // Three bytes and nine zeros put width and height at offsets 12 and 14, where a TGA header
    // keeps them.
    const std::string tga = std::string("\x00\x00\x02", 3) + std::string(9, '\0') + Le16(30000) + Le16(30000) +
                            std::string("\x20\x00", 2) + std::string(64, '\xff');
    // The pixel offset of 54 is the 14-byte file header plus the 40-byte info header. A negative
    // height is valid in BMP and means that the rows run from top to bottom.
    const std::string bmp = "BM" + Le32(0) + Le32(0) + Le32(54) + Le32(40) + Le32(30000) +
                            Le32(uint32_t(-30000)) + std::string(64, '\0');
    // The zero byte is added as a string of its own because a plain literal would end before it.
    const std::string xcf = "gimp xcf file" + std::string(1, '\0') + Be32(30000) + Be32(30000) + std::string(64, '\0');
    const std::string ppm = "P6\n# drawn by hand\n30000 30000\n255\n" + std::string(64, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        // A part of the expected message, not the whole. Where it quotes an extension it also pins
        // down which part of the name was judged: ".zip" for picture.png.zip, and the full name
        // when there is no dot.
        const char* error;
    };
    const Case cases[] = {
        {"huge.tga", tga, "unsupported image format \".tga\""},
        {"huge.bmp", bmp, "unsupported image format \".bmp\""},
        {"huge.gif", "GIF89a" + Le16(30000) + Le16(30000) + std::string(64, '\0'), "unsupported image format"},
        {"huge.qoi", "qoif" + Be32(30000) + Be32(30000) + std::string("\x04\x00", 2) + std::string(64, '\0'),
         "unsupported image format"},
        {"huge.webp", "RIFF" + Le32(64) + "WEBPVP8L" + Le32(40) + std::string("\x2f", 1) + Le32(0x0fffffffu) +
                          std::string(40, '\0'), "unsupported image format"},
        {"huge.tif", std::string("II*\0", 4) + Le32(8) + Le16(2) + Le16(256) + Le16(4) + Le32(1) + Le32(30000) +
                         Le16(257) + Le16(4) + Le32(1) + Le32(30000) + Le32(0) + std::string(64, '\0'),
         "unsupported image format"},
        {"huge.xcf", xcf, "unsupported image format"},
        {"huge.lbm", "FORM" + Be32(100) + "ILBMBMHD" + Be32(20) + std::string("\x75\x30\x75\x30", 4) +
                         std::string(64, '\0'), "unsupported image format"},
        {"huge.xpm", "/* XPM */\nstatic char* x[] = {\n\"30000 30000 1 1\",\n\"a c #000000\",\n",
         "unsupported image format"},
        {"huge.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30000\" height=\"30000\"></svg>",
         "unsupported image format"},
        {"huge.ppm", ppm, "unsupported image format"},
        {"noname", png, "unsupported image format \"noname\""},
        {"picture.png.zip", png, "unsupported image format \".zip\""},
        // A good picture under another format's name is not decoded either.
        {"sheet.tga", png, "unsupported image format \".tga\""},
        {"sheet.pvr.gz", Gzip(png), "not a PVR texture"},
        // Other formats' bytes under the game's names: the name decides.
        {"xcf.png", xcf, "broken image: not a PNG file"},
        {"ppm.png", ppm, "broken image: not a PNG file"},
        {"ppm.jpg", ppm, "broken image: not a JPEG file"},
        {"png.jpg", png, "broken image: not a JPEG file"},
        {"bmp.png.gz", Gzip(bmp), "broken image: not a PNG file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = c.bytes, err;
        SDL_Surface* s = DecodeImageData(bytes, c.name, false, err);
        EXPECT_EQ(s, nullptr);
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
        SDL_FreeSurface(s);
    }
    // The same pictures under their own names decode, so the refusals above
    // are about format, not about these bytes.
    SDL_Surface* grey = rendertest::MakeSurface(8, 6, [](int, int) { return Rgba{90, 90, 90, 255}; });
    // One flat colour is used because JPEG is lossy: it comes back nearly unchanged, where a
    // gradient would drift more.
    ASSERT_EQ(IMG_SaveJPG(grey, dir_.file("grey.jpg").c_str(), 95), 0) << IMG_GetError();
    SDL_FreeSurface(grey);
    // The capital letters show that the extension is matched without regard to case.
    const std::pair<const char*, std::string> good[] = {
        {"SHEET.PNG", png},
        {"photo.JPEG", testsupport::ReadFile(dir_.file("grey.jpg"))},
    };
    for (const auto& g : good) {
        SCOPED_TRACE(g.first);
        std::string bytes = g.second, err;
        SDL_Surface* s = DecodeImageData(bytes, g.first, false, err);
        ASSERT_NE(s, nullptr) << err;
        EXPECT_EQ(s->w, g.second == png ? 4 : 8);
        EXPECT_EQ(s->h, g.second == png ? 4 : 6);
        if (g.second != png) {
            const auto* px = static_cast<const unsigned char*>(s->pixels);
            // The tolerance allows for JPEG rounding. The format has no alpha, so the decoded
            // picture must come out opaque.
            EXPECT_NEAR(px[0], 90, 6);
            EXPECT_EQ(px[3], 255);
        }
        SDL_FreeSurface(s);
    }
}

TEST_F(ImageLoading, ParallelLoadMatchesOneByOne) {
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
        // Each picture has its own width, 10 to 15, so a result stored under the wrong name is
        // caught by the width check below.
        SDL_Surface* s = rendertest::MakeSurface(10 + i, 5, [i](int x, int) { return Rgba{uint8_t(i * 40), uint8_t(x), 0, 255}; });
        std::string n = "p" + std::to_string(i) + ".png";
        ASSERT_TRUE(rendertest::SavePng(s, dir_.file(n), true));
        SDL_FreeSurface(s);
        names.push_back(n);
    }
    names.push_back("missing.png");
    names.push_back("p0.png");  // twice
    TextureCache::getInstance()->setDecodeThreads(4);
    // The return value counts names and not textures. Of the eight names one is missing, which
    // gives 7, and p0.png appears twice, which leaves 6 textures in the cache.
    EXPECT_EQ(TextureCache::getInstance()->addImages(names), 7u);  // every name but the missing one
    EXPECT_TRUE(logged("missing.png"));
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 6u);
    for (int i = 0; i < 6; ++i) {
        Texture2D* t = TextureCache::getInstance()->textureForKey(names[size_t(i)]);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getPixelsWide(), 10 + i);
        // Asking again one by one must give the same pointer, which shows that the parallel load
        // filled the same cache entries that addImage uses.
        EXPECT_EQ(TextureCache::getInstance()->addImage(names[size_t(i)]), t);
    }
}

namespace {
// The segments of a JPEG before its scan, marker and all, and the rest (from
// the start of scan on).
struct JpegParts {
    std::vector<std::string> segments;
    std::string scan;
};
JpegParts SplitJpeg(const std::string& bytes) {
    JpegParts parts;
    size_t i = 2;
    while (i + 4 <= bytes.size() && uint8_t(bytes[i + 1]) != 0xDA) {
        const size_t len = size_t(uint8_t(bytes[i + 2])) << 8 | uint8_t(bytes[i + 3]);
        parts.segments.push_back(bytes.substr(i, 2 + len));
        i += 2 + len;
    }
    parts.scan = bytes.substr(i);
    return parts;
}
// The same JPEG with its Huffman tables (and `extra`) moved in front of its
// other segments, the frame header among them: still a JPEG any decoder reads.
std::string TablesFirst(const std::string& bytes, const std::string& extra = "") {
    const JpegParts parts = SplitJpeg(bytes);
    std::string head = "\xff\xd8" + extra, rest;
    for (const std::string& s : parts.segments) (uint8_t(s[1]) == 0xC4 ? head : rest) += s;
    return head + rest + parts.scan;
}
// The frame header's claimed size changed, the picture left as it was.
std::string ClaimingSize(std::string bytes, uint16_t w, uint16_t h) {
    const size_t at = bytes.find("\xff\xc0", 2);
    if (at == std::string::npos) return bytes;
    bytes[at + 5] = char(h >> 8), bytes[at + 6] = char(h & 0xff);
    bytes[at + 7] = char(w >> 8), bytes[at + 8] = char(w & 0xff);
    return bytes;
}
}  // namespace

// A picture whose side is exactly the largest a texture takes decodes; one
// pixel more is refused from its header. In a JPEG only a start-of-frame gives
// the size: Huffman tables, the JPG extension and the arithmetic-coding
// tables before it are skipped, and the frame's claim is still checked.
TEST_F(ImageLoading, SidesUpToTheLargestTextureDecode) {
    const int kMax = 16384;
    for (bool jpeg : {false, true}) {
        for (int side : {kMax, kMax + 1}) {
            SCOPED_TRACE((jpeg ? "jpeg " : "png ") + std::to_string(side));
            SDL_Surface* line = rendertest::MakeSurface(side, 1, [](int x, int) { return Rgba{uint8_t(x), 40, 90, 255}; });
            const std::string name = jpeg ? "line.jpg" : "line.png";
            if (jpeg) ASSERT_EQ(IMG_SaveJPG(line, dir_.file(name).c_str(), 90), 0) << IMG_GetError();
            else ASSERT_EQ(IMG_SavePNG(line, dir_.file(name).c_str()), 0) << IMG_GetError();
            SDL_FreeSurface(line);
            std::string file = testsupport::ReadFile(dir_.file(name));
            std::vector<std::string> variants = {file};
            if (jpeg) variants.push_back(TablesFirst(file));
            for (std::string& bytes : variants) {
                std::string err;
                SDL_Surface* s = DecodeImageData(bytes, name, false, err);
                if (side == kMax) {
                    ASSERT_NE(s, nullptr) << err;
                    EXPECT_EQ(s->w, kMax);
                    EXPECT_EQ(s->h, 1);
                } else {
                    EXPECT_EQ(s, nullptr);
                    EXPECT_NE(err.find("out of range"), std::string::npos) << err;
                }
                SDL_FreeSurface(s);
            }
        }
    }
    // A real 8x8 JPEG whose frame claims 30000x30000 behind segments whose
    // bytes would read as a modest size if they were taken for a frame.
    SDL_Surface* grey = rendertest::MakeSurface(8, 8, [](int, int) { return Rgba{90, 90, 90, 255}; });
    ASSERT_EQ(IMG_SaveJPG(grey, dir_.file("grey.jpg").c_str(), 90), 0) << IMG_GetError();
    SDL_FreeSurface(grey);
    const std::string huge = ClaimingSize(testsupport::ReadFile(dir_.file("grey.jpg")), 30000, 30000);
    const std::string looksSmall = std::string("\x00\x0b\x08\x00\x08\x00\x08\x01\x01\x11\x00", 11);
    for (const char marker : {'\xc4', '\xc8', '\xcc'}) {
        SCOPED_TRACE(int(uint8_t(marker)));
        std::string bytes = TablesFirst(huge, std::string("\xff", 1) + marker + looksSmall), err;
        SDL_Surface* s = DecodeImageData(bytes, "claims.jpg", false, err);
        EXPECT_EQ(s, nullptr);
        EXPECT_NE(err.find("image size 30000x30000 out of range"), std::string::npos) << err;
        SDL_FreeSurface(s);
    }
}

#if defined(__linux__)
// A process pinned to fewer cores than the machine has (taskset, a container)
// starts only as many decoders as it may run at once.
TEST(ImageDecoders, AsManyAsTheCoresTheProcessMayRunOn) {
    testsupport::ForEachPinning(2, [](int n) {
        EXPECT_EQ(TextureCache::getInstance()->getDecodeThreads(), unsigned(n));
    });
    TextureCache::getInstance()->setDecodeThreads(3);
    EXPECT_EQ(TextureCache::getInstance()->getDecodeThreads(), 3u) << "a number asked for wins";
    TextureCache::getInstance()->setDecodeThreads(0);
}
#endif

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
namespace {
long ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * sysconf(_SC_PAGESIZE);
}
}  // namespace

// Pictures decoded on helper threads give their memory back to the system once
// they are let go: each decoder's heap would otherwise keep the last picture
// it made (the level map held 25 MB that way). Sizes no other case decodes,
// so what earlier cases left behind cannot hide it.
TEST_F(ImageLoading, PicturesDecodedSideBySideGiveTheirMemoryBackWhenLetGo) {
    constexpr int kSide = 1400, kCount = 6;
    std::vector<std::string> names;
    for (int i = 0; i < kCount; ++i) {
        SDL_Surface* s = rendertest::MakeSurface(kSide, kSide - i, [i](int, int) { return Rgba{uint8_t(i * 40), 90, 0, 255}; });
        names.push_back("big" + std::to_string(i) + ".png");
        ASSERT_TRUE(rendertest::SavePng(s, dir_.file(names.back()), true));
        SDL_FreeSurface(s);
    }
    TextureCache* cache = TextureCache::getInstance();
    cache->setDecodeThreads(kCount);
    const long before = ResidentBytes();
    ASSERT_EQ(cache->addImages(names), size_t(kCount));
    const long loaded = ResidentBytes();
    AutoreleasePool::getInstance()->drain();
    cache->removeUnusedTextures();
    const long after = ResidentBytes();
    cache->setDecodeThreads(0);
    constexpr long kPicture = long(kSide) * kSide * 4;
    ASSERT_GT(loaded - before, kCount * kPicture / 2) << "the pictures were decoded";
    EXPECT_LT(after - before, kPicture) << "held after letting go: " << (after - before) / 1024 << " kB";
}
#endif
