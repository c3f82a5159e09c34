/*
 * Turns the bytes of a picture file into an SDL surface in one RGBA byte layout. A load reads the
 * file, takes the key off its start if asked, unpacks a gzip or CCZ wrapper, and picks the decoder
 * from what is left of the lower-cased name. Claimed sizes are checked against shared limits
 * before pixels are allocated. A failed step returns null with a message in the caller's error
 * string. The only state kept between calls is the key string and the once-flag for the decoders.
 */
#include "engine/ImageLoader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

#include "engine/FileUtils.h"

namespace eng {
namespace {

// Decompressed textures larger than this are refused: a broken or hostile
// header must not make us allocate gigabytes.
constexpr size_t kMaxDecompressedBytes = size_t(256) << 20;
// Limit for each side, in pixels, applied to PNG, JPEG and PVR alike.
constexpr int kMaxTextureSide = 16384;

// The cast matters: std::tolower is undefined for negative values, which plain char can hold for
// bytes above 127.
std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    // The length test must come first, or the subtraction would wrap for names shorter than the
    // suffix.
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// A dot only counts after the last slash of either kind: "maps.v2/hero" gives "",
// "maps.v2/hero.png" gives "png".
std::string Extension(const std::string& lowerName) {
    size_t slash = lowerName.find_last_of("/\\");
    size_t dot = lowerName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return lowerName.substr(dot + 1);
}

// Builds the value byte by byte, so it works for any alignment and host byte order. Callers check
// that four bytes are there.
uint32_t ReadLE32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint32_t ReadBE32(const unsigned char* p) {
    return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}
uint16_t ReadBE16(const unsigned char* p) { return uint16_t(p[0] << 8 | p[1]); }

// The size test keeps memcmp inside the buffer for very short files.
bool IsPng(const std::string& bytes) {
    return bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
}
bool IsJpeg(const std::string& bytes) {
    return bytes.size() >= 3 && std::memcmp(bytes.data(), "\xff\xd8\xff", 3) == 0;
}

// The picture size a PNG or JPEG header claims, read without decoding. False
// when the header cannot be read to its size: the decoders would then find the
// size somewhere we did not look, so such a file is refused rather than handed on.
bool ClaimedSize(const std::string& bytes, bool png, uint64_t& w, uint64_t& h) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    if (png) {
        // The decoder insists on IHDR as the first chunk.
        if (n < 24 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
        // The 8-byte signature, a 4-byte chunk length and the 4-byte chunk name put the width at
        // 16 and the height at 20, hence the minimum of 24 bytes above.
        w = ReadBE32(p + 16);
        h = ReadBE32(p + 20);
        return true;
    }
    // JPEG: walk the markers to the first start-of-frame, which carries the
    // size. Stray bytes between markers, which the decoder would skip with a
    // warning, end the walk.
    size_t i = 2;
    // Starts after the two-byte start marker that IsJpeg has matched. A frame header needs nine
    // bytes from its 0xFF to the end of the width, so the bound covers each read in the loop.
    while (i + 9 <= n) {
        if (p[i] != 0xFF) return false;
        const unsigned char m = p[i + 1];
        // A marker may be preceded by extra 0xFF fill bytes, so step one byte and look again.
        if (m == 0xFF) {
            ++i;
            continue;
        }
        // 0xC0 to 0xCF are frame headers except 0xC4, 0xC8 and 0xCC, which share the range but
        // carry no size. Height is stored before width, after the marker, the length and a
        // precision byte.
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            h = ReadBE16(p + i + 5);
            w = ReadBE16(p + i + 7);
            return true;
        }
        if (m == 0xDA || m == 0xD9) return false;  // scan data or the end before any frame
        // These markers stand alone with no length field; reading one would take the next marker
        // for a length.
        if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) {
            i += 2;
            continue;
        }
        // The stored length counts its own two bytes but not the marker: a segment at 2 with
        // length 16 leads to the next marker at 20.
        i += 2 + ReadBE16(p + i + 2);
    }
    return false;
}

