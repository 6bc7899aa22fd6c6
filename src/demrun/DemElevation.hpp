// Elevations of a run from a DEM: the table's and the raster's, in metres
// or feet, as km.
#pragma once

#include "common/Units.hpp"

namespace korvel::demrun {

// Metres per foot (the international foot, exact).
inline constexpr double METRES_PER_FOOT = 0.3048;

// An elevation in the run's elevation unit (1 metres, 2 feet) as km.
inline double elevationKmOf(double value, int elevationUnitCode) {
    return value * (elevationUnitCode == 2 ? METRES_PER_FOOT : 1.0) / METRES_PER_KM;
}

}  // namespace korvel::demrun
