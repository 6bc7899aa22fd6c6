#include "projection/Utm.hpp"

#include <cmath>

#include "projection/Ellipsoid.hpp"

namespace korvel {

namespace {

// Arc-seconds per degree.
constexpr double ARC_SECONDS_PER_DEGREE = 3600.0;

}  // namespace

UtmPosition geographicToUtm(double latitude, double longitude) {
    // Zone and its central meridian, both counted west-positive: zone 1 is
    // centred on 177 W, each zone is 6 degrees wide.
    // 180 E (-180) is the meridian 180 W, the western edge of zone 1: zone 61
    // does not exist. Its longitude difference from zone 1's central meridian
    // 177 W is the same -3 degrees as from 183 E.
    if (longitude == -180.0)
        longitude = 180.0;
    const auto zone = static_cast<std::int32_t>((186.0 - longitude) / 6.0);
    const double centralMeridian = 183.0 - 6.0 * zone;

    // Longitude difference in arc-seconds, positive east of the central meridian.
    const double delta = (centralMeridian - longitude) * ARC_SECONDS_PER_DEGREE;

    const double phi = std::fabs(latitude);
    const double r = phi * UTM_DEGREES_TO_RADIANS;
    const double s = std::sin(r);
    const double c = std::cos(r);
    const double tanSquared = (s * s) / (c * c);

    // Radius of curvature in the prime vertical.
    const double nu = UTM_SEMI_MAJOR_AXIS / std::sqrt(1.0 - UTM_ECCENTRICITY_SQUARED * (s * s));
    const double etaSquared = UTM_SECOND_ECCENTRICITY_SQUARED * (c * c);

    const double arc = meridianArc(phi);
    const double l = delta * SIN_ONE_ARC_SECOND;  // longitude difference in radians

    const double k0 = UTM_SCALE_FACTOR;
    double northing = arc + nu * s * c * SIN_SQUARED_ONE_ARC_SECOND * (delta * delta) * k0 * 0.5 +
                      std::pow(l, 4.0) * nu * s * (c * c * c) * k0 / 24.0 *
                          (5.0 - tanSquared + 9.0 * etaSquared + 4.0 * (etaSquared * etaSquared));
    const double easting =
        UTM_FALSE_EASTING +
        nu * c * k0 * l *
            (1.0 +
             (l * l) * (c * c - s * s + UTM_SECOND_ECCENTRICITY_SQUARED * (c * c * c * c)) / 6.0);

    if (latitude < 0.0) {
        northing = UTM_SOUTHERN_FALSE_NORTHING - northing;
    }
    return {northing, easting, zone};
}

}  // namespace korvel
