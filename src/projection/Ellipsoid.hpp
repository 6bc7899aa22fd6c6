// The Clarke 1866 ellipsoid as the two projections hold it, and the meridian arc.
//
// The UTM conversion and the Lambert conversion carry the same ellipsoid at two
// precisions. The UTM constants are single-precision numbers widened to double;
// each is written as the value held, with the nominal value it stands for in its
// comment. Computing with the nominal values instead moves results by up to
// decimetres, so do not "correct" them.
#pragma once

namespace korvel {

// --- Constants of the UTM conversion and of meridianArc -------------------------

// Semi-major axis a in metres: nominal 6378206.4 m held to single precision.
inline constexpr double UTM_SEMI_MAJOR_AXIS = 6378206.5;
// First eccentricity squared e^2 (dimensionless): nominal 0.006768658 held.
inline constexpr double UTM_ECCENTRICITY_SQUARED = 0.006768657825887203;
// Second eccentricity squared e'^2 (dimensionless): nominal 0.006814785 held.
inline constexpr double UTM_SECOND_ECCENTRICITY_SQUARED = 0.006814784836024046;
// Degrees to radians (rad/deg): nominal pi/180 held to single precision.
inline constexpr double UTM_DEGREES_TO_RADIANS = 0.01745329238474369;
// Sine of one arc-second (dimensionless): nominal 4.848137e-06 held.
inline constexpr double SIN_ONE_ARC_SECOND = 4.848136995860841e-06;
// sin^2 of one arc-second as stored (not the square of SIN_ONE_ARC_SECOND): nominal 2.3504431e-11.
inline constexpr double SIN_SQUARED_ONE_ARC_SECOND = 2.3504431040377582e-11;
// UTM central scale factor k0 (dimensionless): nominal 0.9996 held.
inline constexpr double UTM_SCALE_FACTOR = 0.9995999932289124;

// Meridian-arc series S(phi) = A0*phi - A2*sin 2r + A4*sin 4r - A6*sin 6r + A8*sin 8r
// for Clarke 1866, phi in degrees in the first term and r = phi in radians in the others.
// Metres per degree of latitude, nominal 111132.0894 held.
inline constexpr double MERIDIAN_ARC_A0 = 111132.0859375;
// Coefficient of sin 2r in metres, nominal 16216.944 held.
inline constexpr double MERIDIAN_ARC_A2 = 16216.9443359375;
// Coefficient of sin 4r in metres, nominal 17.209356 held.
inline constexpr double MERIDIAN_ARC_A4 = 17.2093563079834;
// Coefficient of sin 6r in metres, nominal 0.022723 held.
inline constexpr double MERIDIAN_ARC_A6 = 0.0227230004966259;
// Coefficient of sin 8r in metres, nominal 0.000032 held.
inline constexpr double MERIDIAN_ARC_A8 = 0.00003199999991920777;

// --- Constants of the Lambert conversion (double precision as written) ----------

// Semi-major axis a in metres.
inline constexpr double LAMBERT_SEMI_MAJOR_AXIS = 6378206.4;
// Semi-minor axis b in metres.
inline constexpr double LAMBERT_SEMI_MINOR_AXIS = 6356583.8;
// First eccentricity e (dimensionless).
inline constexpr double LAMBERT_ECCENTRICITY = 0.08227185422;
// Degrees to radians (rad/deg), pi/180 to eleven digits.
inline constexpr double LAMBERT_DEGREES_TO_RADIANS = 0.01745329252;

// Length of the meridian from the equator to latitude phi, multiplied by the UTM
// scale factor: k0 * S(phi), in metres.
//
// latitudeDegrees: decimal degrees, positive north. Callers pass |phi|; the
// function is odd, so a negative latitude gives the negative arc.
// Pure function; uses the held UTM constants above.
double meridianArc(double latitudeDegrees);

}  // namespace korvel
