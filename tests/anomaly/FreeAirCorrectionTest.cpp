#include "anomaly/FreeAirCorrection.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace korvel::anomaly {
namespace {

struct FreeAirCase {
    double latitude;  // degrees
    double heightM;
    double expectedMgal;
};

// Hinze et al. (2005), equation 5, by hand: (0.3087691 - 0.0004398 sin^2 phi) h
// - 7.2125e-8 h^2.
TEST(FreeAirCorrection, GivesHandValuesOfTheSecondOrderFormula) {
    const FreeAirCase cases[] = {
        {0.0, 0.0, 0.0},
        {45.0, 1000.0, 308.477075},      // 308.5492 - 0.072125
        {0.0, 2000.0, 617.2497},         // 617.5382 - 0.2885
        {90.0, -400.0, -123.34326},      // -123.33172 - 0.01154
        {-30.0, 3500.0, 1079.42349375},  // 0.30865915 x 3500 - 0.88353125
    };
    for (const FreeAirCase& c : cases) {
        EXPECT_NEAR(freeAirCorrectionMgal(c.latitude, c.heightM), c.expectedMgal, 1.0e-8)
            << "latitude " << c.latitude << ", height " << c.heightM;
    }
}

// The formula is the vertical expansion of normal gravity on the ellipsoid
// (Heiskanen and Moritz 1967, equation 2-124): gamma(h) = gamma (1 - 2 (1 + f
// + m - 2 f sin^2 phi) h / a + 3 h^2 / a^2), with the GRS80 a, f and m
// (f = 0.00335281068118, m = 0.00344978600308). The linear fit in sin^2 phi
// of the coefficients keeps it within 0.013 mGal a km.
TEST(FreeAirCorrection, FollowsTheExpansionOfNormalGravityWithHeight) {
    constexpr double a = 6378137.0, f = 0.00335281068118, m = 0.00344978600308;
    constexpr double TOLERANCE_MGAL_PER_KM = 0.015;
    for (double latitude : {0.0, 30.0, 45.0, 60.0, 90.0}) {
        const double phi = latitude * std::numbers::pi / 180.0;
        const double s2 = std::sin(phi) * std::sin(phi);
        // GRS80 normal gravity by Moritz's series, mGal.
        const double gamma = 978032.67715 * (1.0 + 0.0052790414 * s2 + 0.0000232718 * s2 * s2);
        for (double h : {1000.0, 3000.0}) {
            const double expected =
                gamma * (2.0 * (1.0 + f + m - 2.0 * f * s2) * h / a - 3.0 * h * h / (a * a));
            EXPECT_NEAR(freeAirCorrectionMgal(latitude, h), expected,
                        TOLERANCE_MGAL_PER_KM * h / 1000.0)
                << "latitude " << latitude << ", height " << h;
        }
    }
}

}  // namespace
}  // namespace korvel::anomaly
