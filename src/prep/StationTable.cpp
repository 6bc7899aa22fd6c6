/*
 * Turns CSV text, or records already split into fields, into a checked table of station rows,
 * stopping at the first fault and giving its line. Text is parsed and passed to the same record
 * check that layer features can go through, so both sources obey one set of rules. The header is
 * resolved to column indices first, and the rows are then read through those indices. Positions in
 * degrees are range-checked as they are read; a table of x and y can be declared geographic
 * afterwards, which applies the same check.
 */
#include "prep/StationTable.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>

#include "common/CsvTable.hpp"

namespace korvel::prep {

namespace {

// Strips only spaces and tabs, so a carriage return stays in the text. The result points into the
// caller's characters and must not outlive them.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string lowerCase(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // plain char may hold.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Column positions of the header row; -1 for a column that is not there.
struct Columns {
    int id = -1;
    int lon = -1;
    int lat = -1;
    int x = -1;
    int y = -1;
    int elevation = -1;
    int radius = -1;
    int gravity = -1;      // also one of the table's own columns, passed through
    std::vector<int> own;  // the table's own columns, in order
};

// The names a column goes by, the first found taken: lower case.
struct ColumnNames {
    // A pointer to member, so that one loop in findColumns can fill any of these indices.
    int Columns::*slot;
    std::vector<std::string_view> names;
    bool position;  // a position column (the points' when a layer has them)
};
// Gravity is not listed: a column taken through this list is left out of the table's own, while
// gravity must be in both, so findColumns looks for it separately.
const ColumnNames COLUMN_NAMES[] = {
    {&Columns::id, {"id", "station", "name"}, false},
    {&Columns::lon, {"lon", "long", "longitude"}, true},
    {&Columns::lat, {"lat", "latitude"}, true},
    {&Columns::x, {"x"}, true},
    {&Columns::y, {"y"}, true},
    {&Columns::elevation, {"elevation", "elev", "height"}, false},
    {&Columns::radius, {"radius"}, false},
};

// Resolves the header to indices. On success id and elevation are set and, without points, exactly
// one complete position pair, so stationTableOf uses those indices unchecked; radius and gravity
// may still be -1.
std::variant<Columns, TableError> findColumns(const CsvRecord& header, bool fromPoints) {
    Columns c;
    std::vector<std::string> names;
    for (const std::string& field : header.fields)
        names.push_back(lowerCase(trim(field)));
    std::vector<bool> taken(names.size(), false);
    for (const ColumnNames& column : COLUMN_NAMES) {
        // Skipped position columns stay untaken, so the loop over untaken names below adds them to
        // the table's own.
        if (fromPoints && column.position)
            continue;
        for (std::string_view name : column.names) {
            // The scan goes on after a match to catch a second column of the same name: "Lon,lon"
            // is a fault. "lon,longitude" is not: the break below leaves longitude untaken, and it
            // becomes one of the table's own.
            for (int k = 0; k < static_cast<int>(names.size()); ++k) {
                if (names[k] != name)
                    continue;
                if (c.*column.slot >= 0)
                    return TableError{header.line,
                                      "column '" + names[k] + "' appears twice in the header"};
                c.*column.slot = k;
                taken[k] = true;
            }
            if (c.*column.slot >= 0)
                break;
        }
    }
    for (int k = 0; k < static_cast<int>(names.size()); ++k) {
        if (!taken[k])
            c.own.push_back(k);
        if (names[k] == "gravity") {
            if (c.gravity >= 0)
                return TableError{header.line, "column 'gravity' appears twice in the header"};
            c.gravity = k;
        }
    }
    if (c.id < 0)
        return TableError{header.line, "the header has no column 'id'"};
    if (!fromPoints) {
        // Half a pair is enough to count as that kind, so a header with only lon is told that lat
        // is missing, and one with lon and y that it mixes both kinds.
        const bool geographic = c.lon >= 0 || c.lat >= 0;
        const bool projected = c.x >= 0 || c.y >= 0;
        if (geographic && projected)
            return TableError{header.line, "the header has both lon/lat and x/y columns"};
        if (!geographic && !projected)
            return TableError{header.line,
                              "the header has no position columns (lon and lat, or x and y)"};
        if (geographic && (c.lon < 0 || c.lat < 0))
            return TableError{header.line, std::string("the header has no column '") +
                                               (c.lon < 0 ? "lon" : "lat") + "'"};
        if (projected && (c.x < 0 || c.y < 0))
            return TableError{header.line, std::string("the header has no column '") +
                                               (c.x < 0 ? "x" : "y") + "'"};
    }
    if (c.elevation < 0)
        return TableError{header.line, "the header has no column 'elevation'"};
    return c;
}

// The tests are negated so that a NaN, for which every comparison is false, also counts as
// outside. Both limits are allowed.
std::optional<TableError> checkRange(const StationRow& row) {
    if (!(row.first >= -180.0 && row.first <= 180.0))
        return TableError{row.line, "the longitude lies outside -180..180 degrees"};
    if (!(row.second >= -90.0 && row.second <= 90.0))
        return TableError{row.line, "the latitude lies outside -90..90 degrees"};
    return std::nullopt;
}

}  // namespace

// Names are trimmed and lowered as findColumns does, so both recognise the same spellings.
// "gravity" gives false, as it stays among the table's own columns.
bool isStationColumnName(std::string_view name) {
    const std::string lower = lowerCase(trim(name));
    for (const ColumnNames& column : COLUMN_NAMES) {
        for (std::string_view known : column.names) {
            if (lower == known)
                return true;
        }
    }
    return false;
}

std::optional<double> parseCellNumber(std::string_view cell) {
    cell = trim(cell);
    if (cell.empty())
        return std::nullopt;
    // std::from_chars accepts a leading minus but no plus.
    if (cell.front() == '+')
        cell.remove_prefix(1);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    // Parsing stops at the first character that does not fit, so "12.5m" is refused because the
    // end is not reached. The finite test is needed because std::from_chars also reads "inf" and
    // "nan".
    if (ec != std::errc() || end != cell.data() + cell.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::variant<StationTable, TableError> readStationTable(std::string_view text) {
    auto parsed = parseCsv(text);
    if (auto* error = std::get_if<CsvError>(&parsed))
        return TableError{error->line, error->message};
    return stationTableOf(std::get<std::vector<CsvRecord>>(parsed));
}

std::optional<TableError> asGeographic(StationTable& table) {
    if (table.columns == PositionColumns::Geographic)
        return std::nullopt;
    // The table is relabelled only once every row has passed, so a fault leaves it unchanged. The
    // values need no change, as first and second already hold x as longitude and y as latitude.
    for (const StationRow& row : table.rows) {
        if (auto fault = checkRange(row))
            return fault;
    }
    table.columns = PositionColumns::Geographic;
    return std::nullopt;
}

std::variant<StationTable, TableError> stationTableOf(
    const std::vector<CsvRecord>& records, const std::vector<std::optional<LayerPoint>>* points,
    PositionColumns pointColumns) {
    if (records.empty())
        return TableError{0, "the file is empty (a header row and one row per station expected)"};
    auto found = findColumns(records.front(), points != nullptr);
    if (auto* error = std::get_if<TableError>(&found))
        return *error;
    const Columns c = std::get<Columns>(found);
    if (records.size() == 1)
        return TableError{records.front().line, "the file has a header row but no stations"};

    StationTable table;
    // With points the header cannot tell the kind, since findColumns skipped its position names.
    // Without them lon alone decides, because the pair is known to be complete.
    if (points != nullptr)
        table.columns = pointColumns;
    else
        table.columns = c.lon >= 0 ? PositionColumns::Geographic : PositionColumns::Projected;
    table.hasGravity = c.gravity >= 0;
    const bool geographic = table.columns == PositionColumns::Geographic;
    for (int k : c.own)
        table.ownColumns.push_back(records.front().fields[k]);
    const std::size_t width = records.front().fields.size();
    // Ids are compared trimmed but with their case kept, so "A1" and "a1" are two stations.
    std::map<std::string, int, std::less<>> lineOfId;

    for (std::size_t r = 1; r < records.size(); ++r) {
        const CsvRecord& record = records[r];
        // This must come before any cell is read: the indices come from the header and are valid
        // only in a row of the same width.
        if (record.fields.size() != width) {
            return TableError{record.line, "the row has " + std::to_string(record.fields.size()) +
                                               " fields where the header has " +
                                               std::to_string(width)};
        }
        StationRow row;
        row.line = record.line;
        row.id = std::string(trim(record.fields[c.id]));
        if (row.id.empty())
            return TableError{record.line, "the station has no id"};
        if (row.id.size() > MAX_STATION_ID_LENGTH)
            return TableError{record.line, "the id '" + row.id + "' is longer than 80 characters"};
        // Taking unsigned char keeps the bytes of UTF-8 letters, 0x80 and up, from comparing as
        // negative and being refused. A tab inside the id is caught here, since trim removes it
        // only at the ends.
        if (std::any_of(row.id.begin(), row.id.end(),
                        [](unsigned char ch) { return ch < 0x20 || ch == 0x7F; }))
            return TableError{record.line, "the id '" + row.id + "' holds a control character"};
        if (const auto it = lineOfId.find(row.id); it != lineOfId.end()) {
            return TableError{record.line, "the id '" + row.id + "' is already used on line " +
                                               std::to_string(it->second)};
        }

        // A required number: the cell of column k under the header name.
        auto number = [&](int k, std::optional<double>& out, bool mayBeEmpty) -> std::string {
            const std::string_view cell = trim(record.fields[k]);
            const std::string name(trim(records.front().fields[k]));
            if (cell.empty()) {
                // The output is left without a value, which is how an empty elevation or radius
                // reaches the row.
                if (mayBeEmpty)
                    return {};
                return "the cell '" + name + "' is empty";
            }
            out = parseCellNumber(cell);
            if (!out)
                return "the cell '" + name + "' holds '" + std::string(cell) + "', not a number";
            return {};
        };
        std::optional<double> first;
        std::optional<double> second;
        // Stays empty while no fault is found. Each further cell is read only in that case, so the
        // first fault in the order position, elevation, radius is reported.
        std::string fault;
        if (points != nullptr) {
            // The header record has no point, so record 1 takes point 0; there must be one entry
            // for each record after the header.
            const std::optional<LayerPoint>& point = (*points)[r - 1];
            if (!point || !std::isfinite(point->x) || !std::isfinite(point->y))
                return TableError{record.line, "the feature has no point"};
            first = point->x;
            second = point->y;
        } else {
            fault = number(geographic ? c.lon : c.x, first, false);
            if (fault.empty())
                fault = number(geographic ? c.lat : c.y, second, false);
        }
        if (fault.empty())
            fault = number(c.elevation, row.elevation, true);
        if (fault.empty() && c.radius >= 0)
            fault = number(c.radius, row.radiusKm, true);
        if (!fault.empty())
            return TableError{record.line, fault};
        // Both hold a value here: either the point set them, or number() would have returned a
        // fault.
        row.first = *first;
        row.second = *second;
        if (geographic) {
            if (auto outside = checkRange(row))
                return *outside;
        }
        // Zero is refused as well as negative values. A positive radius outside korvel's limits
        // passes and is clamped later by placeStations.
        if (row.radiusKm && !(*row.radiusKm > 0.0))
            return TableError{record.line, "the radius must be a positive number of km"};
        if (c.gravity >= 0) {
            row.gravityCell = std::string(trim(record.fields[c.gravity]));
            row.gravityMgal = parseCellNumber(row.gravityCell);
        }
        for (int k : c.own)
            row.own.push_back(record.fields[k]);
        // The id must be copied into the map before the row is moved from.
        lineOfId.emplace(row.id, row.line);
        table.rows.push_back(std::move(row));
    }
    return table;
}

}  // namespace korvel::prep
