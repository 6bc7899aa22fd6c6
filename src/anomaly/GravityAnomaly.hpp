// The anomalies of one station from its observed gravity: every term of the
// reduction and their combination
//
//   free-air anomaly        = g - gamma + FA + atm
//   simple Bouguer anomaly  = free-air anomaly - BC
//   complete Bouguer anomaly = simple Bouguer anomaly + TC
//
// with gamma the normal gravity (NormalGravity.hpp), FA the free-air and atm
// the atmospheric correction (added), BC the spherical-cap Bouguer
// correction (subtracted) and TC the terrain correction (added, relative to
// the station's level, the cap's top surface). All in mGal.
#pragma once

#include <optional>

namespace korvel::anomaly {

// Lowest and highest station height for which the reduction is computed,
// metres: the Earth's solid surface lies between (the deepest trench about
// -11 km, the highest summit 8.8 km); the corrections' formulas are made for
// it (the atmospheric one for the air of the lower atmosphere).
inline constexpr double MIN_STATION_HEIGHT_M = -11000.0;
inline constexpr double MAX_STATION_HEIGHT_M = 9000.0;
// Range of an observed absolute gravity, mGal: normal gravity spans
// 978,032.7-983,218.6 mGal at sea level, less 0.31 mGal a metre of height,
// and anomalies reach some hundreds; a value outside is most often not an
// absolute gravity in mGal (m/s^2, Gal, microGal or a relative reading).
inline constexpr double MIN_OBSERVED_GRAVITY_MGAL = 975000.0;
inline constexpr double MAX_OBSERVED_GRAVITY_MGAL = 985000.0;

struct StationGravity {
    double observedMgal = 0.0;             // absolute observed gravity, mGal
    double geodeticLatitudeDegrees = 0.0;  // -90..90
    double heightM = 0.0;                  // above sea level (orthometric), metres
    double densityGcm3 = 2.67;             // the rock of the Bouguer cap, g/cm3
    std::optional<double> terrainMgal;     // the terrain correction; none: not known
};

struct AnomalyTerms {
    double normalGravityMgal = 0.0;
    double freeAirCorrectionMgal = 0.0;
    double atmosphericCorrectionMgal = 0.0;
    double bouguerCorrectionMgal = 0.0;
    double freeAirAnomalyMgal = 0.0;
    double simpleBouguerAnomalyMgal = 0.0;
    // Only with a terrain correction.
    std::optional<double> completeBouguerAnomalyMgal;
};

enum class AnomalyStatus {
    Ok,
    GravityOutOfRange,   // observed gravity outside MIN..MAX_OBSERVED_GRAVITY_MGAL
    LatitudeOutOfRange,  // not within -90..90 (or not a number)
    HeightOutOfRange,    // outside MIN..MAX_STATION_HEIGHT_M (or not a number)
    NotFinite,           // a density or terrain correction that is no finite number
};

struct AnomalyResult {
    AnomalyStatus status = AnomalyStatus::Ok;
    AnomalyTerms terms;  // meaningful for Ok only
};

// The terms and anomalies of a station, or why they cannot be computed.
AnomalyResult stationAnomaly(const StationGravity& station);

}  // namespace korvel::anomaly
