#include "terrain/CurvedEarth.hpp"

#include <cmath>
#include <numbers>

namespace korvel::terrain {
namespace {

// GRS80: semi-major axis, km, and first eccentricity squared (from the
// defining flattening 1/298.257222101).
constexpr double GRS80_SEMI_MAJOR_AXIS_KM = 6378.137;
constexpr double GRS80_ECCENTRICITY_SQUARED = 0.00669438002290;

}  // namespace

double gaussianRadiusKm(double latitudeDeg) {
    const double s = std::sin(latitudeDeg * (std::numbers::pi / 180.0));
    return GRS80_SEMI_MAJOR_AXIS_KM * std::sqrt(1.0 - GRS80_ECCENTRICITY_SQUARED) /
           (1.0 - GRS80_ECCENTRICITY_SQUARED * s * s);
}

CurvedEarth::CurvedEarth(double radiusKm, double stationLevelKm)
    : radius_(radiusKm), level_(stationLevelKm) {}

double CurvedEarth::planScale(double arcKm) const {
    if (arcKm == 0.0)
        return 1.0 + level_ / radius_;
    return (radius_ + level_) * std::sin(arcKm / radius_) / arcKm;
}

// sqrt((R + H)^2 - rho^2) - (R + H0) = ((H - H0)(2R + H + H0) - rho^2) /
// (sqrt((R + H)^2 - rho^2) + R + H0).
double CurvedEarth::heightAbove(double elevationKm, double planKm) const {
    const double outer = radius_ + elevationKm;
    const double root = std::sqrt(outer * outer - planKm * planKm);
    return ((elevationKm - level_) * (2.0 * radius_ + elevationKm + level_) - planKm * planKm) /
           (root + radius_ + level_);
}

double CurvedEarth::heightPerElevation(double elevationKm, double planKm) const {
    const double outer = radius_ + elevationKm;
    return outer / std::sqrt(outer * outer - planKm * planKm);
}

}  // namespace korvel::terrain
