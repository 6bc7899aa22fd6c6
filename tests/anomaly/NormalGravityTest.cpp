#include "anomaly/NormalGravity.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace korvel::anomaly {
namespace {

// The defining values of GRS80 (Moritz 1980): Somigliana's formula must give
// them back at the equator and at the poles.
TEST(NormalGravity, GivesTheDefiningValuesAtTheEquatorAndThePoles) {
    constexpr double TOLERANCE_MGAL = 1.0e-6;
    EXPECT_NEAR(normalGravityMgal(0.0), 978032.67715, TOLERANCE_MGAL);
    EXPECT_NEAR(normalGravityMgal(90.0), 983218.63685, TOLERANCE_MGAL);
    EXPECT_NEAR(normalGravityMgal(-90.0), 983218.63685, TOLERANCE_MGAL);
}

// Somigliana's formula in its other closed form, gamma_e (1 + k sin^2 phi) /
// sqrt(1 - e^2 sin^2 phi) with k = b gamma_p / (a gamma_e) - 1 and the
// published e^2 = 0.00669438002290, in long double.
long double somiglianaSecondForm(long double latitudeDegrees) {
    const long double a = 6378137.0L, b = 6356752.3141L;
    const long double ge = 978032.67715L, gp = 983218.63685L;
    const long double e2 = 0.00669438002290L;
    const long double k = b * gp / (a * ge) - 1.0L;
    const long double s = std::sin(latitudeDegrees * std::numbers::pi_v<long double> / 180.0L);
    return ge * (1.0L + k * s * s) / std::sqrt(1.0L - e2 * s * s);
}

// Moritz's series of the GRS80 normal gravity (Geodetic Reference System
// 1980), relative accuracy 1e-10 (0.0001 mGal).
double moritzSeries(double latitudeDegrees) {
    const double s = std::sin(latitudeDegrees * std::numbers::pi / 180.0);
    const double s2 = s * s;
    return 978032.67715 *
           (1.0 +
            s2 * (0.0052790414 + s2 * (0.0000232718 + s2 * (0.0000001262 + s2 * 0.0000000007))));
}

TEST(NormalGravity, AgreesWithTheSecondClosedFormAndTheSeries) {
    // The second form differs by the rounding of the published b and e^2 (1e-5
    // mGal at most); the series by its truncation.
    constexpr double CLOSED_FORM_TOLERANCE_MGAL = 1.0e-5;
    constexpr double SERIES_TOLERANCE_MGAL = 1.0e-4;
    for (double latitude : {0.0, 15.0, 30.0, 45.0, 52.5, 60.0, 75.0, 89.0, -33.9}) {
        const double gamma = normalGravityMgal(latitude);
        EXPECT_NEAR(gamma, static_cast<double>(somiglianaSecondForm(latitude)),
                    CLOSED_FORM_TOLERANCE_MGAL)
            << "latitude " << latitude;
        EXPECT_NEAR(gamma, moritzSeries(latitude), SERIES_TOLERANCE_MGAL)
            << "latitude " << latitude;
    }
    // The value at 45 degrees to a tenth of a microGal (mpmath, 30 digits).
    EXPECT_NEAR(normalGravityMgal(45.0), 980619.9202495, 1.0e-6);
}

TEST(NormalGravity, IsTheSameNorthAndSouth) {
    for (double latitude : {0.1, 23.4, 45.0, 66.6, 89.9}) {
        EXPECT_NEAR(normalGravityMgal(latitude), normalGravityMgal(-latitude), 1.0e-9)
            << "latitude " << latitude;
    }
}

}  // namespace
}  // namespace korvel::anomaly
