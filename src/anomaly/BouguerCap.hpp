// The Bouguer correction: the attraction of the rock between sea level and
// the station, as a spherical cap of the station's thickness h and of
// surface radius 166.735 km (the outer edge of the Hayford-Bowie zone O) on
// a sphere of the Earth's mean radius R0, at the station on its top
// surface. In closed form (LaFehr, 1991, Geophysics 56(8), 1179-1184):
//
//   cap = 2 pi G rho ((1 + mu) h - lambda R),   R = R0 + h,
//   mu = eta^2 / 3 - eta,   eta = h / R,   delta = R0 / R,
//   lambda = ((d + f delta + delta^2) q + p + m ln(n / (f - delta + q))) / 3,
//   q = sqrt((f - delta)^2 + k),
//
// with alpha = 166.735 km / R0 the cap's angle and the constants of alpha
// d = 3 cos^2 alpha - 2, f = cos alpha, k = sin^2 alpha,
// p = -6 cos^2 alpha sin(alpha/2) + 4 sin^3(alpha/2),
// m = -3 sin^2 alpha cos alpha, n = 2 (sin(alpha/2) - sin^2(alpha/2)).
//
// The cap is the infinite slab 2 pi G rho h (Bullard A) plus the curvature
// correction (Bullard B): the slab truncated at the cap's edge attracts less,
// the earth the curved cap takes in below the slab's base more; above sea
// level the second wins (+1.11 mGal at 1000 m, +1.52 at 2000 m, 0.21 at
// 4000 m for 2.67 g/cm3). Below sea level (h negative) the same closed form
// is taken, as the slab is taken with a negative h: the correction is then
// negative. The correction is SUBTRACTED from the observed gravity.
#pragma once

namespace korvel::anomaly {

// The gravitational constant G of the Bouguer correction, m^3 / (kg s^2):
// 6.67e-11, the value the terrain correction uses, so that a plateau's
// slab and its terrain correction are taken with one constant.
inline constexpr double BOUGUER_GRAVITATIONAL_CONSTANT = 6.67e-11;
// Mean radius R0 of the Earth's sphere on which the cap lies, metres.
inline constexpr double CAP_EARTH_RADIUS_M = 6371000.0;
// Surface radius of the cap (the arc from the station to its edge at sea
// level), metres.
inline constexpr double CAP_SURFACE_RADIUS_M = 166735.0;

// 2 pi G rho h, the infinite slab (Bullard A), mGal: heightM metres (negative
// below sea level), densityGcm3 g/cm3.
double bouguerSlabMgal(double heightM, double densityGcm3);

// The spherical cap at its top surface (Bullard A + B), mGal.
double bouguerCapMgal(double heightM, double densityGcm3);

// The curvature correction (Bullard B): the cap minus the slab, mGal,
// computed from the cap's closed form without the slab's cancellation.
double bullardBMgal(double heightM, double densityGcm3);

}  // namespace korvel::anomaly
