// A results table as a GIS file: one point feature per record, at the
// record's wgs84_longitude and wgs84_latitude, in WGS 84 (EPSG:4326,
// longitude first), with every column of the table as a field. A column
// whose cells are all whole numbers as they are written ("7", not "007"; or
// empty) is an integer field, one whose cells are all numbers a real field,
// any other (and one without a cell) a text field; an empty cell is a null
// field. A record without a place is a feature without a
// geometry. The file is made in GDAL's memory and its bytes returned, for
// the caller to write as it writes every output. GDAL's drivers are
// registered by the first call.
#pragma once

#include <string>
#include <string_view>

#include "common/GisFormat.hpp"

namespace korvel::gis {

// The file's bytes, or why it could not be made (GDAL's message). `layer`
// names the layer (GeoPackage) or the collection (GeoJSON).
GisFile resultsAsGis(GisFormat format, std::string_view resultsCsv, const std::string& layer);

}  // namespace korvel::gis
