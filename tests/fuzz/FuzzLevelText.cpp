// Level text files and the properties file, as the level compiler reads them.
#include <string>
#include <vector>

#include "data/LevelText.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> errors;
    data::ParseLevelText("fuzz.txt", text, errors);
    errors.clear();
    data::ParsePropertyText("properties.txt", text, errors);
    return 0;
}
