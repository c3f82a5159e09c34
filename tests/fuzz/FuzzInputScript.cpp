// Headless input scripts (--script).
#include <string>

#include "engine/headless/InputScript.h"
#include "tests/fuzz/FuzzSupport.h"

// Parses each input into a new script object, so no parsed steps carry over to the next input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    eng::InputScript script;
    std::string error;
    script.parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt", error);
    return 0;
}
