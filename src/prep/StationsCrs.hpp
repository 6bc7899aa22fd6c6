// The CRS a station table's positions are in, and their places in WGS 84.
//
// The CRS is the one --stations-crs names, else the table's own (an OGR
// layer's), else WGS 84 for longitudes and latitudes, else the DEM's. A
// table of x and y columns whose CRS so found is geographic gives longitudes
// and latitudes: x and y are then longitude (east positive) and latitude.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <ogr_spatialref.h>

#include "prep/StationTable.hpp"

namespace korvel::prep {

// Reads a table of x and y as longitudes and latitudes where the CRS its
// positions are in is geographic (the CRS of --stations-crs, `userCrs`, or
// the table's own; a text that is no CRS is left to stationsCrsOf to report).
std::optional<TableError> readGeographicWhereTheCrsIs(StationTable& table,
                                                      const std::optional<std::string>& userCrs);

// The CRS of the table's positions (see above); false when `userCrs` or the
// table's own CRS is none GDAL/PROJ know.
bool stationsCrsOf(const StationTable& table, const std::optional<std::string>& userCrs,
                   const OGRSpatialReference& demCrs, OGRSpatialReference& crs);

// A station's place in WGS 84, decimal degrees, longitude east positive.
struct Wgs84Place {
    double longitude = 0.0;
    double latitude = 0.0;
};

// The WGS 84 places of the stations (station positions as the station file
// holds them: x and y in the unit `unitCode`, or latitude and longitude
// positive west), one for each; nothing for a position PROJ cannot
// transform. A message when no transformation relates the CRSs.
std::variant<std::vector<std::optional<Wgs84Place>>, std::string> wgs84PlacesOf(
    const std::vector<std::pair<double, double>>& positions, const OGRSpatialReference& crs,
    int unitCode);

}  // namespace korvel::prep
