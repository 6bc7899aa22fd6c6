// Point patterns for the surface tests and benchmarks: regular grids as a
// station carries them, and random scatter with fixed seeds.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "common/PointSet.hpp"
#include "tests/support/GridFileOrder.hpp"

namespace korvel::test {

inline PointSet toPointSet(const std::vector<ElevationPoint>& list) {
    PointSet points;
    for (std::size_t k = 0; k < list.size(); ++k)
        points.setPoint(static_cast<int>(k) + 1, list[k]);
    points.pointCount = static_cast<std::int32_t>(list.size());
    return points;
}

// count x count points at the given spacing (km) from the origin, row by row
// (y outer, x inner).
inline std::vector<ElevationPoint> squareGrid(int count, double spacing) {
    std::vector<ElevationPoint> list;
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < count; ++column) {
            list.push_back({column * spacing, row * spacing, 0.001 * (row + column)});
        }
    }
    return list;
}

inline ElevationPoint rotated(double x, double y, double z, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {x * c - y * s, x * s + y * c, z};
}

// A station grid around the station at (0, 0), rotated counter-clockwise by
// angle (radians), in file order. Type 1: 12 x 12 points at 0.5 km, rows from
// north to south, columns from west to east. Type 2: the same grid with its
// central 4 x 4 points replaced by 16 x 16 points at 0.125 km over the same
// 2 km square; outer rows 5-8 each hold their outer columns 1-4, then the four
// inner rows that belong to them, then outer columns 9-12 (384 points).
inline std::vector<ElevationPoint> stationGrid(int type, double angle) {
    std::vector<ElevationPoint> list;
    for (const test::GridEntry& e : test::gridFileOrder(type)) {
        const double z = e.isInner() ? 0.2 + 0.001 * e.innerM : 0.1 + 0.01 * e.column;
        list.push_back(rotated(e.x, e.y, z, angle));
    }
    return list;
}

// count points uniformly scattered over the square of the given half width
// (km) around the station, elevations 0-1 km; the same for a given seed on
// every platform.
inline std::vector<ElevationPoint> randomPoints(int count, std::uint64_t seed, double halfWidth) {
    std::mt19937_64 rng(seed);
    auto unit = [&] { return static_cast<double>(rng() >> 11) * 0x1.0p-53; };
    std::vector<ElevationPoint> list;
    for (int k = 0; k < count; ++k) {
        const double x = (2.0 * unit() - 1.0) * halfWidth;
        const double y = (2.0 * unit() - 1.0) * halfWidth;
        list.push_back({x, y, unit()});
    }
    return list;
}

// A regular lattice of columns x rows points with the given spacings (km),
// its first point at the origin given, rotated counter-clockwise about that
// point by angle (radians); column by column, each from south to north.
inline std::vector<ElevationPoint> lattice(int columns, int rows, double dx, double dy,
                                           double angle, double originX = 0.0,
                                           double originY = 0.0) {
    std::vector<ElevationPoint> list;
    for (int column = 0; column < columns; ++column) {
        for (int row = 0; row < rows; ++row) {
            const ElevationPoint p = rotated(column * dx, row * dy, 0.01 * (column % 7), angle);
            list.push_back({originX + p.x, originY + p.y, p.z});
        }
    }
    return list;
}

// count points in tight clusters: `clusters` centres spread over the square
// of the given half width (km), each with its points normally scattered with
// the given standard deviation (km) around it; fixed seed.
inline std::vector<ElevationPoint> clusteredPoints(int count, int clusters, double halfWidth,
                                                   double spread, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    auto unit = [&] { return static_cast<double>(rng() >> 11) * 0x1.0p-53; };
    std::vector<ElevationPoint> centres;
    for (int c = 0; c < clusters; ++c)
        centres.push_back(
            {(2.0 * unit() - 1.0) * halfWidth, (2.0 * unit() - 1.0) * halfWidth, 0.0});
    std::vector<ElevationPoint> list;
    for (int k = 0; k < count; ++k) {
        const ElevationPoint& centre = centres[static_cast<std::size_t>(k % clusters)];
        // Box-Muller from two uniform numbers in (0, 1].
        const double u1 = 1.0 - unit();
        const double u2 = unit();
        const double radius = spread * std::sqrt(-2.0 * std::log(u1));
        const double angle = 2.0 * 3.141592653589793 * u2;
        list.push_back(
            {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), unit()});
    }
    return list;
}

}  // namespace korvel::test
