/*
 * Supplies the built-in settings and keeps names in the blank-padded form that their comparison
 * relies on.
 */
#include "common/Settings.hpp"

#include <algorithm>

namespace korvel {

int PrinterCodeSet::shownCount() const {
    // A count of -3 gives 0 and 99 gives 10, so a loop up to the result stays inside codes.
    return std::clamp<std::int32_t>(count, 0, MAX_PRINTER_CODES);
}

std::string padName(std::string_view text) {
    std::string name(text.substr(0, std::min<std::size_t>(text.size(), NAME_LENGTH)));
    name.resize(NAME_LENGTH, ' ');
    return name;
}

bool isNotUsed(const std::string& name) {
    // The name must already be padded: a bare "NOT USED" of eight characters compares unequal.
    return name == padName(NOT_USED);
}

bool isBlankName(const std::string& name) {
    return name.find_first_not_of(' ') == std::string::npos;
}

void toUpperCase(std::string& name, int n) {
    // An n beyond the name stops at its last character; a negative one skips the loop.
    const int limit = std::min<int>(n, static_cast<int>(name.size()));
    for (int i = 0; i < limit; ++i) {
        if (name[i] >= 'a' && name[i] <= 'z') {
            name[i] = static_cast<char>(name[i] - 'a' + 'A');
        }
    }
}

Settings builtInSettings() {
    Settings s;
    s.stationFileName = padName("STATION.TST");
    s.elevationFileName = padName("TERRAIN.TST");
    s.summaryFileName = padName("LPT1");
    s.initCodes = {2, {27, 64, 32, 32, 32, 32, 32, 32, 32, 32}};
    s.compressOnCodes = {1, {15, 32, 32, 32, 32, 32, 32, 32, 32, 32}};
    s.compressOffCodes = {1, {18, 32, 32, 32, 32, 32, 32, 32, 32, 32}};
    s.rockDensity = BUILT_IN_ROCK_DENSITY;
    s.waterDensity = BUILT_IN_WATER_DENSITY;
    return s;
}

}  // namespace korvel
