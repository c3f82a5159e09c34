#pragma once
// Reading image files into pixels. While the texture cache's unscramble switch
// is on, the first 100 bytes of every image file are XOR-ed with the 12-byte
// image key before decoding (for ".gz" files: the first 100 bytes of the
// decompressed content). Decoding is chosen by the file name: PNG, JPEG,
// uncompressed PVR (v2/v3, 8888 layouts), and those inside ".ccz" (zlib with a
// small header) or ".gz" (gzip). Any other name is refused with an error, and
// so are bytes that do not carry the signature of the format the name says.
//
// These functions touch no global state but the file system and SDL2_image,
// so they may run on helper threads (call InitImageDecoders first, once, on
// the main thread).
#include <cstddef>
#include <string>

struct SDL_Surface;

namespace eng {

// How many leading bytes of an image file are scrambled.
constexpr size_t kScrambledPrefixBytes = 100;

// The key image files are scrambled with (12 bytes).
const std::string& GetImageKey();

// XORs bytes 0..min(size, 100)-1 of `data` with the key (i mod 12). XOR is its
// own inverse: the same call scrambles and unscrambles. Never touches byte 100
// onward, never reads or writes past `size`.
void UnscrambleImageData(unsigned char* data, size_t size, const std::string& key = GetImageKey());

// Loads the decoders of SDL2_image; safe to call more than once.
void InitImageDecoders();

// Decodes image file bytes into a new surface (the caller frees it); the name
// decides the format. `unscramble` applies the key first (in place on
// `bytes`). Null with `error` filled in when the data cannot be decoded.
SDL_Surface* DecodeImageData(std::string& bytes, const std::string& fileName, bool unscramble,
                             std::string& error);

// Reads the whole file through FileUtils and decodes it as above. Null with
// `error` filled in (missing file, broken image).
SDL_Surface* LoadImageFile(const std::string& path, bool unscramble, std::string& error);

}  // namespace eng
