/*
 * Turns fixed columns into numbers by squeezing the blanks out of each slice and handing the rest
 * to parseReal, which readFixedFields repeats at offsets k * w.
 */
#include "common/FixedFieldReader.hpp"

#include <cmath>
#include <string>

#include "common/FreeFormatReader.hpp"

namespace korvel {

std::optional<double> readFixedField(std::string_view line, std::size_t start, int w, int d) {
    if (start >= line.size())
        return 0.0;
    // substr stops at the line end, so a field cut short is read from the columns present.
    const std::string_view field = line.substr(start, static_cast<std::size_t>(w));
    std::string compact;
    for (char c : field) {
        if (c != ' ')
            compact.push_back(c);
    }
    if (compact.empty())
        return 0.0;
    const auto value = parseReal(compact);
    if (!value)
        return std::nullopt;
    // "1234" with d = 2 gives 12.34; "12E1" with d = 1 is parsed as 120, then scaled to 12.
    if (d > 0 && compact.find('.') == std::string::npos) {
        // No decimal point: the last d digits of the mantissa are decimals.
        const double scaled = *value / std::pow(10.0, d);
        if (!std::isfinite(scaled))
            return std::nullopt;
        return scaled;
    }
    return value;
}

bool readFixedFields(std::string_view line, int w, int d, std::span<double> values) {
    for (std::size_t k = 0; k < values.size(); ++k) {
        const auto value = readFixedField(line, k * static_cast<std::size_t>(w), w, d);
        if (!value)
            return false;
        values[k] = *value;
    }
    return true;
}

}  // namespace korvel
