// TMX tile maps (the level map's).
#include <string>

#include "engine/TMXTiledMap.h"
#include "tests/fuzz/FuzzSupport.h"

// Builds a tile map from the input in memory, then drains the autorelease pool.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    eng::TMXTiledMap::createWithXML(std::string(reinterpret_cast<const char*>(data), size), "fuzz.tmx");
    fuzz::EndInput();
    return 0;
}
