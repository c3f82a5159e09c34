// Runs a fuzz target over files and directories of inputs, once each, so the
// seed corpora and the kept crash inputs stay tested in every build (where
// libFuzzer is not linked). Exits 0 when every input went through; a fault
// aborts, naming the input first.
//
// Out-of-memory inputs would pass unnoticed where a big allocation simply
// succeeds, so the replay refuses what libFuzzer refuses: one allocation
// larger than kMaxAllocation aborts the run. Under AddressSanitizer its own
// allocation limit does it; otherwise malloc, calloc and realloc are wrapped.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr size_t kMaxAllocationMb = 1024;
constexpr size_t kMaxAllocation = kMaxAllocationMb << 20;

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#define BUBBLES_REPLAY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BUBBLES_REPLAY_ASAN 1
#endif
#endif

#ifdef BUBBLES_REPLAY_ASAN
// Flags given in ASAN_OPTIONS still win over these.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=1024"; }
static_assert(kMaxAllocationMb == 1024, "keep the sanitizer's limit in step");
#else
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);

static void TooBig(size_t bytes) {
    // No stdio here: it may allocate.
    char msg[96];
    int n = std::snprintf(msg, sizeof msg, "replay: one allocation of %zu bytes, more than the %zu MB allowed\n", bytes,
                          kMaxAllocationMb);
    if (n > 0) (void)!write(2, msg, size_t(n) < sizeof msg ? size_t(n) : sizeof msg - 1);
    std::abort();
}
void* malloc(size_t bytes) {
    if (bytes > kMaxAllocation) TooBig(bytes);
    return __libc_malloc(bytes);
}
void* calloc(size_t count, size_t bytes) {
    if (bytes && count > kMaxAllocation / bytes) TooBig(count > SIZE_MAX / bytes ? SIZE_MAX : count * bytes);
    return __libc_calloc(count, bytes);
}
void* realloc(void* p, size_t bytes) {
    if (bytes > kMaxAllocation) TooBig(bytes);
    return __libc_realloc(p, bytes);
}
}
#endif

namespace {

void Collect(const std::string& path, std::vector<std::string>& out) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return;
    if (!S_ISDIR(st.st_mode)) {
        out.push_back(path);
        return;
    }
    DIR* dir = opendir(path.c_str());
    if (!dir) return;
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || name == ".gitkeep" || name == "README.md") continue;
        Collect(path + "/" + name, out);
    }
    closedir(dir);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) Collect(argv[i], inputs);
    std::sort(inputs.begin(), inputs.end());
    for (const std::string& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "%s\n", path.c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return inputs.empty() ? 1 : 0;
}
