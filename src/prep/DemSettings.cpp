/*
 * Writes DEM settings as lines of "key = value" and reads such text back. Both directions share
 * UNIT_WORDS and the key names, so a key added to the writer needs a branch in the parser, which
 * refuses unknown keys. The parser fills a default DemSettings line by line and stops at the first
 * problem, returning a message with the line's number. Only after the last line does it check that
 * a model and a DEM were named.
 */
#include "prep/DemSettings.hpp"

#include <charconv>
#include <cmath>
#include <map>

#include "common/FormattedText.hpp"

namespace korvel::prep {
namespace {

// The unit names of the settings file, by unit code 1-6.
constexpr const char* UNIT_WORDS[7] = {"", "m", "ft", "geographic", "km", "mi", "yd"};

// Carriage return is in the set, so lines ending in CR LF read like those ending in LF.
std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

std::optional<double> nonNegativeNumber(std::string_view text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    // The number must fill the whole text: "12 km" stops at the space and is refused, as are an
    // empty value, "inf" and "-1".
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value) || !(value >= 0.0))
        return std::nullopt;
    return value;
}

}  // namespace

std::string formatDemSettings(const DemSettings& s) {
    std::string text = "# korvel-batch computes this run directory from its DEM\n";
    text += std::string("model = ") + DEM_MODEL_NAME + "\n";
    text += "stations = " + s.stations + "\n";
    text += "dem = " + s.dem + "\n";
    // Seventeen significant digits bring back the same double: 0.1 is written as
    // 0.10000000000000001.
    text += formattedText("radius = %.17g\n", s.radiusKm);
    // The code indexes the table unchecked, so it must lie in 1 to 6; code 0 would write an empty
    // name, which the parser refuses.
    text += std::string("units = ") + UNIT_WORDS[s.unitCode] + "\n";
    text += std::string("elevation-units = ") + (s.elevationUnitCode == 2 ? "ft" : "m") + "\n";
    if (s.stationsCrs)
        text += "stations-crs = " + *s.stationsCrs + "\n";
    text += formattedText("rock = %.17g\n", s.rockDensity);
    text += formattedText("water = %.17g\n", s.waterDensity);
    if (!s.curvature)
        text += "curvature = off\n";
    // The flag wins over a radius that is also set, so one outer-radius line at most is written.
    if (s.withoutFarZone)
        text += "outer-radius = none\n";
    else if (s.outerRadiusKm)
        text += formattedText("outer-radius = %.17g\n", *s.outerRadiusKm);
    if (s.farDem)
        text += "far-dem = " + *s.farDem + "\n";
    return text;
}

std::variant<DemSettings, std::string> parseDemSettings(std::string_view text) {
    DemSettings s;
    bool haveModel = false, haveDem = false;
    int lineNumber = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line =
            trimmed(end == std::string_view::npos ? text : text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the file.
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;
        // Only the first '=' separates, so a value may contain more: "stations-crs = +proj=utm"
        // gives the value "+proj=utm".
        const auto eq = line.find('=');
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (eq == std::string_view::npos)
            return where + "no '=' in '" + std::string(line) + "'";
        const std::string_view key = trimmed(line.substr(0, eq));
        const std::string_view value = trimmed(line.substr(eq + 1));
        // Leaves the target unchanged on failure and returns the message, which the check after
        // the chain of keys passes on.
        auto number = [&](double& target) -> std::optional<std::string> {
            const auto n = nonNegativeNumber(value);
            if (!n)
                return where + std::string(key) + " is no number: '" + std::string(value) + "'";
            target = *n;
            return std::nullopt;
        };
        std::optional<std::string> problem;
        if (key == "model") {
            if (value != DEM_MODEL_NAME)
                return where + "unknown model '" + std::string(value) + "'";
            haveModel = true;
        } else if (key == "stations") {
            s.stations = value;
        } else if (key == "dem") {
            s.dem = value;
            // A later empty dem line undoes an earlier one, matching the path just stored.
            haveDem = !value.empty();
        } else if (key == "radius") {
            problem = number(s.radiusKm);
        } else if (key == "rock") {
            problem = number(s.rockDensity);
        } else if (key == "water") {
            problem = number(s.waterDensity);
        } else if (key == "units") {
            int code = 0;
            // Starts at 1 because entry 0 is empty and would otherwise match an empty value.
            for (int k = 1; k <= 6; ++k) {
                if (value == UNIT_WORDS[k])
                    code = k;
            }
            if (code == 0)
                return where + "unknown units '" + std::string(value) + "'";
            s.unitCode = code;
        } else if (key == "elevation-units") {
            if (value != "m" && value != "ft")
                return where + "elevation-units must be m or ft, not '" + std::string(value) + "'";
            s.elevationUnitCode = value == "m" ? 1 : 2;
        } else if (key == "stations-crs") {
            s.stationsCrs = std::string(value);
        } else if (key == "curvature") {
            if (value != "on" && value != "off")
                return where + "curvature must be on or off, not '" + std::string(value) + "'";
            s.curvature = value == "on";
        } else if (key == "outer-radius") {
            if (value == "none") {
                s.withoutFarZone = true;
            } else {
                double km = 0.0;
                problem = number(km);
                // After a failed parse this stores 0.0, but the settings are then dropped in
                // favour of the message.
                s.outerRadiusKm = km;
            }
        } else if (key == "far-dem") {
            s.farDem = std::string(value);
        } else {
            return where + "unknown setting '" + std::string(key) + "'";
        }
        if (problem)
            return *problem;
    }
    // Other keys may be missing and keep their defaults; this message has no line number because
    // no single line is at fault.
    if (!haveModel || !haveDem)
        return std::string("it names no model or no dem");
    return s;
}

}  // namespace korvel::prep