// Refuses a picture whose header claims more than a texture can hold (or
// nothing at all), before the decoder allocates room for it.
bool ClaimedSizeFits(const std::string& bytes, bool png, std::string& error) {
    uint64_t w = 0, h = 0;
    if (!ClaimedSize(bytes, png, w, h)) {
        error = std::string("broken image: the ") + (png ? "PNG" : "JPEG") + " header names no picture size";
        return false;
    }
    // The byte limit can refuse a picture whose sides both pass: 8192x8192 needs exactly 256 MiB
    // and fits, 16384x8192 needs twice that. The 64-bit operands keep the product from
    // overflowing.
    if (w == 0 || h == 0 || w > uint64_t(kMaxTextureSide) || h > uint64_t(kMaxTextureSide) ||
        w * h * 4 > kMaxDecompressedBytes) {
        error = "image size " + std::to_string(w) + "x" + std::to_string(h) + " out of range";
        return false;
    }
    return true;
}

// Every decoded image ends up in one layout (bytes R,G,B,A), so textures,
// read-backs and tests all see the same thing.
SDL_Surface* ToRgba(SDL_Surface* s, std::string& error) {
    // Takes over the surface: it comes back unchanged if the layout already fits, and is otherwise
    // freed whether or not the conversion works. A null input passes through with the error
    // untouched.
    if (!s) return nullptr;
    if (s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!converted) error = std::string("cannot convert pixels: ") + SDL_GetError();
    return converted;
}

// Uncompressed PVR textures, first surface and mip level only.
SDL_Surface* DecodePvr(const std::string& bytes, std::string& error) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t size = bytes.size();
    uint32_t width = 0, height = 0;
    size_t dataOffset = 0;
    bool bgra = false, premultiplied = false;
    // Version 3 header: 52 fixed bytes, then metadata whose length is stored at 48, then the
    // pixels.
    if (size >= 52 && ReadLE32(p) == 0x03525650u) {  // "PVR\3"
        uint32_t flags = ReadLE32(p + 4);
        uint32_t channels = ReadLE32(p + 8), bits = ReadLE32(p + 12);
        height = ReadLE32(p + 24);
        width = ReadLE32(p + 28);
        dataOffset = 52 + size_t(ReadLE32(p + 48));
        premultiplied = (flags & 0x02) != 0;
        // The format field holds four channel letters followed by four bit counts, so both halves
        // must match: the letters give the byte order and the counts must each be 8.
        bool rgba = std::memcmp(p + 8, "rgba", 4) == 0, isBgra = std::memcmp(p + 8, "bgra", 4) == 0;
        if (bits != 0x08080808u || !(rgba || isBgra)) {
            error = "PVR v3 pixel format " + std::to_string(channels) + "/" + std::to_string(bits) +
                    " is not an uncompressed 8888 layout";
            return nullptr;
        }
        bgra = isBgra;
    } else if (size >= 52 && std::memcmp(p + 44, "PVR!", 4) == 0) {
        uint32_t headerLength = ReadLE32(p);
        height = ReadLE32(p + 4);
        width = ReadLE32(p + 8);
        uint32_t format = ReadLE32(p + 16) & 0xff;
        dataOffset = headerLength;
        if (format == 0x1A) {
            bgra = true;
        } else if (format != 0x12) {
            error = "PVR v2 pixel format " + std::to_string(format) + " is not RGBA8888";
            return nullptr;
        }
    } else {
        error = "not a PVR texture";
        return nullptr;
    }
    // Also keeps the size product below within 1 GiB, so it cannot overflow size_t.
    if (width == 0 || height == 0 || width > uint32_t(kMaxTextureSide) || height > uint32_t(kMaxTextureSide)) {
        error = "PVR size " + std::to_string(width) + "x" + std::to_string(height) + " out of range";
        return nullptr;
    }
    size_t need = size_t(width) * height * 4;
    // The offset comes from the file, so it is compared first; otherwise the subtraction could
    // wrap and let a bad offset through.
    if (dataOffset > size || size - dataOffset < need) {
        error = "PVR pixel data is truncated";
        return nullptr;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, int(width), int(height), 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        error = std::string("cannot allocate pixels: ") + SDL_GetError();
        return nullptr;
    }
    const unsigned char* src = p + dataOffset;
    for (uint32_t y = 0; y < height; ++y) {
        // Rows are placed by the surface's pitch, which may be wider than width * 4, while the
        // source rows are tightly packed.
        auto* row = static_cast<unsigned char*>(s->pixels) + size_t(y) * size_t(s->pitch);
        std::memcpy(row, src + size_t(y) * width * 4, size_t(width) * 4);
        for (uint32_t x = 0; x < width; ++x) {
            unsigned char* px = row + x * 4;
            if (bgra) std::swap(px[0], px[2]);
            // Divides the alpha back out: colour 64 at alpha 128 becomes 64 * 255 / 128 = 127.
            // Alpha 0 would divide by zero and 255 changes nothing, so both are skipped. The min
            // caps a colour that exceeds its alpha.
            if (premultiplied && px[3] != 0 && px[3] != 255) {
                for (int c = 0; c < 3; ++c) px[c] = (unsigned char)std::min(255, px[c] * 255 / px[3]);
            }
        }
    }
    return s;
}

