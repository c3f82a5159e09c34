/*
 * Prepares the engine for fuzzing and gives parsers that need a path a real file. Init must run
 * before WriteScratch, which builds its path from g_scratch.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/FileUtils.h"
#include "engine/ImageLoader.h"
#include "engine/Log.h"
#include "engine/Ref.h"

namespace fuzz {

namespace {
// Empty until Init has made the directory, which is how later calls know to return at once. Ends
// in a slash.
std::string g_scratch;
}

void Init() {
    if (!g_scratch.empty()) return;
    eng::SetLogQuiet(true);
    eng::InitImageDecoders();
    char tmpl[] = "/tmp/bubbles-fuzz-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir) {
        std::perror("bubbles fuzz: cannot make a scratch directory");
        std::abort();
    }
    g_scratch = std::string(dir) + "/";
    eng::FileUtils::getInstance()->setSearchPaths({g_scratch});
    eng::FileUtils::getInstance()->setWritablePath(g_scratch);
}

std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = g_scratch + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    // An empty input skips the write and leaves an empty file.
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

void EndInput() { eng::AutoreleasePool::getInstance()->drain(); }

}  // namespace fuzz
