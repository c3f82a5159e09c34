// Every pair of bubble colours stays clearly apart, measured as people see
// colour (CIEDE2000 between the sRGB colours): six or seven colours share a
// board from level 61 on, and none may pass for another.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "tools/assetgen/ArtCommon.h"

namespace {

struct Lab {
    double L, a, b;
};

// Channels are sRGB fractions from 0 to 1. They become linear light, then XYZ divided by the D65
// white, so white (1, 1, 1) lands at L 100 with a and b near 0.
Lab ToLab(const assetgen::Color& c) {
    auto linear = [](double v) { return v > 0.04045 ? std::pow((v + 0.055) / 1.055, 2.4) : v / 12.92; };
    const double r = linear(c.r), g = linear(c.g), b = linear(c.b);
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    // The straight piece replaces the cube root near zero, where that gets too steep; black gives
    // 16/116, hence L 0.
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double Deg(double rad) { return rad * 180.0 / M_PI; }
double Rad(double deg) { return deg * M_PI / 180.0; }

double DeltaE2000(const Lab& p, const Lab& q) {
    const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b), cm = (c1 + c2) / 2;
    // Stretches the a axis for dull colours: a mean chroma of 0 gives g 0.5, and strong chroma
    // brings g towards 0.
    const double g = 0.5 * (1 - std::sqrt(std::pow(cm, 7) / (std::pow(cm, 7) + std::pow(25.0, 7))));
    const double a1 = p.a * (1 + g), a2 = q.a * (1 + g);
    const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
    auto hue = [](double b, double a) { double h = Deg(std::atan2(b, a)); return h < 0 ? h + 360 : h; };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    double dh = h2 - h1;
    // A grey has no hue, so its difference is 0. Otherwise take the short way round: 350 to 10
    // gives -340, which becomes 20.
    if (c1p * c2p == 0) dh = 0;
    else if (dh > 180) dh -= 360;
    else if (dh < -180) dh += 360;
    const double dL = q.L - p.L, dC = c2p - c1p, dH = 2 * std::sqrt(c1p * c2p) * std::sin(Rad(dh / 2));
    const double lm = (p.L + q.L) / 2, cpm = (c1p + c2p) / 2;
    double hm = h1 + h2;
    // The mean hue must lie on the same short arc: 350 and 10 sum to 360 and give 0, not 180. With
    // a grey the sum stays undivided.
    if (c1p * c2p != 0) hm = std::fabs(h1 - h2) <= 180 ? hm / 2 : (hm < 360 ? (hm + 360) / 2 : (hm - 360) / 2);
    const double t = 1 - 0.17 * std::cos(Rad(hm - 30)) + 0.24 * std::cos(Rad(2 * hm)) + 0.32 * std::cos(Rad(3 * hm + 6)) -
                     0.2 * std::cos(Rad(4 * hm - 63));
    const double rc = 2 * std::sqrt(std::pow(cpm, 7) / (std::pow(cpm, 7) + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * (lm - 50) * (lm - 50) / std::sqrt(20 + (lm - 50) * (lm - 50));
    const double sc = 1 + 0.045 * cpm, sh = 1 + 0.015 * cpm * t;
    // Couples chroma and hue differences for blues; it fades quickly as the mean hue leaves 275.
    const double rt = -std::sin(Rad(2 * 30 * std::exp(-std::pow((hm - 275) / 25, 2)))) * rc;
    return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) + rt * (dC / sc) * (dH / sh));
}

TEST(BubbleColours, EveryPairIsClearlyApart) {
    // A known pair from the formula's published test data: 2.0425.
    EXPECT_NEAR(DeltaE2000({50, 2.6772, -79.7751}, {50, 0, -82.7485}), 2.0425, 1e-4);
    double least = 1e9;
    for (int i = 1; i <= 8; ++i)
        for (int j = i + 1; j <= 8; ++j) {
            const double d = DeltaE2000(ToLab(assetgen::BubbleColor(i)), ToLab(assetgen::BubbleColor(j)));
            // A failed pair does not stop the loops, so one run names every pair that is too
            // close.
            EXPECT_GE(d, 30.0) << "colours " << i << " and " << j;
            least = std::min(least, d);
        }
    // The cast drops the fraction: 30.9 is recorded as 30.
    RecordProperty("least_difference", static_cast<int>(least));
}

}  // namespace
