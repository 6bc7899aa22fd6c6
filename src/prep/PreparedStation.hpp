// One station of the table as the steps of a preparation know it: placed in
// the DEM, then given its elevation and its grid, before the files are written.
#pragma once

#include <string>
#include <vector>

#include "prep/StationTable.hpp"
#include "projection/StationFrame.hpp"

namespace korvel::prep {

struct PreparedStation {
    StationRow row;
    StationPosition position;  // station units
    double radiusKm = 0.0;     // as korvel will use it: clamped to 0.5..50
    double reachKm = 0.0;      // the elevation file's reach around it
    double elevation = 0.0;
    bool elevationFromDem = false;
    bool radiusBeyondDem = false;  // part of its circle lies outside the raster
    std::string header;            // records 1-3
    std::string gridLines;
    // Added to the longitude (the DEM's x) of the station's positions in the
    // DEM's CRS: a whole turn when a geographic raster runs 0 to 360 degrees
    // and the station's longitude is given -180 to 180, or the other way.
    double demShift = 0.0;
};

}  // namespace korvel::prep
