#include "projection/LambertConformalConic.hpp"

#include <cmath>
#include <numbers>

#include "projection/Ellipsoid.hpp"

namespace korvel {

namespace {

constexpr double A = LAMBERT_SEMI_MAJOR_AXIS;
constexpr double B = LAMBERT_SEMI_MINOR_AXIS;
constexpr double E = LAMBERT_ECCENTRICITY;
constexpr double DEG = LAMBERT_DEGREES_TO_RADIANS;
// Steps of the fixed-point iteration for the latitude from the cone's t:
// the error shrinks by e^2 (about 1/150) per step.
constexpr int LATITUDE_ITERATIONS = 12;
// A full turn, rad.
constexpr double TURN = 2.0 * std::numbers::pi;

// Isometric-latitude function t(phi) = tan((90 - phi)/2) * ((1 + e sin phi)/(1 - e sin phi))^(e/2),
// with the colatitude in degrees converted to radians; s is sin phi.
double coneFunctionT(double latitude, double s) {
    return std::tan((90.0 - latitude) * DEG * 0.5) *
           std::pow((1.0 + E * s) / (1.0 - E * s), E / 2.0);
}

// W = sqrt(a^2 cos^2 phi + b^2 sin^2 phi) = a sqrt(1 - e^2 sin^2 phi), so that
// m = a cos phi / W is the parallel's radius in units of a.
double ellipsoidW(double s, double c) {
    return std::sqrt((A * A) * (c * c) + (B * B) * (s * s));
}

}  // namespace

LambertConformalConic::LambertConformalConic()
    : LambertConformalConic(LAMBERT_PARALLEL_1, LAMBERT_PARALLEL_2) {}

LambertConformalConic::LambertConformalConic(double parallel1, double parallel2) {
    cone_.parallel1 = parallel1;
    cone_.parallel2 = parallel2;

    const double r1 = parallel1 * DEG;
    const double s1 = std::sin(r1);
    const double c1 = std::cos(r1);
    const double r2 = parallel2 * DEG;
    const double s2 = std::sin(r2);
    const double c2 = std::cos(r2);

    const double w1 = ellipsoidW(s1, c1);
    const double w2 = ellipsoidW(s2, c2);

    const double t1 = coneFunctionT(parallel1, s1);
    const double t2 = coneFunctionT(parallel2, s2);

    // Both standard parallels keep true scale: n = ln(m1/m2) / ln(t1/t2).
    cone_.n = std::log(c1 * w2 / (c2 * w1)) / std::log(t1 / t2);
    cone_.aF = (A * A) * c1 / (cone_.n * w1 * std::pow(t1, cone_.n));
}

PlanePosition LambertConformalConic::geographicToLambert(double latitude, double longitude,
                                                         double centralMeridian) const {
    const double rho = planeRadius(latitude);
    const double theta = convergence(longitude, centralMeridian);
    return {-rho * std::sin(theta), -rho * std::cos(theta)};
}

GeographicPosition LambertConformalConic::lambertToGeographic(double x, double y,
                                                             double centralMeridian,
                                                             double nearAngle) const {
    // rho and theta from x = -rho sin theta, y = -rho cos theta, t from
    // rho = aF t^n, and the latitude from t by the fixed-point iteration
    // phi = 90 - 2 atan(t ((1 - e sin phi) / (1 + e sin phi))^(e/2)).
    const double rho = std::hypot(x, y);
    double theta = std::atan2(-x, -y);
    theta += TURN * std::round((nearAngle - theta) / TURN);
    const double longitude = centralMeridian + theta / (cone_.n * DEG);
    const double t = std::pow(rho / cone_.aF, 1.0 / cone_.n);
    double latitude = 90.0 - 2.0 * std::atan(t) / DEG;
    for (int i = 0; i < LATITUDE_ITERATIONS; ++i) {
        const double s = std::sin(latitude * DEG);
        latitude =
            90.0 - 2.0 * std::atan(t * std::pow((1.0 - E * s) / (1.0 + E * s), E / 2.0)) / DEG;
    }
    return {latitude, longitude};
}

double LambertConformalConic::planeRadius(double latitude) const {
    const double r = latitude * DEG;
    const double s = std::sin(r);
    const double t = coneFunctionT(latitude, s);
    return cone_.aF * std::pow(t, cone_.n);
}

double LambertConformalConic::convergence(double longitude, double centralMeridian) const {
    // Angle from the central meridian, positive west of it.
    return (longitude - centralMeridian) * DEG * cone_.n;
}

double LambertConformalConic::scaleFactor(double latitude) const {
    const double r = latitude * DEG;
    const double s = std::sin(r);
    const double c = std::cos(r);
    const double rho = cone_.aF * std::pow(coneFunctionT(latitude, s), cone_.n);
    // The parallel's plane radius n rho over its radius on the ellipsoid a cos phi / (W / a).
    return cone_.n * rho * ellipsoidW(s, c) / ((A * A) * c);
}

}  // namespace korvel
