// The string-table XML (strings-zh.xml, strings-en.xml).
#include <string>

#include "media/StringParaseXml.h"
#include "tests/fuzz/FuzzSupport.h"

// Hands the input to the string-table parser as one in-memory document, then drains the
// autorelease pool.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    StringParaseXml::parseWithData(std::string(reinterpret_cast<const char*>(data), size), "strings-fuzz.xml");
    fuzz::EndInput();
    return 0;
}
