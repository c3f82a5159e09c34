#include "engine/ImageLoader.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/FileUtils.h"

namespace eng {
namespace {

// Decompressed textures larger than this are refused: a broken or hostile
// header must not make us allocate gigabytes.
constexpr size_t kMaxDecompressedBytes = size_t(256) << 20;
constexpr int kMaxTextureSide = 16384;

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

std::string Extension(const std::string& lowerName) {
    size_t slash = lowerName.find_last_of("/\\");
    size_t dot = lowerName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return lowerName.substr(dot + 1);
}

uint32_t ReadLE32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint32_t ReadBE32(const unsigned char* p) {
    return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}
uint16_t ReadBE16(const unsigned char* p) { return uint16_t(p[0] << 8 | p[1]); }
uint16_t ReadLE16(const unsigned char* p) { return uint16_t(p[1] << 8 | p[0]); }

// Reads the picture size a header claims, without decoding. Returns false
// when the format is not one we can measure; the decoder then has the last word.
bool ClaimedSize(const std::string& bytes, const std::string& ext, uint64_t& w, uint64_t& h) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    if (n >= 24 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(p + 12, "IHDR", 4) == 0) {
        w = ReadBE32(p + 16);
        h = ReadBE32(p + 20);
        return true;
    }
    if (n >= 10 && std::memcmp(p, "GIF8", 4) == 0) {
        w = ReadLE16(p + 6);
        h = ReadLE16(p + 8);
        return true;
    }
    if (n >= 26 && p[0] == 'B' && p[1] == 'M') {
        int32_t sw = int32_t(ReadLE32(p + 18)), sh = int32_t(ReadLE32(p + 22));
        w = uint64_t(sw < 0 ? -int64_t(sw) : int64_t(sw));
        h = uint64_t(sh < 0 ? -int64_t(sh) : int64_t(sh));
        return true;
    }
    if (n >= 12 && std::memcmp(p, "qoif", 4) == 0) {
        w = ReadBE32(p + 4);
        h = ReadBE32(p + 8);
        return true;
    }
    if (n >= 30 && std::memcmp(p, "RIFF", 4) == 0 && std::memcmp(p + 8, "WEBP", 4) == 0) {
        if (std::memcmp(p + 12, "VP8X", 4) == 0) {
            w = uint64_t(p[24] | p[25] << 8 | p[26] << 16) + 1;
            h = uint64_t(p[27] | p[28] << 8 | p[29] << 16) + 1;
            return true;
        }
        if (std::memcmp(p + 12, "VP8L", 4) == 0 && p[20] == 0x2f) {
            const uint32_t bits = ReadLE32(p + 21);
            w = (bits & 0x3fff) + 1;
            h = ((bits >> 14) & 0x3fff) + 1;
            return true;
        }
        if (std::memcmp(p + 12, "VP8 ", 4) == 0 && p[23] == 0x9d && p[24] == 0x01 && p[25] == 0x2a) {
            w = ReadLE16(p + 26) & 0x3fff;
            h = ReadLE16(p + 28) & 0x3fff;
            return true;
        }
        return false;
    }
    if (n >= 4 && p[0] == 0xFF && p[1] == 0xD8) {
        // Walk the markers to the first start-of-frame, which carries the size.
        size_t i = 2;
        while (i + 9 <= n) {
            if (p[i] != 0xFF) return false;
            unsigned char m = p[i + 1];
            if (m == 0xFF) { ++i; continue; }
            if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
                h = ReadBE16(p + i + 5);
                w = ReadBE16(p + i + 7);
                return true;
            }
            if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) { i += 2; continue; }
            i += 2 + ReadBE16(p + i + 2);
        }
        return false;
    }
    if (n >= 3 && p[0] == 'P' && p[1] >= '1' && p[1] <= '6' && std::isspace(p[2])) {
        // Netpbm: two decimal numbers after the magic, with # comments allowed.
        size_t i = 2;
        uint64_t dims[2] = {0, 0};
        for (uint64_t& d : dims) {
            while (i < n && (std::isspace(p[i]) || p[i] == '#')) {
                if (p[i] == '#') while (i < n && p[i] != '\n') ++i;
                else ++i;
            }
            if (i >= n || !std::isdigit(p[i])) return false;
            while (i < n && std::isdigit(p[i]) && d < (uint64_t(1) << 40)) d = d * 10 + uint64_t(p[i++] - '0');
        }
        w = dims[0];
        h = dims[1];
        return true;
    }
    if (n >= 8 && (std::memcmp(p, "II*\0", 4) == 0 || std::memcmp(p, "MM\0*", 4) == 0)) {
        // TIFF: the first directory's ImageWidth (256) and ImageLength (257) tags.
        const bool le = p[0] == 'I';
        auto u16 = [&](size_t at) { return le ? ReadLE16(p + at) : ReadBE16(p + at); };
        auto u32 = [&](size_t at) { return le ? ReadLE32(p + at) : ReadBE32(p + at); };
        const size_t dir = u32(4);
        if (dir > n || n - dir < 2) return false;
        const size_t count = u16(dir);
        bool haveW = false, haveH = false;
        for (size_t e = 0; e < count && dir + 2 + e * 12 + 12 <= n; ++e) {
            const size_t at = dir + 2 + e * 12;
            const uint16_t tag = u16(at), type = u16(at + 2);
            if (tag != 256 && tag != 257) continue;
            const uint64_t v = type == 3 ? u16(at + 8) : type == 4 ? u32(at + 8) : 0;
            (tag == 256 ? w : h) = v;
            (tag == 256 ? haveW : haveH) = true;
        }
        return haveW && haveH;
    }
    if (n >= 22 && std::memcmp(p, "gimp xcf ", 9) == 0) {
        w = ReadBE32(p + 14);
        h = ReadBE32(p + 18);
        return true;
    }
    if (n >= 24 && std::memcmp(p, "FORM", 4) == 0 &&
        (std::memcmp(p + 8, "ILBM", 4) == 0 || std::memcmp(p + 8, "PBM ", 4) == 0) &&
        std::memcmp(p + 12, "BMHD", 4) == 0) {
        w = ReadBE16(p + 20);
        h = ReadBE16(p + 22);
        return true;
    }
    if (n >= 9 && std::memcmp(p, "/* XPM */", 9) == 0) {
        // The first string holds "width height colours chars-per-pixel".
        size_t i = 9;
        while (i < n && p[i] != '"') ++i;
        uint64_t dims[2] = {0, 0};
        for (uint64_t& d : dims) {
            ++i;
            while (i < n && p[i] == ' ') ++i;
            if (i >= n || !std::isdigit(p[i])) return false;
            while (i < n && std::isdigit(p[i]) && d < (uint64_t(1) << 40)) d = d * 10 + uint64_t(p[i++] - '0');
            --i;
        }
        w = dims[0];
        h = dims[1];
        return true;
    }
    if (ext == "svg" || (n >= 5 && std::memcmp(p, "<?xml", 5) == 0)) {
        // The rasteriser draws at the width and height the <svg> element names.
        const size_t tag = bytes.find("<svg");
        if (tag == std::string::npos) return false;
        const size_t close = bytes.find('>', tag);
        const std::string head = bytes.substr(tag, close == std::string::npos ? std::string::npos : close - tag);
        auto attr = [&head](const char* name, uint64_t& out) {
            const size_t at = head.find(std::string(" ") + name + "=");
            if (at == std::string::npos) return false;
            const size_t from = at + std::strlen(name) + 3;
            if (from > head.size()) return false;
            const double v = std::strtod(head.c_str() + from, nullptr);
            out = !(v > 0) ? 0 : v > 1e12 ? uint64_t(1e12) : uint64_t(v);
            return true;
        };
        return attr("width", w) && attr("height", h);
    }
    if (ext == "tga" && n >= 18) {
        w = ReadLE16(p + 12);
        h = ReadLE16(p + 14);
        return true;
    }
    if (ext == "pcx" && n >= 12 && p[0] == 0x0A) {
        uint16_t x0 = ReadLE16(p + 4), y0 = ReadLE16(p + 6), x1 = ReadLE16(p + 8), y1 = ReadLE16(p + 10);
        w = x1 >= x0 ? uint64_t(x1 - x0) + 1 : 0;
        h = y1 >= y0 ? uint64_t(y1 - y0) + 1 : 0;
        return true;
    }
    return false;
}

