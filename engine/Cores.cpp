/*
 * Counts the usable cores afresh on each call, caching nothing.
 */
#include "engine/Cores.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace eng {

unsigned int UsableCores() {
#if defined(__linux__)
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof(mask), &mask) == 0) {
        const int n = CPU_COUNT(&mask);
        if (n > 0) return unsigned(n);
    }
#endif
    // Also reached when the mask query fails; hardware_concurrency() may return 0 for unknown,
    // which becomes 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace eng
