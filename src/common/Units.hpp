// Horizontal and vertical units of the station file and the elevation file.
#pragma once

#include <string_view>

namespace korvel {

// Unit codes of positions (1-6) and elevations (1-2).
inline constexpr int UNIT_METERS = 1;
inline constexpr int UNIT_FEET = 2;
inline constexpr int UNIT_GEOGRAPHIC = 3;
inline constexpr int UNIT_KILOMETERS = 4;
inline constexpr int UNIT_MILES = 5;
inline constexpr int UNIT_YARDS = 6;

// Kilometres per unit, indexed by unit code 1-6 (entry 0 unused). Each factor
// is the single-precision value of the nominal factor widened to double: the
// results of a run depend on these exact values.
inline constexpr double KM_PER_UNIT[7] = {
    0.0,
    0.0010000000474974513,   // meters: nominal 0.001
    0.00030479999259114265,  // feet: nominal 0.0003048
    0.0010000000474974513,   // geographic: nominal 0.001 (Lambert metres to km)
    1.0,                     // kilometers: nominal 1.0
    1.6093440055847168,      // miles: nominal 1.609344
    0.00091439997777342796,  // yards: nominal 0.0009144
};

// Metres in a kilometre (exact).
inline constexpr double METRES_PER_KM = 1000.0;

// The six unit names, one 60-character table of blank-padded 10-character entries.
inline constexpr std::string_view UNIT_NAMES =
    "meters    feet      geographickilometersmiles     yards     ";

// The 10-character name of unit code k (1-6).
inline constexpr std::string_view unitName(int k) {
    return UNIT_NAMES.substr((k - 1) * 10, 10);
}

}  // namespace korvel
