// The asset tool's workers: as many as the cores it may run on, as the game's
// image decoders count them, not the cores the machine has.
#include <gtest/gtest.h>

#if defined(__linux__) && !defined(BUBBLES_ASSETS_MADE_ELSEWHERE)
#include <cstdio>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

// Runs the tool on the desktop's five icons; its last line says how many threads wrote them.
std::string RunTool(const std::string& args) {
    std::string out;
    if (FILE* p = popen((std::string(BUBBLES_ASSETGEN_BINARY) + " " + args + " 2>&1").c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

TEST(AssetgenWorkers, AsManyAsTheCoresTheToolMayRunOn) {
    testsupport::TempDir out;
    testsupport::ForEachPinning(3, [&](int n) {
        // The tool started now inherits the mask.
        const std::string said = RunTool("--desktop --out " + out.path());
        const std::string threads = "(" + std::to_string(n) + (n == 1 ? " thread)" : " threads)");
        EXPECT_NE(said.find(threads), std::string::npos) << said;
    });
    const std::string told = RunTool("--desktop --jobs 2 --out " + out.path());
    EXPECT_NE(told.find("(2 threads)"), std::string::npos) << "a number asked for wins: " << told;
}

}  // namespace
#endif
