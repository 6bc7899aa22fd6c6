#include "prep/RunFiles.hpp"

#include <charconv>
#include <limits>

#include "common/FormattedText.hpp"
#include "common/Units.hpp"
#include "defaults/DefaultsFile.hpp"

namespace korvel::prep {

namespace {

// Width of a grid elevation field, characters.
constexpr int GRID_FIELD_WIDTH = 6;
// Grid elevations per line.
constexpr int GRID_FIELDS_PER_LINE = 12;

std::string formatNumber(const char* format, double value) {
    return formattedText(format, value);
}

// Most decimals of an elevation record's numbers.
constexpr int MOST_RECORD_DECIMALS = 9;
// Longest fixed-decimal text of a double with MOST_RECORD_DECIMALS: sign, the
// 309 digits of the largest double, point and decimals.
constexpr std::size_t LONGEST_RECORD_NUMBER =
    1 + std::numeric_limits<double>::max_exponent10 + 1 + 1 + MOST_RECORD_DECIMALS;

// A position in the station unit with the decimals for 0.1 mm or better:
// 1e-9 degree is 0.1 mm, and the other units are at most a mile.
std::string formatPosition(double value, bool geographic) {
    return formatNumber(geographic ? "%.10f" : "%.8f", value);
}

}  // namespace

std::string formatStationHeader(const StationRecord& s) {
    const bool geographic = s.unitCode == UNIT_GEOGRAPHIC;
    // The radius in the station's unit, km for geographic stations; divided by
    // the factor korvel multiplies it with, so that it is read back as written.
    const double radius = geographic ? s.radiusKm : s.radiusKm / KM_PER_UNIT[s.unitCode];
    std::string out = s.id + "\n";
    out += formatPosition(s.position.x, geographic) + " " +
           formatPosition(s.position.y, geographic) + " " + formatNumber("%.3f", s.elevation) +
           " " + formatNumber("%.6f", radius) + " " + std::to_string(s.unitCode) + " " +
           std::to_string(s.elevationUnitCode) + "\n";
    const StationPosition corner = s.gridType == 0 ? StationPosition{} : s.corner;
    out += std::to_string(s.gridType) + " " + formatPosition(corner.x, geographic) + " " +
           formatPosition(corner.y, geographic) + "\n";
    return out;
}

std::optional<std::string> formatF6(double value) {
    for (int decimals = 1; decimals >= 0; --decimals) {
        // A whole number keeps its decimal point: "12345." is read as written.
        const std::string field =
            formattedText(decimals > 0 ? "%*.*f" : "%#*.*f", GRID_FIELD_WIDTH, decimals, value);
        if (field.size() == GRID_FIELD_WIDTH)
            return field;
    }
    return std::nullopt;
}

std::optional<std::string> formatGridLines(const std::vector<double>& elevations) {
    std::string out;
    for (std::size_t k = 0; k < elevations.size(); ++k) {
        const auto field = formatF6(elevations[k]);
        if (!field)
            return std::nullopt;
        out += *field;
        if ((k + 1) % GRID_FIELDS_PER_LINE == 0)
            out += "\n";
    }
    return out;
}

void appendElevationRecord(std::string& out, double x, double y, double z, bool geographic) {
    // Fixed decimals: 1e-9 degree or 0.1 mm of position, 1 mm of elevation.
    const int positionDecimals = geographic ? MOST_RECORD_DECIMALS : 4;
    // Room for three numbers of any size, their separators and the line end.
    char buffer[3 * LONGEST_RECORD_NUMBER + 3];
    char* p = buffer;
    char* const end = buffer + sizeof buffer;
    p = std::to_chars(p, end, x, std::chars_format::fixed, positionDecimals).ptr;
    *p++ = ' ';
    p = std::to_chars(p, end, y, std::chars_format::fixed, positionDecimals).ptr;
    *p++ = ' ';
    p = std::to_chars(p, end, z, std::chars_format::fixed, 3).ptr;
    *p++ = '\n';
    out.append(buffer, p);
}

std::string formatRunDefaults(bool hasElevationFile, double rockDensity, double waterDensity) {
    Settings settings = builtInSettings();
    settings.stationFileName = padName(STATION_FILE_NAME);
    settings.elevationFileName = padName(hasElevationFile ? ELEVATION_FILE_NAME : NOT_USED);
    settings.summaryFileName = padName(SUMMARY_FILE_NAME);
    settings.rockDensity = rockDensity;
    settings.waterDensity = waterDensity;
    return formatDefaults(settings);
}

}  // namespace korvel::prep
