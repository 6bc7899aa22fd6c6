#include "surface/Orientation.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace korvel
