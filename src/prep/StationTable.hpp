// The table of stations korvel-prep starts from: a CSV file with a header row
// and one row per station.
//
// Columns (names in any case, in any order, other columns ignored):
//   id           the station's identification, at most 80 characters
//   lon, lat     decimal degrees, longitude positive EAST as in GIS tools, or
//   x, y         a projected position in the unit given on the command line
//   elevation    the station's elevation; an empty cell takes the DEM's value
//   radius       optional: the station's radius in km; empty takes the default
//   gravity      optional: the observed absolute gravity, mGal; a cell that
//                holds no number is kept as text (the station then has no
//                anomaly, the rest of it is computed)
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvel::prep {

// Longest identification a station file keeps, characters.
inline constexpr std::size_t MAX_STATION_ID_LENGTH = 80;

// How the table gives positions.
enum class PositionColumns {
    Geographic,  // lon, lat: decimal degrees, longitude positive east
    Projected,   // x, y
};

struct StationRow {
    int line = 0;  // line of the file on which the row begins
    std::string id;
    double first = 0.0;                 // longitude (east positive) or x
    double second = 0.0;                // latitude or y
    std::optional<double> elevation;    // empty cell: none
    std::optional<double> radiusKm;     // no column or empty cell: none
    std::optional<double> gravityMgal;  // no column, or a cell that is no number: none
    std::string gravityCell;            // the gravity cell as written, blanks trimmed
};

struct StationTable {
    PositionColumns columns = PositionColumns::Geographic;
    bool hasGravity = false;  // the header has a gravity column
    std::vector<StationRow> rows;
};

// A fault of the table: its line (0 for the whole file) and what is wrong.
struct TableError {
    int line = 0;
    std::string message;
};

// Reads the table from the text of a CSV file. Every row must have the
// header's number of fields, an id that no earlier row has, numbers in the
// position, elevation and radius cells (elevation and radius may be empty;
// a gravity cell may hold anything, see StationRow);
// longitudes must lie within -180..180 and latitudes within -90..90. The
// first fault is returned.
std::variant<StationTable, TableError> readStationTable(std::string_view text);

// A number written as a CSV cell holds it (blanks around it allowed): a
// finite decimal number, nothing else.
std::optional<double> parseCellNumber(std::string_view cell);

}  // namespace korvel::prep
