// The triangulated surface of one station: vertex, triangle and circle tables.
#pragma once

#include <cstdint>
#include <vector>

#include "common/PointSet.hpp"

namespace korvel {

// Capacity of the vertex table: 2900 points plus the three corners of the
// enclosing triangle fit with room to spare.
inline constexpr int MAX_VERTICES = 3000;
// Capacity of the triangle and circle tables: 1 + 2 * 2900 = 5801 fit.
inline constexpr int MAX_TRIANGLES = 6000;

// Three vertex numbers, in ascending order.
struct Triangle {
    std::int32_t v1 = 0;
    std::int32_t v2 = 0;
    std::int32_t v3 = 0;
    friend bool operator==(const Triangle&, const Triangle&) = default;
};

// Centre and squared radius of a triangle's circumscribed circle.
struct Circumcircle {
    double centreX = 0.0;
    double centreY = 0.0;
    double radiusSquared = 0.0;
    friend bool operator==(const Circumcircle&, const Circumcircle&) = default;
};

// Tables numbered from 1 (element 0 unused). Vertices 1-3 are the corners of
// the enclosing triangle (z = 0); vertex k + 3 is point k of the point set.
// Slots 1..triangleCount hold the live triangles; a triangle touches the
// enclosing triangle exactly when its first vertex number is 3 or less.
// Coordinates are those of the point set: km relative to the station,
// absolute elevations in km.
struct Triangulation {
    std::vector<ElevationPoint> vertices = std::vector<ElevationPoint>(MAX_VERTICES + 1);
    std::vector<Triangle> triangles = std::vector<Triangle>(MAX_TRIANGLES + 1);
    std::vector<Circumcircle> circles = std::vector<Circumcircle>(MAX_TRIANGLES + 1);
    std::int32_t triangleCount = 0;
    double extent = 0.0;  // the larger of the x range and the y range of the points, km
};

}  // namespace korvel
