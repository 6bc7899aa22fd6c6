#include "surface/Orientation.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace korvel {
namespace {

__extension__ typedef __int128 Int128;

TEST(OrientationSign, SimpleTurns) {
    EXPECT_EQ(orientationSign(0, 0, 1, 0, 0, 1), 1);
    EXPECT_EQ(orientationSign(0, 0, 0, 1, 1, 0), -1);
    EXPECT_EQ(orientationSign(0, 0, 1, 1, 2, 2), 0);
    EXPECT_EQ(orientationSign(0.1, 0.1, 0.3, 0.3, 0.7, 0.7), 0);  // x = y exactly
    EXPECT_EQ(orientationSign(5, 5, 5, 5, 1, 2), 0);              // two equal points
}

// Points a few units in the last place off the line through (12, 12) and
// (24, 24), where the rounded determinant is known to give wrong signs
// (Kettner et al., "Classroom examples of robustness problems"). The reference
// sign comes from exact integer arithmetic: every coordinate is a multiple of
// 2^-53, so scaled by 2^53 all products fit in 128-bit integers.
TEST(OrientationSign, ExactNearTheLine) {
    const double ulp = 0x1.0p-53;
    const Int128 scale = static_cast<Int128>(1) << 53;
    const Int128 bx = 12 * scale, by = 12 * scale, cx = 24 * scale, cy = 24 * scale;
    int disagreementsOfPlainRounding = 0;
    for (int i = 0; i < 64; ++i) {
        for (int j = 0; j < 64; ++j) {
            const double ax = 0.5 + i * ulp;
            const double ay = 0.5 + j * ulp;
            const Int128 axs = static_cast<Int128>(ax * 0x1.0p53);
            const Int128 ays = static_cast<Int128>(ay * 0x1.0p53);
            const Int128 det = (axs - cx) * (by - cy) - (ays - cy) * (bx - cx);
            const int expected = det > 0 ? 1 : (det < 0 ? -1 : 0);
            ASSERT_EQ(orientationSign(ax, ay, 12, 12, 24, 24), expected) << i << ", " << j;
            const double plain = (ax - 24) * (12 - 24) - (ay - 24) * (12 - 24);
            const int plainSign = plain > 0 ? 1 : (plain < 0 ? -1 : 0);
            if (plainSign != expected)
                ++disagreementsOfPlainRounding;
        }
    }
    // The patch is worth testing: plain rounding gets many of these wrong.
    EXPECT_GT(disagreementsOfPlainRounding, 100);
}

// Nearly collinear points on a fine lattice (multiples of 2^-20 up to 2^10,
// so every difference of coordinates is exact, as for a DEM's lattice):
// collinear triples and triples one lattice unit off the line, against
// exact integer arithmetic.
TEST(OrientationSign, ExactOnALattice) {
    std::mt19937_64 random(9);
    const double unit = 0x1.0p-20;
    std::uniform_int_distribution<std::int64_t> coordinate(-(std::int64_t{1} << 30),
                                                           std::int64_t{1} << 30);
    std::uniform_int_distribution<std::int64_t> step(-1000, 1000);
    std::uniform_int_distribution<int> offset(-1, 1);
    int collinear = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        const std::int64_t ax = coordinate(random), ay = coordinate(random);
        const std::int64_t dx = step(random), dy = step(random);
        const std::int64_t k = step(random), m = step(random);
        const std::int64_t bx = ax + k * dx, by = ay + k * dy;
        const std::int64_t cx = ax + m * dx + offset(random), cy = ay + m * dy + offset(random);
        const Int128 det =
            static_cast<Int128>(ax - cx) * (by - cy) - static_cast<Int128>(ay - cy) * (bx - cx);
        const int expected = det > 0 ? 1 : (det < 0 ? -1 : 0);
        collinear += expected == 0 ? 1 : 0;
        auto at = [&](std::int64_t v) { return static_cast<double>(v) * unit; };
        ASSERT_EQ(orientationSign(at(ax), at(ay), at(bx), at(by), at(cx), at(cy)), expected)
            << "trial " << trial;
    }
    EXPECT_GT(collinear, 1000);
}

}  // namespace
}  // namespace korvel
