// The elevation points of one station.
#pragma once

#include <array>
#include <cstdint>

namespace korvel {

// Capacity of a station's point set: grid points, the station point and the
// irregularly spaced elevation points together.
inline constexpr int MAX_POINTS = 2900;

// One elevation point: plane position and elevation.
struct ElevationPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// Arrays x, y, z numbered from 1 (element 0 is unused). x and y are
// kilometres east and north of the station in its frame (the station at 0, 0;
// true north and true kilometres for geographic stations); z is the
// absolute elevation in kilometres. Before grid placement the grid entries
// hold the elevations as read, in the station's elevation unit.
struct PointSet {
    std::array<double, MAX_POINTS + 1> x{};
    std::array<double, MAX_POINTS + 1> y{};
    std::array<double, MAX_POINTS + 1> z{};
    std::int32_t pointCount = 0;  // entries 1..pointCount are in use
    std::int32_t gridPointCount =
        0;  // leading entries from the station: grid points + station point

    ElevationPoint point(int k) const { return {x[k], y[k], z[k]}; }
    void setPoint(int k, const ElevationPoint& p) {
        x[k] = p.x;
        y[k] = p.y;
        z[k] = p.z;
    }
};

}  // namespace korvel
