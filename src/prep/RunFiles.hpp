// The text of the files of a run directory: the station file's records, the
// elevation file's records and the defaults file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/Settings.hpp"
#include "prep/GridPositions.hpp"

namespace korvel::prep {

// The names korvel-prep gives the files of a run directory.
inline constexpr const char* STATION_FILE_NAME = "STATIONS.DAT";
inline constexpr const char* ELEVATION_FILE_NAME = "TERRAIN.XYZ";
inline constexpr const char* SUMMARY_FILE_NAME = "SUMMARY.LST";

// One station as written to the station file.
struct StationRecord {
    std::string id;  // at most 80 characters
    StationPosition position;
    double elevation = 0.0;  // in the elevation unit
    double radiusKm = 0.0;
    int unitCode = 1;           // 1-6
    int elevationUnitCode = 1;  // 1-2
    int gridType = 0;           // 0-2
    StationPosition corner;     // the grid's first point (when gridType is 1 or 2)
};

// Records 1 to 3 of a station: the identification, then x y elevation radius
// unitCode elevationUnitCode (the radius in the station's unit, km for
// geographic stations), then gridType gridX gridY. Positions carry enough
// decimals for a tenth of a millimetre. Lines end with LF.
std::string formatStationHeader(const StationRecord& station);

// The grid lines of a station: twelve six-column fields (12F6.0) per line, as
// many decimals as fit. None when an elevation does not fit in six columns.
std::optional<std::string> formatGridLines(const std::vector<double>& elevations);

// A six-column field holding the value with as many decimals as fit, at most
// one (so that a blank keeps the fields apart for the eye); none when not even
// the whole number fits.
std::optional<std::string> formatF6(double value);

// Appends one elevation record "x y z" and its line end: positions in the
// station unit (latitude, longitude positive west for geographic stations),
// z in the elevation unit.
void appendElevationRecord(std::string& out, double x, double y, double z, bool geographic);

// The defaults file naming the run's files, with these densities (g/cm3).
std::string formatRunDefaults(bool hasElevationFile, double rockDensity, double waterDensity);

}  // namespace korvel::prep
