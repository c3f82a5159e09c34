#pragma once
// What the fuzz targets share: quiet logs, a scratch directory for parsers that
// only read files, and the per-input clean-up of autoreleased objects.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Once per process: logs silenced, SDL_image decoders loaded, a scratch directory made.
void Init();
// Writes the bytes to a file of that name in the scratch directory; its full path.
std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size);
// Releases what the input left in the autorelease pool (a frame's end in the game).
void EndInput();

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
