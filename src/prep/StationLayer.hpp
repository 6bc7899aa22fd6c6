// A station table from a file: a CSV file read as readStationTable reads its
// text, or any vector layer GDAL/OGR reads (GeoPackage, shapefile, GeoJSON
// and so on), whose fields are the table's columns and whose point
// geometry, when the layer has one, gives the positions.
//
// A layer with point geometry gives x and y in its own CRS (kept in the
// table as WKT), read as longitude and latitude when that CRS is
// geographic; the position columns among its fields are then fields of the
// table's own. A layer without geometry is read by its position columns as
// a CSV file is. The first layer of the file is read. The line of a fault in
// a layer is the feature's place in it plus one: its line in a CSV export.
#pragma once

#include <string>
#include <variant>

#include "prep/StationTable.hpp"

namespace korvel::prep {

// Reads the station table of the file at `path` (GDAL initialised); a fault
// of the file at line 0 ("cannot be read") or of a row.
std::variant<StationTable, TableError> readStationFile(const std::string& path);

}  // namespace korvel::prep
