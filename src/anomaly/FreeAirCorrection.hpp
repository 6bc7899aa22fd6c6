// The height correction: normal gravity's decrease from the ellipsoid to the
// station's height, by the second-order free-air formula of Hinze et al.
// (2005, Geophysics 70(4), J25-J32, their equation 5):
//
//   FA = (0.3087691 - 0.0004398 sin^2 phi) h - 7.2125e-8 h^2   mGal, h in m.
//
// The value is ADDED to the observed gravity (positive above sea level).
// Its first term is the latitude-dependent vertical gradient of normal
// gravity, its second the gradient's decrease with height. h is taken as
// given: with orthometric heights (as
// surveyed, above the geoid) the anomalies refer to the geoid, as the
// classical anomalies do; with ellipsoidal heights to the ellipsoid.
#pragma once

namespace korvel::anomaly {

// Gradient of normal gravity at the equator, mGal per metre.
inline constexpr double FREE_AIR_GRADIENT_MGAL_PER_M = 0.3087691;
// Its change towards the poles, times sin^2 of the latitude, mGal per metre.
inline constexpr double FREE_AIR_GRADIENT_LATITUDE_MGAL_PER_M = 0.0004398;
// Coefficient of the height squared, mGal per square metre.
inline constexpr double FREE_AIR_SECOND_ORDER_MGAL_PER_M2 = 7.2125e-8;

// The free-air correction, mGal, for a station at heightM metres (negative
// below sea level) and geodetic latitude geodeticLatitudeDegrees.
double freeAirCorrectionMgal(double geodeticLatitudeDegrees, double heightM);

}  // namespace korvel::anomaly
