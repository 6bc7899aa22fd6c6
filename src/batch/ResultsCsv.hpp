// The results tables as CSV (RFC 4180: fields separated by commas, a field
// with a comma, a double quote or a line break quoted with its quotes
// doubled, every record ended by CR LF, one header record).
//
// results: one record per station in station order,
//   run_dir, station, identification, unit_code, x, y,
//   latitude, longitude, utm_zone, utm_northing, utm_easting,   (geographic stations)
//   elevation_m, radius_km, points, prisms, terrain_correction_mgal, status,
//   wgs84_longitude, wgs84_latitude
// where x and y are the position as read (shortest text that reads back to
// the same double), latitude and longitude are in decimal degrees with
// longitude positive EAST (the station file's longitude negated), the UTM
// position is the listing's (Clarke 1866), elevation and radius are the
// values the run used, and the counts and the correction (six decimals)
// are given for computed stations only. wgs84_longitude and wgs84_latitude
// are the station's place in WGS 84 (decimal degrees, east positive) as its
// StationPlace gives it; without one, a geographic station's own latitude
// and longitude (the datum of a station file is not written in it) and
// nothing for a projected one. A station that stopped the run is
// the last record, with its status and what was read of it before the stop.
//
// bins: one record per computed station and bin 1..binCount,
//   run_dir, station, from_km, to_km, triangles, contribution_mgal
#pragma once

#include <span>

#include <string>
#include <string_view>

#include <vector>

#include "batch/StationRecord.hpp"
#include "common/CsvTable.hpp"  // csvField, for the results' callers
#include "common/StationPlaces.hpp"

namespace korvel {

// The header record of the results table, with extra columns at its end. An
// extra column named as a column before it (in any case) is written
// "table_" and its name, as often as it takes to be a name of its own.
std::string resultsHeader(std::span<const std::string> extraColumns = {});
// The names resultsHeader writes for the extra columns.
std::vector<std::string> extraColumnNames(std::span<const std::string> extraColumns);
// Appends the station's record to the results table, with its place in WGS
// 84 (none: see above) and the fields of the extra columns at its end.
void appendResultRecord(std::string& table, std::string_view runDir, const StationRecord& record,
                        const StationPlace* place = nullptr,
                        std::span<const std::string> extra = {});

// The header record of the bins table.
std::string binsHeader();
// Appends a computed station's bin records (nothing for other stations).
void appendBinRecords(std::string& table, std::string_view runDir, const StationRecord& record);

// The shortest decimal text that reads back to exactly this double.
std::string shortestText(double value);

}  // namespace korvel
