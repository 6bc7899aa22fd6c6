#include "anomaly/BouguerCap.hpp"

#include <cmath>
#include <numbers>

namespace korvel::anomaly {

namespace {

// mGal per m/s^2.
constexpr double MGAL_PER_M_PER_S2 = 1.0e5;
// kg/m^3 per g/cm^3.
constexpr double KG_PER_M3_PER_G_PER_CM3 = 1000.0;

// 2 pi G rho, mGal per metre of thickness.
double slabFactor(double densityGcm3) {
    return 2.0 * std::numbers::pi * BOUGUER_GRAVITATIONAL_CONSTANT *
           (densityGcm3 * KG_PER_M3_PER_G_PER_CM3) * MGAL_PER_M_PER_S2;
}

// The constants of the cap's angle alpha in LaFehr's lambda.
struct CapAngle {
    double d, f, k, p, m, n;
};

CapAngle capAngle() {
    const double alpha = CAP_SURFACE_RADIUS_M / CAP_EARTH_RADIUS_M;
    const double c = std::cos(alpha);
    const double s = std::sin(alpha);
    const double half = std::sin(alpha / 2.0);
    return {3.0 * c * c - 2.0,
            c,
            s * s,
            -6.0 * c * c * half + 4.0 * half * half * half,
            -3.0 * s * s * c,
            2.0 * (half - half * half)};
}

}  // namespace

double bouguerSlabMgal(double heightM, double densityGcm3) {
    return slabFactor(densityGcm3) * heightM;
}

double bullardBMgal(double heightM, double densityGcm3) {
    // No layer, no correction: the closed form's terms cancel there only to
    // their rounding (1e-12 mGal), which would print as -0.000000.
    if (heightM == 0.0)
        return 0.0;
    static const CapAngle a = capAngle();
    const double radius = CAP_EARTH_RADIUS_M + heightM;
    const double delta = CAP_EARTH_RADIUS_M / radius;
    const double eta = heightM / radius;
    const double mu = eta * eta / 3.0 - eta;
    const double q = std::sqrt((a.f - delta) * (a.f - delta) + a.k);
    const double lambda =
        ((a.d + a.f * delta + delta * delta) * q + a.p + a.m * std::log(a.n / (a.f - delta + q))) /
        3.0;
    // The cap's (1 + mu) h - lambda R less the slab's h.
    return slabFactor(densityGcm3) * (mu * heightM - lambda * radius);
}

double bouguerCapMgal(double heightM, double densityGcm3) {
    return bouguerSlabMgal(heightM, densityGcm3) + bullardBMgal(heightM, densityGcm3);
}

}  // namespace korvel::anomaly
