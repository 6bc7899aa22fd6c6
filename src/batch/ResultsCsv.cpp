/*
 * Builds the two CSV tables as text appended to a string that the caller owns. A header function
 * starts each table, and the append functions then add records whose fields must stand in the
 * header's order, since nothing ties a value to its column but its position. Values are turned
 * into text first and joined by appendRecord, which quotes through csvField and ends the record.
 * Fields that do not apply to a station stay empty, so that the columns keep their places.
 */
#include "batch/ResultsCsv.hpp"

#include <span>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <initializer_list>

#include "common/ConsoleLineModel.hpp"
#include "common/FormattedText.hpp"
#include "common/Units.hpp"
#include "projection/Utm.hpp"

namespace korvel {

namespace {

// The columns of every results table, before the extra ones.
constexpr std::string_view RESULT_COLUMNS[] = {"run_dir",
                                               "station",
                                               "identification",
                                               "unit_code",
                                               "x",
                                               "y",
                                               "latitude",
                                               "longitude",
                                               "utm_zone",
                                               "utm_northing",
                                               "utm_easting",
                                               "elevation_m",
                                               "radius_km",
                                               "points",
                                               "prisms",
                                               "terrain_correction_mgal",
                                               "status",
                                               "wgs84_longitude",
                                               "wgs84_latitude"};

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 127 may have.
std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Records end as every line the program writes.
constexpr std::string_view RECORD_END = LINE_END;

std::string fixed(double value, int decimals) {
    return formattedText("%.*f", decimals, value);
}

// A record of the fields and then the extra fields.
void appendRecord(std::string& table, std::initializer_list<std::string_view> fields,
                  std::span<const std::string> extra = {}) {
    bool first = true;
    for (std::string_view field : fields) {
        if (!first)
            table += ',';
        first = false;
        table += csvField(field);
    }
    // The comma goes before each extra field without a test, which relies on `fields` holding at
    // least one entry.
    for (const std::string& field : extra)
        table += ',' + csvField(field);
    table += RECORD_END;
}

// The identification without its blank padding.
std::string_view identification(const StationHeader& station) {
    // Only trailing blanks go: "AB  " gives "AB", leading blanks stay, and an identification of
    // blanks alone gives an empty view. The result is a view, not a copy.
    const std::string_view id = station.stationId;
    const std::size_t end = id.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : id.substr(0, end + 1);
}

}  // namespace

std::string shortestText(double value) {
    // The shortest form of any double takes at most 24 characters (-1.2345678901234567e-308).
    char text[32];
    // std::to_chars writes no terminating zero, so the string is built from the two pointers. It
    // also ignores the locale, so the decimal point cannot turn into a comma and split the field.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string();
}

std::vector<std::string> extraColumnNames(std::span<const std::string> extraColumns) {
    // Holds every name taken so far in lower case: the fixed columns first, then each extra name
    // as it is settled, so that extra columns are kept apart from each other too.
    std::vector<std::string> lower(std::begin(RESULT_COLUMNS), std::end(RESULT_COLUMNS));
    for (std::string& name : lower)
        name = lowerCase(name);
    std::vector<std::string> names;
    for (const std::string& column : extraColumns) {
        std::string name = column;
        // For the extra columns "Status" and "status", the first becomes "table_Status". The
        // second tries "table_status", finds that taken as well when case is ignored, and ends as
        // "table_table_status".
        while (std::find(lower.begin(), lower.end(), lowerCase(name)) != lower.end())
            name = "table_" + name;
        lower.push_back(lowerCase(name));
        names.push_back(name);
    }
    return names;
}

std::string resultsHeader(std::span<const std::string> extraColumns) {
    std::string table;
    bool first = true;
    for (std::string_view column : RESULT_COLUMNS) {
        table += (first ? "" : ",") + csvField(column);
        first = false;
    }
    for (const std::string& name : extraColumnNames(extraColumns))
        table += "," + csvField(name);
    table += RECORD_END;
    return table;
}

// The fields in `extra` must match the extra columns given to resultsHeader in number and order;
// this is not checked here.
void appendResultRecord(std::string& table, std::string_view runDir, const StationRecord& record,
                        const StationPlace* place, std::span<const std::string> extra) {
    std::string wgsLongitude, wgsLatitude;
    // A given place is decisive: if it lacks either coordinate, both WGS 84 fields stay empty and
    // the station's own position is not used instead.
    if (place != nullptr) {
        if (place->longitude && place->latitude) {
            wgsLongitude = shortestText(*place->longitude);
            wgsLatitude = shortestText(*place->latitude);
        }
    } else if (record.status != StationStatus::HeaderError &&
               record.station.unitCode == UNIT_GEOGRAPHIC) {
        // For a geographic station x is the latitude and y the longitude counted positive west, so
        // y = 105.5 is written as -105.5.
        wgsLongitude = shortestText(0.0 - record.station.y);
        wgsLatitude = shortestText(record.station.x);
    }
    const StationHeader& s = record.station;
    const std::string number = std::to_string(record.number);
    const std::string_view status = statusName(record.status);
    // The thirteen empty fields stand for unit_code to terrain_correction_mgal. A new column in
    // that stretch needs one more here as well as a value in the full record below.
    if (record.status == StationStatus::HeaderError) {
        // Nothing of the header is known to be valid.
        appendRecord(table,
                     {runDir, number, identification(s), "", "", "", "", "", "", "", "", "", "", "",
                      "", "", status, wgsLongitude, wgsLatitude},
                     extra);
        return;
    }
    // These stay empty for a station in plane coordinates.
    std::string latitude, longitude, zone, northing, easting;
    if (s.unitCode == UNIT_GEOGRAPHIC) {
        latitude = shortestText(s.x);
        // East positive; 0.0 - y keeps a zero longitude unsigned.
        longitude = shortestText(0.0 - s.y);
        // The conversion gets the longitude as read, positive west, and not the negated value
        // written to the table.
        const UtmPosition utm = geographicToUtm(s.x, s.y);
        zone = std::to_string(utm.zone);
        northing = fixed(utm.northing, 3);
        easting = fixed(utm.easting, 3);
    }
    std::string points, prisms, correction;
    // Any other status leaves the three fields empty, so an uncomputed station cannot be mistaken
    // for one with a correction of zero.
    if (isComputed(record.status)) {
        points = std::to_string(record.result.pointCount);
        prisms = std::to_string(prismCount(record.result.histogram, s.binCount));
        correction = fixed(record.result.terrainCorrection, 6);
    }
    // The order is that of RESULT_COLUMNS. Elevation and radius are written for uncomputed
    // stations too; an elevation of 1.5 km appears as 1500.000.
    appendRecord(table,
                 {runDir, number, identification(s), std::to_string(s.unitCode), shortestText(s.x),
                  shortestText(s.y), latitude, longitude, zone, northing, easting,
                  fixed(s.elevationKm * METRES_PER_KM, 3), fixed(s.radiusKm, 6), points, prisms,
                  correction, status, wgsLongitude, wgsLatitude},
                 extra);
}

std::string binsHeader() {
    std::string table;
    appendRecord(table,
                 {"run_dir", "station", "from_km", "to_km", "triangles", "contribution_mgal"});
    return table;
}

// Bins count from 1 and are 1 km wide, so bin 3 is written as from 2 to 3 km. Element 0 of the
// histogram arrays is not read.
void appendBinRecords(std::string& table, std::string_view runDir, const StationRecord& record) {
    if (!isComputed(record.status))
        return;
    const std::string number = std::to_string(record.number);
    const RadialHistogram& h = record.result.histogram;
    for (int bin = 1; bin <= record.station.binCount; ++bin) {
        appendRecord(table, {runDir, number, std::to_string(bin - 1), std::to_string(bin),
                             std::to_string(static_cast<std::int64_t>(h.binTriangles[bin])),
                             fixed(h.binContribution[bin], 6)});
    }
}

}  // namespace korvel
