// One station of the gravity station file, with its kilometre derivations.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

// Grid types.
inline constexpr std::int32_t GRID_NONE = 0;   // no grid
inline constexpr std::int32_t GRID_OUTER = 1;  // 12 x 12 points at 0.5 km
// 12 x 12 with the central 4 x 4 replaced by 16 x 16 at 0.125 km.
inline constexpr std::int32_t GRID_WITH_INNER = 2;

struct StationHeader {
    std::string stationId;  // 80 characters, blank padded
    // Position in the unit of unitCode; for unitCode 3 x is the latitude and y
    // the longitude, in decimal degrees, longitude positive west.
    double x = 0.0;
    double y = 0.0;
    double elevation = 0.0;  // in the unit of elevationUnitCode
    // As read: in the unit of unitCode (km for geographic stations).
    double maxRadius = 0.0;
    std::int32_t unitCode = 0;           // 1-6
    std::int32_t elevationUnitCode = 0;  // 1-2
    std::int32_t gridType = 0;           // GRID_NONE, GRID_OUTER or GRID_WITH_INNER
    double gridX = 0.0;                  // grid's first point (north-west corner), units as x
    double gridY = 0.0;

    // Derived values.
    // Plane position of the station, km: for geographic stations its Lambert
    // position (the origin of its frame, StationFrame), otherwise x and y in km.
    double stationXkm = 0.0;
    double stationYkm = 0.0;
    double elevationKm = 0.0;   // station elevation, km
    double radiusKm = 0.0;      // maxRadius in km, clamped to 0.5-50
    std::int32_t binCount = 0;  // trunc(radiusKm) + 1, 1-51
};

}  // namespace korvel
