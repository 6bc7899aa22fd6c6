// The places file of a run directory (PLACES.CSV): for each station of its
// station file, in order, its place in WGS 84 and the cells of the station
// table's own columns, so that the results of the run carry them. A CSV
// table (LF line ends) with the header
//   wgs84_longitude, wgs84_latitude, then the table's own column names
// the longitude east positive, both in decimal degrees (the shortest text
// that reads back to the same double), empty for a station PROJ could not
// place.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// The places file's name in a run directory.
inline constexpr const char* STATION_PLACES_FILE_NAME = "PLACES.CSV";

struct StationPlace {
    std::optional<double> longitude;  // degrees east
    std::optional<double> latitude;   // degrees
    std::vector<std::string> own;     // the table's own cells, as written
};

struct StationPlaces {
    std::vector<std::string> ownColumns;
    std::vector<StationPlace> stations;
};

// The file's text.
std::string formatStationPlaces(const StationPlaces& places);

// The places of a file's text; nothing for a text that is no places file
// (another header, a row of another width, a number that is none).
std::optional<StationPlaces> parseStationPlaces(std::string_view text);

}  // namespace korvel