// Unpacks one gzip or zlib stream into out. A non-zero expected value is only the first buffer
// size, not a promise: the caller must compare the final size itself. Every return after a
// successful start has to pass through inflateEnd, or zlib's state leaks.
bool Inflate(const std::string& in, bool gzip, size_t expected, std::string& out, std::string& error) {
    z_stream zs{};
    // Adding 16 to the window bits makes zlib expect a gzip wrapper instead of its own.
    if (inflateInit2(&zs, gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK) {
        error = "zlib cannot start";
        return false;
    }
    out.clear();
    out.resize(expected ? expected : std::max<size_t>(in.size() * 4, 4096));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = uInt(std::min<size_t>(in.size(), UINT32_MAX));
    int rc = Z_OK;
    size_t produced = 0;
    while (rc != Z_STREAM_END) {
        // The buffer is full and the stream has not ended, so double it up to the cap. Growing
        // here also guarantees that each inflate call has room to write.
        if (produced == out.size()) {
            if (out.size() >= kMaxDecompressedBytes) {
                inflateEnd(&zs);
                error = "decompressed data is larger than allowed";
                return false;
            }
            out.resize(std::min(out.size() * 2, kMaxDecompressedBytes));
        }
        // Set again on every round because resize may have moved the buffer.
        zs.next_out = reinterpret_cast<Bytef*>(&out[produced]);
        zs.avail_out = uInt(std::min<size_t>(out.size() - produced, UINT32_MAX));
        size_t before = zs.avail_out;
        rc = inflate(&zs, Z_NO_FLUSH);
        produced += before - zs.avail_out;
        if (rc == Z_STREAM_END) break;
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            inflateEnd(&zs);
            error = std::string("compressed data is corrupt: ") + (zs.msg ? zs.msg : "zlib error");
            return false;
        }
        // Z_BUF_ERROR means no progress was possible. There is always output room here, so with no
        // input left the stream must have been cut short; without this exit the loop would never
        // end.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0) {
            inflateEnd(&zs);
            error = "compressed data is truncated";
            return false;
        }
    }
    inflateEnd(&zs);
    out.resize(produced);
    return true;
}