// Refuses a picture whose header claims more than a texture can hold, before
// any decoder allocates room for it.
bool ClaimedSizeFits(const std::string& bytes, const std::string& ext, std::string& error) {
    uint64_t w = 0, h = 0;
    if (!ClaimedSize(bytes, ext, w, h)) return true;
    if (w > uint64_t(kMaxTextureSide) || h > uint64_t(kMaxTextureSide) || w * h * 4 > kMaxDecompressedBytes) {
        error = "image size " + std::to_string(w) + "x" + std::to_string(h) + " out of range";
        return false;
    }
    return true;
}

// Every decoded image ends up in one layout (bytes R,G,B,A), so textures,
// read-backs and tests all see the same thing.
SDL_Surface* ToRgba(SDL_Surface* s, std::string& error) {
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
    if (size >= 52 && ReadLE32(p) == 0x03525650u) {  // "PVR\3"
        uint32_t flags = ReadLE32(p + 4);
        uint32_t channels = ReadLE32(p + 8), bits = ReadLE32(p + 12);
        height = ReadLE32(p + 24);
        width = ReadLE32(p + 28);
        dataOffset = 52 + size_t(ReadLE32(p + 48));
        premultiplied = (flags & 0x02) != 0;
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
    if (width == 0 || height == 0 || width > uint32_t(kMaxTextureSide) || height > uint32_t(kMaxTextureSide)) {
        error = "PVR size " + std::to_string(width) + "x" + std::to_string(height) + " out of range";
        return nullptr;
    }
    size_t need = size_t(width) * height * 4;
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
        auto* row = static_cast<unsigned char*>(s->pixels) + size_t(y) * size_t(s->pitch);
        std::memcpy(row, src + size_t(y) * width * 4, size_t(width) * 4);
        for (uint32_t x = 0; x < width; ++x) {
            unsigned char* px = row + x * 4;
            if (bgra) std::swap(px[0], px[2]);
            if (premultiplied && px[3] != 0 && px[3] != 255) {
                for (int c = 0; c < 3; ++c) px[c] = (unsigned char)std::min(255, px[c] * 255 / px[3]);
            }
        }
    }
    return s;
}

