// The atmospheric correction: normal gravity includes the attraction of the
// whole atmosphere, which at a station acts only through the air below it
// (the shell above attracts nothing). Hinze et al. (2005, Geophysics 70(4),
// J25-J32, their equation 3):
//
//   atm = 0.874 - 9.9e-5 h + 3.56e-9 h^2   mGal, h in metres,
//
// ADDED to the observed gravity: 0.874 mGal at sea level, falling with height.
#pragma once

namespace korvel::anomaly {

// The correction at sea level, mGal.
inline constexpr double ATMOSPHERE_AT_SEA_LEVEL_MGAL = 0.874;
// Its decrease per metre of height, mGal per metre.
inline constexpr double ATMOSPHERE_LINEAR_MGAL_PER_M = 9.9e-5;
// Coefficient of the height squared, mGal per square metre.
inline constexpr double ATMOSPHERE_QUADRATIC_MGAL_PER_M2 = 3.56e-9;

// The atmospheric correction, mGal, at heightM metres.
double atmosphericCorrectionMgal(double heightM);

}  // namespace korvel::anomaly
