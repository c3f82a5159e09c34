// Image files as the texture cache loads them: the first byte picks the file
// name (the name decides the decoder) and whether the bytes are unscrambled.
// Two of the names are of formats the game refuses: whatever the bytes, no
// decoder may see them.
#include <SDL.h>

#include <string>

#include "engine/ImageLoader.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    if (size < 1) return 0;
    static const char* const kNames[] = {"fuzz.png",  "fuzz.jpg",  "fuzz.pvr",     "fuzz.tga",
                                         "fuzz.png.gz", "fuzz.webp", "fuzz.pvr.ccz", "fuzz.jpg.ccz"};
    const std::string name = kNames[data[0] & 7];
    const bool unscramble = (data[0] & 8) != 0;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string error;
    if (SDL_Surface* s = eng::DecodeImageData(bytes, name, unscramble, error)) SDL_FreeSurface(s);
    return 0;
}
