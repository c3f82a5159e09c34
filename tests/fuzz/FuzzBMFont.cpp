// AngelCode BMFont text files (.fnt).
#include <string>

#include "engine/Label.h"
#include "tests/fuzz/FuzzSupport.h"

// Feeds the raw input to the font parser as text, then drains the autorelease pool.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    eng::BMFontConfiguration::createWithText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.fnt");
    fuzz::EndInput();
    return 0;
}
