#include "anomaly/BouguerCap.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace korvel::anomaly {
namespace {

// Gauss-Legendre rule of ORDER points on [-1, 1], its nodes found by Newton's
// iteration on the Legendre polynomial.
constexpr int ORDER = 16;

struct GaussLegendre {
    std::array<double, ORDER> node{};
    std::array<double, ORDER> weight{};
    GaussLegendre() {
        for (int i = 0; i < (ORDER + 1) / 2; ++i) {
            double z = std::cos(std::numbers::pi * (i + 0.75) / (ORDER + 0.5));
            double derivative = 0.0;
            for (int iteration = 0; iteration < 100; ++iteration) {
                double p1 = 1.0, p2 = 0.0;
                for (int j = 1; j <= ORDER; ++j) {
                    const double p3 = p2;
                    p2 = p1;
                    p1 = ((2.0 * j - 1.0) * z * p2 - (j - 1.0) * p3) / j;
                }
                derivative = ORDER * (z * p1 - p2) / (z * z - 1.0);
                const double previous = z;
                z = previous - p1 / derivative;
                if (std::fabs(z - previous) < 4.0 * std::numeric_limits<double>::epsilon())
                    break;
            }
            node[i] = -z;
            node[ORDER - 1 - i] = z;
            weight[i] = weight[ORDER - 1 - i] = 2.0 / ((1.0 - z * z) * derivative * derivative);
        }
    }
};

// The integral of f over [0, top] on panels that shrink by halves towards 0
// (where the integrand of the cap is singular or steep), down to `finest`.
template <class F>
double gradedTowardsZero(const GaussLegendre& rule, const F& f, double top, double finest) {
    double sum = 0.0;
    double hi = top;
    while (hi > 0.0) {
        const double lo = hi > finest ? hi / 2.0 : 0.0;
        const double mid = (lo + hi) / 2.0, half = (hi - lo) / 2.0;
        for (int i = 0; i < ORDER; ++i)
            sum += rule.weight[i] * half * f(mid + half * rule.node[i]);
        hi = lo;
    }
    return sum;
}

// The radial attraction (toward the centre) of the spherical cap between
// radii R0 and R0 + h within angle alpha of the axis, at the point of the axis
// on its top surface, mGal: G rho times the integral over the cap's volume of
// (rp - r cos psi) / l^3, in spherical coordinates about the Earth's centre
// (the azimuth integral is 2 pi by symmetry), with t = rp - r the depth below
// the station and psi the angle from the axis; l^2 = t^2 + 4 rp r sin^2(psi/2)
// and rp - r cos psi = t + 2 r sin^2(psi/2) are written without cancellation.
// Gauss-Legendre on panels graded towards the station, where the integrand
// is singular.
double capByQuadrature(double heightM, double densityGcm3) {
    const GaussLegendre rule;
    const double R0 = 6371000.0, rp = R0 + heightM, alpha = 166735.0 / R0;
    const double G = 6.67e-11, rho = densityGcm3 * 1000.0;
    auto layer = [&](double t) {
        const double r = rp - t;
        auto integrand = [&](double psi) {
            const double s = std::sin(psi / 2.0);
            const double l2 = t * t + 4.0 * rp * r * s * s;
            return r * r * std::sin(psi) * (t + 2.0 * r * s * s) / (l2 * std::sqrt(l2));
        };
        // The integrand in psi varies on the scale t / rp near the axis.
        return gradedTowardsZero(rule, integrand, alpha, 1.0e-3 * std::max(t, 1.0e-3) / rp);
    };
    return 2.0 * std::numbers::pi * G * rho * gradedTowardsZero(rule, layer, heightM, 1.0e-6) *
           1.0e5;
}

// The closed form against the cap's attraction integrated over its volume:
// the same to 1e-8 mGal at every thickness (they agree to 2e-10).
TEST(BouguerCap, IsTheCapsAttractionAtItsTopSurface) {
    for (double h : {10.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0}) {
        for (double density : {2.67, 2.2}) {
            const double expected = capByQuadrature(h, density);
            EXPECT_NEAR(bouguerCapMgal(h, density), expected, 1.0e-8)
                << "height " << h << " m, density " << density;
        }
    }
}

// Bullard B (the cap less the slab) against the published cubic in the height
// for 2.67 g/cm3 (Hinze et al. 2005 after LaFehr 1991 and Whitman 1991),
// 1.464e-3 h - 3.533e-7 h^2 + 4.5e-14 h^3 mGal: a fit to the closed form that
// holds to 0.001 mGal up to 2 km and 0.006 mGal at 4 km. LaFehr's table
// itself was not at hand.
TEST(BouguerCap, BullardBFollowsThePublishedApproximation) {
    auto published = [](double h) { return 1.464e-3 * h - 3.533e-7 * h * h + 4.5e-14 * h * h * h; };
    const struct {
        double heightM;
        double toleranceMgal;
    } cases[] = {{-400.0, 0.001}, {100.0, 0.001},  {500.0, 0.001},  {1000.0, 0.001},
                 {1500.0, 0.001}, {2000.0, 0.001}, {3000.0, 0.004}, {4000.0, 0.006}};
    for (const auto& c : cases) {
        EXPECT_NEAR(bullardBMgal(c.heightM, 2.67), published(c.heightM), c.toleranceMgal)
            << "height " << c.heightM;
    }
}

// The correction "can be as much as 1.5 mGal" (Whitman 1991): its largest
// value over the heights of land lies there, near 2 km.
TEST(BouguerCap, BullardBPeaksAtAboutOneAndAHalfMgal) {
    double largest = 0.0, where = 0.0;
    for (double h = 0.0; h <= 9000.0; h += 10.0) {
        if (bullardBMgal(h, 2.67) > largest) {
            largest = bullardBMgal(h, 2.67);
            where = h;
        }
    }
    EXPECT_NEAR(largest, 1.52, 0.02);
    EXPECT_GT(where, 1500.0);
    EXPECT_LT(where, 2500.0);
}

// The slab is the textbook 0.1119 mGal a metre for 2.67 g/cm3 (G = 6.67e-11),
// and the cap tends to it for a thin layer.
TEST(BouguerCap, SlabIsTheBouguerPlate) {
    EXPECT_NEAR(bouguerSlabMgal(1000.0, 2.67), 111.9, 0.05);
    EXPECT_NEAR(bouguerSlabMgal(-250.0, 2.67), -27.97, 0.02);
    // A station at sea level has none, exactly (the closed form's terms left
    // -1e-12 mGal, written as -0.000000).
    EXPECT_EQ(bullardBMgal(0.0, 2.67), 0.0);
    EXPECT_EQ(bouguerCapMgal(0.0, 2.67), 0.0);
    EXPECT_NEAR(bouguerCapMgal(0.01, 2.67) / bouguerSlabMgal(0.01, 2.67), 1.0, 2.0e-2);
}

}  // namespace
}  // namespace korvel::anomaly
