// The geodetic latitude of every station of a table, for its normal gravity:
// the station's position taken from the stations' CRS to WGS 84 latitude and
// longitude through GDAL/PROJ (WGS 84 and GRS80 share their axes; their
// flattenings differ by a part in ten billion, which moves no latitude).
#pragma once

#include <vector>

#include <ogr_spatialref.h>

#include "prep/StationTable.hpp"

namespace korvel::demrun {

// The latitudes in degrees, north positive, in the table's order; NaN for a
// station whose position does not transform. unitCode: the station file's
// code of the table's positions (3 for lon and lat, which in WGS 84 are taken
// as they are). Empty when no transformation from stationsCrs to WGS 84 exists.
std::vector<double> geodeticLatitudes(const prep::StationTable& table,
                                      const OGRSpatialReference& stationsCrs, int unitCode);

}  // namespace korvel::demrun
