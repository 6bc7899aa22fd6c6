/*
 * Turns the places of a run's stations into CSV text and back. Both directions use the same two
 * column names, so the header written is the one the parser demands, and a missing coordinate
 * travels as an empty cell. Parsing is all or nothing: one bad row discards the places gathered
 * before it.
 */
#include "common/StationPlaces.hpp"

#include <charconv>
#include <cmath>
#include <variant>

#include "common/CsvTable.hpp"

namespace korvel {

namespace {

constexpr const char* LONGITUDE_COLUMN = "wgs84_longitude";
constexpr const char* LATITUDE_COLUMN = "wgs84_latitude";

// Without a precision, to_chars writes the shortest text that reads back to the same double, at
// most 24 characters, so the buffer suffices. It adds no terminator, hence the string built up to
// `end`.
std::string degrees(const std::optional<double>& value) {
    if (!value)
        return {};
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, *value);
    return ec == std::errc() ? std::string(text, end) : std::string();
}

// A cell of a degree column: empty, or a finite number and nothing else.
bool readDegrees(const std::string& cell, std::optional<double>& out) {
    if (cell.empty())
        return true;
    double value = 0.0;
    const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    // The end check refuses trailing text such as 12.5x; the finite check is needed because
    // from_chars accepts inf and nan.
    if (ec != std::errc() || end != cell.data() + cell.size() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

}  // namespace

std::string formatStationPlaces(const StationPlaces& places) {
    std::string text = std::string(LONGITUDE_COLUMN) + "," + LATITUDE_COLUMN;
    for (const std::string& name : places.ownColumns)
        text += "," + csvField(name);
    text += "\n";
    // Each station needs as many own cells as there are own columns, or parseStationPlaces refuses
    // the text.
    for (const StationPlace& s : places.stations) {
        text += degrees(s.longitude) + "," + degrees(s.latitude);
        for (const std::string& cell : s.own)
            text += "," + csvField(cell);
        text += "\n";
    }
    return text;
}

std::optional<StationPlaces> parseStationPlaces(std::string_view text) {
    auto parsed = parseCsv(text);
    if (!std::holds_alternative<std::vector<CsvRecord>>(parsed))
        return std::nullopt;
    const auto& records = std::get<std::vector<CsvRecord>>(parsed);
    // The size tests come first, as they guard the indexing here and the begin() + 2 below.
    if (records.empty() || records[0].fields.size() < 2 ||
        records[0].fields[0] != LONGITUDE_COLUMN || records[0].fields[1] != LATITUDE_COLUMN)
        return std::nullopt;
    StationPlaces places;
    places.ownColumns.assign(records[0].fields.begin() + 2, records[0].fields.end());
    for (std::size_t r = 1; r < records.size(); ++r) {
        const std::vector<std::string>& f = records[r].fields;
        if (f.size() != records[0].fields.size())
            return std::nullopt;
        StationPlace& s = places.stations.emplace_back();
        if (!readDegrees(f[0], s.longitude) || !readDegrees(f[1], s.latitude))
            return std::nullopt;
        s.own.assign(f.begin() + 2, f.end());
    }
    return places;
}

}  // namespace korvel
