// Geographic position to UTM zone, northing and easting on Clarke 1866.
#pragma once

#include <cstdint>

namespace korvel {

// False easting of every UTM zone, metres.
inline constexpr double UTM_FALSE_EASTING = 500000.0;
// False northing of the southern hemisphere, metres (northings count down from it).
inline constexpr double UTM_SOUTHERN_FALSE_NORTHING = 10000000.0;

// A UTM position: northing and easting in metres, zone number.
struct UtmPosition {
    double northing;
    double easting;
    std::int32_t zone;
};

// Transverse Mercator series of third order in the longitude difference (fourth
// order for the northing) with the held Clarke 1866 constants of Ellipsoid.hpp.
//
// latitude: decimal degrees, positive north, -90..90.
// longitude: decimal degrees, POSITIVE WEST (75.0 is 75 W), -180..180.
// The zone is trunc((186 - longitude) / 6); 180 E (-180) is taken as 180 W and
// gives zone 1 with central meridian 177 W. A latitude of 0 counts as northern.
// Pure function.
UtmPosition geographicToUtm(double latitude, double longitude);

}  // namespace korvel
