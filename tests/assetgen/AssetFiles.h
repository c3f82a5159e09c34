/*
 * Reads files below the asset root and turns scrambled images into RGBA32 surfaces that the tests
 * can inspect. ReadAsset gives an empty string when a file can't be read, and LoadImage passes
 * that on as a null Surface. A Surface owns its SDL_Surface, and AlphaAt only borrows the pointer;
 * it expects four bytes a pixel and a point inside the image.
 */
#pragma once
// Access to the generated asset tree for the format tests.
#include "tools/assetgen/OutputDir.h"

#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace assetgen_test {

inline std::string AssetRoot() { return BUBBLES_ASSET_DIR; }
inline std::string ImageKey() { return BUBBLES_IMAGE_KEY; }

inline bool ReadAll(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

inline std::string ReadAsset(const std::string& rel)
{
    std::string s;
    ReadAll(AssetRoot() + "/" + rel, s);
    return s;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Unscrambles and decodes an image file as the game's loader does; RGBA32 or null.
inline Surface LoadImage(const std::string& rel)
{
    std::string data = ReadAsset(rel);
    if (data.empty())
        return nullptr;
    assetgen::ScrambleImageBytes(data, ImageKey());
    // SDL reads straight from the string without copying it, so data must stay alive and unchanged
    // until decoding is done.
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    SDL_Surface* raw = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    if (!raw)
        return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    return Surface(rgba);
}

inline uint8_t AlphaAt(SDL_Surface* s, int x, int y)
{
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return p[3];
}

}  // namespace assetgen_test
