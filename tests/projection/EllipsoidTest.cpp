#include "projection/Ellipsoid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace korvel {
namespace {

struct ArcCase {
    double latitude;  // degrees
    double arc;       // metres
};

// Expected arcs: the series with the held coefficients evaluated independently in
// python3 (double precision), agreeing with the published reference values
// 110523.0932, 4982733.0210, 5427236.5659, 9997886.9112 m. Tolerance 0.1 mm.
TEST(MeridianArc, ReproducesReferenceArcs) {
    constexpr double TOLERANCE_M = 1.0e-4;
    const ArcCase cases[] = {
        {0.0, 0.0},
        {1.0, 110523.093163},
        {45.0, 4982733.021045},
        {49.0, 5427236.565884},
        {90.0, 9997886.911162},
    };
    for (const ArcCase& c : cases) {
        EXPECT_NEAR(meridianArc(c.latitude), c.arc, TOLERANCE_M) << "latitude " << c.latitude;
    }
}

TEST(MeridianArc, IsOdd) {
    for (double phi : {0.5, 1.0, 33.3, 45.0, 77.0, 90.0}) {
        EXPECT_DOUBLE_EQ(meridianArc(-phi), -meridianArc(phi)) << "latitude " << phi;
    }
}

// k0 * integral_0^phi a (1 - e^2) / (1 - e^2 sin^2 t)^(3/2) dt with the nominal
// Clarke 1866 values (a = 6378206.4 m, e^2 = 0.006768658), by Simpson's rule.
double integratedMeridianArc(double latitudeDegrees) {
    constexpr double a = 6378206.4;
    constexpr double e2 = 0.006768658;
    constexpr int STEPS = 2000;  // even
    const double phi = latitudeDegrees * std::numbers::pi / 180.0;
    const double h = phi / STEPS;
    auto f = [&](double t) {
        const double s = std::sin(t);
        return a * (1.0 - e2) / std::pow(1.0 - e2 * s * s, 1.5);
    };
    double sum = f(0.0) + f(phi);
    for (int i = 1; i < STEPS; ++i) {
        sum += (i % 2 == 1 ? 4.0 : 2.0) * f(i * h);
    }
    return 0.9996 * sum * h / 3.0;
}

// The series must be the meridian arc of the ellipsoid itself. The held
// coefficients differ from the nominal ones (111132.0859 vs 111132.0894 m per
// degree costs 0.3 m at 90 degrees), hence a tolerance of 0.5 m.
TEST(MeridianArc, MatchesNumericalIntegrationOfTheEllipse) {
    constexpr double TOLERANCE_M = 0.5;
    for (double phi : {1.0, 10.0, 30.0, 45.0, 60.0, 75.0, 90.0}) {
        EXPECT_NEAR(meridianArc(phi), integratedMeridianArc(phi), TOLERANCE_M)
            << "latitude " << phi;
    }
}

}  // namespace
}  // namespace korvel
