// The table of stations korvel-prep starts from: a CSV file with a header row
// and one row per station (or a vector layer read through OGR, see
// StationLayer.hpp, whose fields are read as its columns).
//
// Columns (names in any case, in any order; of the names a column may go by,
// the first one the header has is the column and the others are columns of
// the table's own):
//   id           (or station, name) the station's identification, at most 80
//                characters
//   lon, lat     (or long, longitude; latitude) decimal degrees, longitude
//                positive EAST as in GIS tools, or
//   x, y         a projected position in the unit given on the command line
//                (a longitude and latitude when the stations' CRS is
//                geographic: see asGeographic)
//   elevation    (or elev, height) the station's elevation; an empty cell
//                takes the DEM's value
//   radius       optional: the station's radius in km; empty takes the default
//   gravity      optional: the observed absolute gravity, mGal; a cell that
//                holds no number is kept as text (the station then has no
//                anomaly, the rest of it is computed); passed through as the
//                table's own column too
// Every other column is the table's own: its name and its cells are kept as
// text, in the table's order, and passed through to the results.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/CsvTable.hpp"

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
    // The cells of the table's own columns, as written (blanks kept), in
    // the order of StationTable::ownColumns.
    std::vector<std::string> own;
};

struct StationTable {
    PositionColumns columns = PositionColumns::Geographic;
    // The names of the table's own columns, as the header writes them.
    std::vector<std::string> ownColumns;
    // The CRS the table gives its positions in (the WKT of an OGR layer's
    // own CRS); empty for a CSV file, which names none.
    std::string crsWkt;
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

// The point of a feature of an OGR layer: its x (longitude) and y (latitude).
struct LayerPoint {
    double x = 0.0;
    double y = 0.0;
};

// The table of records (a header record first) checked as readStationTable
// checks a CSV file's. With `points` (one for each record after the
// header, nothing for a feature without a point), the positions are the
// points', `pointColumns` says whether they are longitudes and latitudes,
// and position columns of the header are columns of the table's own.
std::variant<StationTable, TableError> stationTableOf(
    const std::vector<CsvRecord>& records,
    const std::vector<std::optional<LayerPoint>>* points = nullptr,
    PositionColumns pointColumns = PositionColumns::Projected);

// A table of x and y columns whose positions are longitudes and latitudes
// (the stations' CRS is geographic): read so, with the ranges checked.
// Nothing for a table already geographic.
std::optional<TableError> asGeographic(StationTable& table);

// Whether a header would read a column of this name (in any case) as one of
// the station's columns rather than one of the table's own.
bool isStationColumnName(std::string_view name);

// A number written as a CSV cell holds it (blanks around it allowed): a
// finite decimal number, nothing else.
std::optional<double> parseCellNumber(std::string_view cell);

}  // namespace korvel::prep
