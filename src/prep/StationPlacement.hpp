// The stations of a table placed in the DEM: each one's position in its units,
// its radius and the elevation file's reach around it, the turn of longitude
// that brings it into the raster, and whether its circle reaches beyond it.
#pragma once

#include <variant>
#include <vector>

#include "prep/DemRaster.hpp"
#include "prep/PositionMapping.hpp"
#include "prep/PrepOptions.hpp"
#include "prep/PrepReport.hpp"
#include "prep/PreparedStation.hpp"
#include "prep/StationTable.hpp"

namespace korvel::prep {

// Extra reach of the elevation file beyond a station's radius: a fraction of
// the radius and a fixed distance, km, for the approximate distances and
// korvel's own rounding.
inline constexpr double REACH_MARGIN_FRACTION = 0.02;
inline constexpr double REACH_MARGIN_KM = 0.5;

// Every row of the table as a station placed in the DEM (radius from the row
// or the options, clamped as korvel clamps it; unitCode 1-6); a failure
// naming every station that lies outside the raster whatever the turn of
// longitude.
std::variant<std::vector<PreparedStation>, PrepFailure> placeStations(
    const StationTable& table, const PrepOptions& options, int unitCode,
    const PositionMapping& mapping, const DemRaster& dem);

}  // namespace korvel::prep
