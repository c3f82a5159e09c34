// The flight, the bumpers and the bots' aim are sums of products of floats.
// A compiler that fuses a multiply and an add rounds once where the code
// rounds twice, so on a processor with fused multiply-adds (ARM) a shot ends
// a last bit away from where it ends on one without (x86-64), and a game
// recorded on one no longer replays on the other. The game is built to round
// every step; this is compiled with the same options as the game's code.
#include <gtest/gtest.h>

namespace {

// Read through volatile so the compiler cannot work the result out itself.
template <typename T>
T ProductPlusSum(T a, T b, T c) {
    volatile T va = a, vb = b, vc = c;
    const T x = va, y = vb, z = vc;
    return x * y + z;
}

TEST(Arithmetic, AProductIsRoundedBeforeItIsAdded) {
    // (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24: as a float the 2^-24 is rounded away,
    // so the sum is 0; fused, it is 2^-24.
    const float f = 1.0f + 0x1p-12f;
    EXPECT_EQ(ProductPlusSum(f, f, -(1.0f + 0x1p-11f)), 0.0f);
    // The same with doubles: (1 + 2^-27)^2 = 1 + 2^-26 + 2^-54.
    const double d = 1.0 + 0x1p-27;
    EXPECT_EQ(ProductPlusSum(d, d, -(1.0 + 0x1p-26)), 0.0);
}

}  // namespace