// The name decides the format, and the bytes must then carry that format's
// signature. Only the formats the game's pictures come in are decoded: every
// other decoder of SDL2_image would be one more reader of outside data whose
// sizes we do not check (several keep them deep in the file, past the header).
SDL_Surface* DecodeByName(const std::string& bytes, const std::string& lowerName, std::string& error) {
    const std::string ext = Extension(lowerName);
    if (ext == "pvr") return DecodePvr(bytes, error);
    const bool png = ext == "png", jpeg = ext == "jpg" || ext == "jpeg";
    if (!png && !jpeg) {
        error = "unsupported image format \"" + (ext.empty() ? lowerName : "." + ext) +
                "\" (pictures are PNG, JPEG or PVR, optionally in .ccz or .gz)";
        return nullptr;
    }
    if (png ? !IsPng(bytes) : !IsJpeg(bytes)) {
        error = std::string("broken image: not a ") + (png ? "PNG" : "JPEG") + " file";
        return nullptr;
    }
    if (!ClaimedSizeFits(bytes, png, error)) return nullptr;
    // The stream reads straight from bytes without copying, so bytes must stay alive until the
    // decoder is done.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(std::min<size_t>(bytes.size(), INT32_MAX)));
    if (!rw) {
        error = std::string("cannot open memory stream: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Surface* s = png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    // The loaders leave the stream open, so it is closed here, before the result is looked at, on
    // success and failure alike.
    SDL_RWclose(rw);
    if (!s) {
        error = std::string("broken image: ") + IMG_GetError();
        return nullptr;
    }
    return ToRgba(s, error);
}

}  // namespace

const std::string& GetImageKey() {
    static const std::string key = BUBBLES_IMAGE_KEY;
    return key;
}

void UnscrambleImageData(unsigned char* data, size_t size, const std::string& key) {
    // An empty key leaves the data as it is, and must return here because the index below is taken
    // modulo the key's length.
    if (!data || key.empty()) return;
    size_t n = std::min(size, kScrambledPrefixBytes);
    for (size_t i = 0; i < n; ++i) data[i] ^= static_cast<unsigned char>(key[i % key.size()]);
}

void InitImageDecoders() {
    // Threads arriving during the first call wait until it has finished; later calls do nothing.
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

// With unscramble set, bytes is changed in place unless the name ends in ".gz", so decoding the
// same buffer twice would put the key back on.
SDL_Surface* DecodeImageData(std::string& bytes, const std::string& fileName, bool unscramble,
                             std::string& error) {
    InitImageDecoders();
    error.clear();
    if (bytes.empty()) {
        error = "empty file";
        return nullptr;
    }
    std::string name = Lower(fileName);
    auto* raw = reinterpret_cast<unsigned char*>(&bytes[0]);

    if (EndsWith(name, ".gz")) {
        // The compressed stream is stored as is; the key applies to what it holds.
        std::string content;
        if (!Inflate(bytes, true, 0, content, error)) return nullptr;
        if (unscramble) UnscrambleImageData(reinterpret_cast<unsigned char*>(&content[0]), content.size());
        // Only one wrapper is removed: "a.png.gz" decodes as "a.png", while "a.ccz.gz" leaves
        // "a.ccz", which is refused.
        return DecodeByName(content, name.substr(0, name.size() - 3), error);
    }
    // Must come before the CCZ checks: for those files the key covers the 16-byte header and the
    // first 84 bytes of the compressed stream.
    if (unscramble) UnscrambleImageData(raw, bytes.size());
    if (EndsWith(name, ".ccz")) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        if (bytes.size() < 16 || std::memcmp(p, "CCZ", 3) != 0) {
            error = "not a CCZ file";
            return nullptr;
        }
        if (p[3] != '!') {
            error = "encrypted CCZ files are not supported";
            return nullptr;
        }
        if (ReadBE16(p + 4) != 0) {
            error = "CCZ compression type " + std::to_string(ReadBE16(p + 4)) + " is not zlib";
            return nullptr;
        }
        size_t length = ReadBE32(p + 12);
        // Checked before Inflate, which allocates this many bytes at once.
        if (length == 0 || length > kMaxDecompressedBytes) {
            error = "CCZ content length " + std::to_string(length) + " out of range";
            return nullptr;
        }
        std::string content;
        if (!Inflate(bytes.substr(16), false, length, content, error)) return nullptr;
        if (content.size() != length) {
            error = "CCZ content is " + std::to_string(content.size()) + " bytes, header says " +
                    std::to_string(length);
            return nullptr;
        }
        std::string inner = name.substr(0, name.size() - 4);
        // A bare "a.ccz" is taken to hold a PVR, while "a.png.ccz" keeps its inner extension.
        if (Extension(inner).empty()) inner += ".pvr";
        return DecodeByName(content, inner, error);
    }
    return DecodeByName(bytes, name, error);
}

SDL_Surface* LoadImageFile(const std::string& path, bool unscramble, std::string& error) {
    std::string bytes;
    if (!FileUtils::getInstance()->getFileData(path, bytes)) {
        error = "missing or unreadable file";
        return nullptr;
    }
    return DecodeImageData(bytes, path, unscramble, error);
}

}  // namespace eng
