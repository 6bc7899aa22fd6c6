#include "surface/CircleBatch.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "surface/CircleThrough.hpp"
#include "surface/SurfaceLanes.hpp"

namespace korvel {
namespace {

// The same bits, or both not a number (whose payload no result depends on).
bool sameBits(double l, double r) {
    if (std::isnan(l) && std::isnan(r))
        return true;
    return std::memcmp(&l, &r, sizeof l) == 0;
}

::testing::AssertionResult matchesOneByOne(const std::vector<ElevationPoint>& vertices,
                                           std::int32_t p, const std::vector<Edge>& hole,
                                           SurfaceLanes laneSet);

// Forms the circles of the hole's edges with circlesOfHole and compares each
// with circleThrough and circleBand evaluated one triangle at a time.
::testing::AssertionResult matchesOneByOne(const std::vector<ElevationPoint>& vertices,
                                           std::int32_t p, const std::vector<Edge>& hole) {
    // Every instruction set the processor has.
    for (const SurfaceLanes laneSet : {SurfaceLanes::SCALAR, SurfaceLanes::SSE2, SurfaceLanes::AVX2}) {
        if (!surfaceLanesAvailable(laneSet))
            continue;
        ::testing::AssertionResult outcome = matchesOneByOne(vertices, p, hole, laneSet);
        if (!outcome)
            return outcome << (laneSet == SurfaceLanes::AVX2   ? " (AVX2)"
                               : laneSet == SurfaceLanes::SSE2 ? " (SSE2)"
                                                               : " (scalar)");
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult matchesOneByOne(const std::vector<ElevationPoint>& vertices,
                                           std::int32_t p, const std::vector<Edge>& hole,
                                           SurfaceLanes laneSet) {
    std::vector<Circumcircle> circles(hole.size());
    std::vector<double> bands(hole.size());
    circlesOfHole(vertices.data(), p, hole.data(), hole.size(), circles.data(), bands.data(),
                  laneSet);
    for (std::size_t k = 0; k < hole.size(); ++k) {
        const ElevationPoint& a = vertices[static_cast<std::size_t>(hole[k].a)];
        const ElevationPoint& b = vertices[static_cast<std::size_t>(hole[k].b)];
        const ElevationPoint& c = vertices[static_cast<std::size_t>(p)];
        const Circumcircle expected = circleThrough(a, b, c);
        const double expectedBand = circleBand(a, b, c, expected);
        if (!sameBits(circles[k].centreX, expected.centreX) ||
            !sameBits(circles[k].centreY, expected.centreY) ||
            !sameBits(circles[k].radiusSquared, expected.radiusSquared) ||
            !sameBits(bands[k], expectedBand)) {
            return ::testing::AssertionFailure()
                   << "edge " << k << " (" << a.x << ", " << a.y << ") (" << b.x << ", " << b.y
                   << ") to (" << c.x << ", " << c.y << "): band " << bands[k] << ", expected "
                   << expectedBand;
        }
    }
    return ::testing::AssertionSuccess();
}

// A fan of edges around the last vertex: (1, 2), (2, 3), ..., so that every
// pair of vertices but the last forms a triangle with it.
std::vector<Edge> fan(std::size_t vertexCount) {
    std::vector<Edge> hole;
    for (std::int32_t v = 1; v + 1 < static_cast<std::int32_t>(vertexCount) - 1; ++v)
        hole.push_back({v, v + 1});
    return hole;
}

TEST(CircleBatchTest, RandomTrianglesAtEveryScale) {
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (const double scale : {1e-6, 1e-3, 0.1, 1.0, 30.0, 1e4}) {
        for (const double offset : {0.0, 50.0, -12345.678}) {
            // Odd and even counts, so that both the pairs and the last single
            // edge are met.
            for (const std::size_t count : {3U, 4U, 9U, 24U}) {
                std::vector<ElevationPoint> vertices(1);
                for (std::size_t k = 0; k < count; ++k)
                    vertices.push_back({offset + scale * unit(rng), scale * unit(rng), 0.0});
                const auto p = static_cast<std::int32_t>(vertices.size()) - 1;
                EXPECT_TRUE(matchesOneByOne(vertices, p, fan(vertices.size())))
                    << "scale " << scale << ", offset " << offset << ", " << count;
            }
        }
    }
}

// The cases where circleBand gives no band or the circle takes the held
// determinant, side by side with ordinary ones in the same pair.
TEST(CircleBatchTest, DegenerateTrianglesAndTies) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<ElevationPoint> vertices = {
        {},
        {0.0, 0.0, 0.0},      // 1
        {0.1, 0.0, 0.0},      // 2: a lattice cell with 3, 4 and the point
        {0.1, 0.1, 0.0},      // 3
        {0.2, 0.0, 0.0},      // 4: on the line of 1 and 2
        {0.3, 1e-13, 0.0},    // 5: nearly on it (condition beyond the limit)
        {0.0, 0.1, 0.0},      // 6
        {nan, 0.2, 0.0},      // 7
        {inf, 0.0, 0.0},      // 8
        {1e300, 1e300, 0.0},  // 9
        {0.0, 0.0, 0.0},      // 10: on vertex 1
        {0.0, 0.0, 0.0},      // 11: the point
    };
    const std::vector<Edge> hole = {
        {1, 2}, {2, 3}, {1, 4}, {2, 4},  {4, 5}, {3, 6}, {1, 5}, {6, 7},
        {3, 8}, {7, 8}, {9, 2}, {1, 10}, {2, 6}, {3, 9}, {4, 6},
    };
    EXPECT_TRUE(matchesOneByOne(vertices, 11, hole));
    // The same with the point elsewhere: on the lattice cell's fourth corner,
    // and on the line of 1 and 2.
    std::vector<ElevationPoint> moved = vertices;
    moved[11] = {0.0, 0.1, 0.0};
    EXPECT_TRUE(matchesOneByOne(moved, 11, hole));
    moved[11] = {0.05, 0.0, 0.0};
    EXPECT_TRUE(matchesOneByOne(moved, 11, hole));
}

}  // namespace
}  // namespace korvel
