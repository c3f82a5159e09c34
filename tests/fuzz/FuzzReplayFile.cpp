// Replay files (--replay). What the reader accepts, the writer writes back
// to a text the reader reads as the same game.
#include <cstdlib>
#include <string>

#include "gameplay/LevelReplay.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    replay::Replay r;
    std::string error;
    if (!replay::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt", r, error)) return 0;
    const std::string text = replay::Format(r);
    replay::Replay back;
    if (!replay::Parse(text, "again.txt", back, error) || replay::Format(back) != text) std::abort();
    return 0;
}
