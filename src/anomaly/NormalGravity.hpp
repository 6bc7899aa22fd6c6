// Normal gravity on the GRS80 ellipsoid: the gravity of the level ellipsoid
// at its own surface, by Somigliana's closed formula
//
//   gamma(phi) = (a gamma_e cos^2 phi + b gamma_p sin^2 phi)
//                / sqrt(a^2 cos^2 phi + b^2 sin^2 phi),
//
// exact at every latitude for the defining constants (Moritz, Geodetic
// Reference System 1980, Bulletin Geodesique 54, 1980).
#pragma once

namespace korvel::anomaly {

// Semi-major axis a of GRS80, metres.
inline constexpr double GRS80_SEMI_MAJOR_AXIS_M = 6378137.0;
// Semi-minor axis b of GRS80, metres (derived constant, to 0.1 mm).
inline constexpr double GRS80_SEMI_MINOR_AXIS_M = 6356752.3141;
// Normal gravity at the equator gamma_e, mGal (9.7803267715 m/s^2).
inline constexpr double GRS80_EQUATORIAL_GRAVITY_MGAL = 978032.67715;
// Normal gravity at the poles gamma_p, mGal (9.8321863685 m/s^2).
inline constexpr double GRS80_POLAR_GRAVITY_MGAL = 983218.63685;

// Normal gravity at the ellipsoid's surface, mGal. geodeticLatitudeDegrees:
// the geodetic latitude, decimal degrees, -90..90 (the same value at phi
// and -phi).
double normalGravityMgal(double geodeticLatitudeDegrees);

}  // namespace korvel::anomaly