bool Inflate(const std::string& in, bool gzip, size_t expected, std::string& out, std::string& error) {
    z_stream zs{};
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
        if (produced == out.size()) {
            if (out.size() >= kMaxDecompressedBytes) {
                inflateEnd(&zs);
                error = "decompressed data is larger than allowed";
                return false;
            }
            out.resize(std::min(out.size() * 2, kMaxDecompressedBytes));
        }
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

// Picks the SDL2_image loader by extension; formats with a signature are
// detected from the bytes anyway, the name matters for those without one (TGA).
const char* ImgType(const std::string& ext) {
    if (ext == "png") return "PNG";
    if (ext == "jpg" || ext == "jpeg") return "JPG";
    if (ext == "bmp") return "BMP";
    if (ext == "gif") return "GIF";
    if (ext == "tga") return "TGA";
    if (ext == "tif" || ext == "tiff") return "TIF";
    if (ext == "webp") return "WEBP";
    if (ext == "pnm" || ext == "ppm" || ext == "pgm" || ext == "pbm") return "PNM";
    if (ext == "xpm") return "XPM";
    if (ext == "pcx") return "PCX";
    if (ext == "qoi") return "QOI";
    if (ext == "svg") return "SVG";
    return nullptr;
}

SDL_Surface* DecodeByName(const std::string& bytes, const std::string& lowerName, std::string& error) {
    std::string ext = Extension(lowerName);
    if (ext == "pvr") return DecodePvr(bytes, error);
    if (!ClaimedSizeFits(bytes, ext, error)) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(std::min<size_t>(bytes.size(), INT32_MAX)));
    if (!rw) {
        error = std::string("cannot open memory stream: ") + SDL_GetError();
        return nullptr;
    }
    const char* type = ImgType(ext);
    SDL_Surface* s = type ? IMG_LoadTyped_RW(rw, 1, type) : IMG_Load_RW(rw, 1);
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
    if (!data || key.empty()) return;
    size_t n = std::min(size, kScrambledPrefixBytes);
    for (size_t i = 0; i < n; ++i) data[i] ^= static_cast<unsigned char>(key[i % key.size()]);
}

void InitImageDecoders() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_TIF | IMG_INIT_WEBP); });
}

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
        return DecodeByName(content, name.substr(0, name.size() - 3), error);
    }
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
