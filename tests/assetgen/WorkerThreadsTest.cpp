// The asset tool's workers: as many as the cores it may run on, as the game's
// image decoders count them, not the cores the machine has.
#include <gtest/gtest.h>

#if defined(__linux__) && !defined(BUBBLES_ASSETS_MADE_ELSEWHERE)
#include <sched.h>

#include <cstdio>
#include <string>
#include <vector>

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
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
    std::vector<int> allowed;
    for (int c = 0; c < CPU_SETSIZE && allowed.size() < 3; ++c)
        if (CPU_ISSET(c, &saved)) allowed.push_back(c);
    testsupport::TempDir out;
    for (size_t n = 1; n <= allowed.size(); ++n) {
        SCOPED_TRACE(n);
        cpu_set_t pinned;
        CPU_ZERO(&pinned);
        for (size_t i = 0; i < n; ++i) CPU_SET(allowed[i], &pinned);
        // The tool started now inherits the mask, as under taskset.
        ASSERT_EQ(sched_setaffinity(0, sizeof(pinned), &pinned), 0);
        const std::string said = RunTool("--desktop --out " + out.path());
        sched_setaffinity(0, sizeof(saved), &saved);
        const std::string threads = "(" + std::to_string(n) + (n == 1 ? " thread)" : " threads)");
        EXPECT_NE(said.find(threads), std::string::npos) << said;
    }
    const std::string told = RunTool("--desktop --jobs 2 --out " + out.path());
    EXPECT_NE(told.find("(2 threads)"), std::string::npos) << "a number asked for wins: " << told;
}

}  // namespace
#endif
