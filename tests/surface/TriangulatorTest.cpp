#include "Triangulator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "LiteralScan.hpp"
#include "PointPatterns.hpp"
#include "SortByX.hpp"
#include "TriangulationChecks.hpp"

namespace korvel {
namespace {

using testing::delaunayViolations;
using testing::identicalTables;
using testing::innerTriangleCount;
using testing::isValidTriangulation;
using testing::literalTriangulation;
using testing::toPointSet;

const std::string START_RECORD =
    std::string(" \x1b[5m   WORKING on triangulation of elevations   ") + std::string(13, ' ');
const std::string CLOSING_RECORD = std::string("+\x1b[0m") + std::string(57, ' ');

std::vector<Triangle> innerTriangles(const Triangulation& t) {
    std::vector<Triangle> inner;
    for (int s = 1; s <= t.triangleCount; ++s) {
        if (t.triangles[s].v1 >= 4)
            inner.push_back(t.triangles[s]);
    }
    return inner;
}

class TriangulatorTest : public ::testing::Test {
  protected:
    Triangulation run(const std::vector<ElevationPoint>& list) {
        const PointSet points = toPointSet(list);
        Triangulation result;
        triangulator.triangulate(points, static_cast<int>(list.size()), result, console);
        return result;
    }

    Triangulator triangulator;
    RecordingConsole console;
};

TEST_F(TriangulatorTest, NoPointsLeavesTheEnclosingTriangle) {
    const Triangulation t = run({});
    EXPECT_EQ(t.triangleCount, 1);
    EXPECT_EQ(t.triangles[1], (Triangle{1, 2, 3}));
    EXPECT_EQ(console.texts(), (std::vector<std::string>{START_RECORD, CLOSING_RECORD}));
}

// D = 0 shrinks the enclosing triangle onto the point; the first insertion
// frees slot 1 and makes the three edges of (1, 2, 3), in edge order, into
// slots 1, 2 and 3 (the freed slot first, then the new ones in ascending
// order).
TEST_F(TriangulatorTest, OnePointReplacesTheEnclosingTriangle) {
    const Triangulation t = run({{2.5, -1.5, 0.3}});
    EXPECT_EQ(t.extent, 0.0);
    EXPECT_EQ(t.triangleCount, 3);
    EXPECT_EQ(t.triangles[1], (Triangle{1, 2, 4}));
    EXPECT_EQ(t.triangles[2], (Triangle{1, 3, 4}));
    EXPECT_EQ(t.triangles[3], (Triangle{2, 3, 4}));
    for (int v = 1; v <= 3; ++v) {
        EXPECT_EQ(t.vertices[v].x, 2.5);
        EXPECT_EQ(t.vertices[v].y, -1.5);
        EXPECT_EQ(t.vertices[v].z, 0.0);
    }
    EXPECT_EQ(t.vertices[4].z, 0.3);
}

// The enclosing triangle: legs 6D from (xmin - D, ymin - D). Hand values for the
// points (1, 2), (4, 3), (2, 6): x range 3, y range 4, so D = 4.
TEST_F(TriangulatorTest, EnclosingTriangleAndExtent) {
    const Triangulation t = run({{1, 2, 0}, {4, 3, 0}, {2, 6, 0}});
    EXPECT_EQ(t.extent, 4.0);
    EXPECT_EQ(t.vertices[1].x, -3.0);
    EXPECT_EQ(t.vertices[1].y, -2.0);
    EXPECT_EQ(t.vertices[2].x, 21.0);
    EXPECT_EQ(t.vertices[2].y, -2.0);
    EXPECT_EQ(t.vertices[3].x, -3.0);
    EXPECT_EQ(t.vertices[3].y, 22.0);
    EXPECT_TRUE(isValidTriangulation(t, 3));
}

struct ThreePointCase {
    const char* name;
    std::vector<ElevationPoint> points;
    int innerCount;
};

TEST_F(TriangulatorTest, ThreePoints) {
    const ThreePointCase cases[] = {
        {"not on one line", {{0, 0, 0}, {1, 0.2, 0}, {0.4, 1, 0}}, 1},
        {"on one line", {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, 0},
        {"on one horizontal line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0},
    };
    for (const auto& c : cases) {
        const Triangulation t = run(c.points);
        EXPECT_EQ(t.triangleCount, 7) << c.name;
        EXPECT_EQ(innerTriangleCount(t), c.innerCount) << c.name;
        if (c.innerCount == 1) {
            EXPECT_EQ(innerTriangles(t), (std::vector<Triangle>{{4, 5, 6}})) << c.name;
        }
        EXPECT_EQ(triangulator.repairedInsertions(), 0) << c.name;
    }
}

// The fourth corner lies exactly on the circle of the first three (r = 0)
// and counts as inside, which gives the diagonal from (0, 0) to (1, 1); were
// it outside, the result would hold (4, 5, 6) and (5, 6, 7).
TEST_F(TriangulatorTest, UnitSquarePointOnTheCircleCountsAsInside) {
    const Triangulation t = run({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
    EXPECT_EQ(t.triangleCount, 9);
    std::vector<Triangle> inner = innerTriangles(t);
    std::sort(inner.begin(), inner.end(),
              [](const Triangle& l, const Triangle& r) { return l.v2 < r.v2; });
    EXPECT_EQ(inner, (std::vector<Triangle>{{4, 5, 7}, {4, 6, 7}}));
}

TEST_F(TriangulatorTest, ProgressRecordsEveryFiftyVertices) {
    const auto scatter = testing::randomPoints(97, 5, 3.0);
    const std::string at50of50 = "+ Triangulating point   50 of   50" + std::string(18, ' ');
    const std::string at50of100 = "+ Triangulating point   50 of  100" + std::string(18, ' ');
    const std::string at100of100 = "+ Triangulating point  100 of  100" + std::string(18, ' ');

    struct Case {
        int n;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {46, {START_RECORD, CLOSING_RECORD}},
        {47, {START_RECORD, at50of50, CLOSING_RECORD}},
        {97, {START_RECORD, at50of100, at100of100, CLOSING_RECORD}},
    };
    for (const auto& c : cases) {
        console.clear();
        run(std::vector<ElevationPoint>(scatter.begin(), scatter.begin() + c.n));
        EXPECT_EQ(console.texts(), c.records) << "n = " << c.n;
        for (const auto& record : console.records())
            EXPECT_FALSE(record.isPrompt);
    }
}

// A 12 x 12 grid with spacing 0.1 (D = 1.1): two triangles per cell, whatever
// diagonal each cell gets, in x-sorted order (the order the run inserts in),
// row by row, column by column and reversed.
TEST_F(TriangulatorTest, GridGivesTwoTrianglesPerCell) {
    const auto rows = testing::squareGrid(12, 0.1);
    auto xSorted = rows;
    {
        PointSet points = toPointSet(rows);
        sortByX(points, 144);
        for (int k = 1; k <= 144; ++k)
            xSorted[k - 1] = points.point(k);
    }
    auto columns = rows;
    for (int k = 0; k < 144; ++k)
        columns[k] = rows[(k % 12) * 12 + k / 12];
    auto reversed = rows;
    std::reverse(reversed.begin(), reversed.end());
    auto xSortedReversed = xSorted;
    std::reverse(xSortedReversed.begin(), xSortedReversed.end());

    const std::pair<const char*, const std::vector<ElevationPoint>*> orders[] = {
        {"x-sorted", &xSorted},
        {"row by row", &rows},
        {"column by column", &columns},
        {"reversed rows", &reversed},
        {"reversed x-sorted", &xSortedReversed},
    };
    for (const auto& [name, list] : orders) {
        const Triangulation t = run(*list);
        EXPECT_EQ(t.triangleCount, 289) << name;
        EXPECT_DOUBLE_EQ(t.extent, 1.1) << name;
        EXPECT_EQ(innerTriangleCount(t), 242) << name;
        EXPECT_TRUE(isValidTriangulation(t, 144)) << name;
    }
}

// Random scatter, inserted in x order as the run does and also unsorted:
// valid tables with the empty-circle property, identical slot by slot to the
// plain scan (no insertion needed a repair).
TEST_F(TriangulatorTest, RandomPointSets) {
    struct Case {
        int n;
        std::uint64_t seed;
        bool sorted;
    };
    const Case cases[] = {{2, 1, true},     {3, 2, true},    {25, 3, true},   {250, 4, true},
                          {1000, 5, false}, {2900, 6, true}, {2900, 7, false}};
    for (const auto& c : cases) {
        PointSet points = toPointSet(testing::randomPoints(c.n, c.seed, 12.0));
        if (c.sorted)
            sortByX(points, c.n);
        Triangulation t;
        triangulator.triangulate(points, c.n, t, console);
        EXPECT_TRUE(isValidTriangulation(t, c.n)) << "n = " << c.n;
        EXPECT_EQ(delaunayViolations(t, c.n), 0) << "n = " << c.n;
        EXPECT_EQ(triangulator.repairedInsertions(), 0) << "n = " << c.n;
        const auto literal = literalTriangulation(points, c.n);
        EXPECT_EQ(literal.brokenInsertions, 0) << "n = " << c.n;
        EXPECT_TRUE(identicalTables(literal.tables, t)) << "n = " << c.n;
    }
}

// Station grids rotated against north, alone and with scatter around them,
// in x order.
TEST_F(TriangulatorTest, RotatedStationGrids) {
    const double degree = std::numbers::pi / 180.0;
    struct Case {
        int type;
        double angle;
        int scatter;
    };
    const Case cases[] = {
        {1, 0.0, 0},           {1, 20.0 * degree, 0},  {1, -30.0 * degree, 0},  {2, 0.0, 0},
        {2, 20.0 * degree, 0}, {2, -30.0 * degree, 0}, {2, 37.0 * degree, 2515}};
    for (const auto& c : cases) {
        auto list = testing::stationGrid(c.type, c.angle);
        const auto scatter = testing::randomPoints(c.scatter, 11, 15.0);
        list.insert(list.end(), scatter.begin(), scatter.end());
        const int n = static_cast<int>(list.size());
        PointSet points = toPointSet(list);
        sortByX(points, n);
        Triangulation t;
        triangulator.triangulate(points, n, t, console);
        const std::string name =
            "type " + std::to_string(c.type) + " at " + std::to_string(c.angle / degree);
        EXPECT_TRUE(isValidTriangulation(t, n)) << name;
        EXPECT_EQ(delaunayViolations(t, n), 0) << name;
    }
}

// A triangulator reused after a large set gives the same tables as a fresh
// one: nothing of the working data carries over.
TEST_F(TriangulatorTest, ReuseStartsFromEmptyTables) {
    run(testing::randomPoints(2900, 8, 10.0));
    const auto small = testing::randomPoints(5, 9, 1.0);
    const Triangulation reused = run(small);
    Triangulation fresh;
    NullConsole quiet;
    triangulate(toPointSet(small), 5, fresh, quiet);
    EXPECT_TRUE(identicalTables(fresh, reused));
    EXPECT_EQ(reused.triangles[12], (Triangle{}));
}

// The hole left by a point at the centre of many points on a circle has as
// many edges as there are points on the circle, far more than a list of 100
// edges holds.
TEST_F(TriangulatorTest, CavityWithHundredsOfEdges) {
    const int onCircle = 400;
    std::vector<ElevationPoint> list;
    for (int k = 0; k < onCircle; ++k) {
        const double angle = 2.0 * std::numbers::pi * k / onCircle;
        list.push_back({std::cos(angle), std::sin(angle), 0.0});
    }
    list.push_back({0.0, 0.0, 1.0});
    const Triangulation t = run(list);
    EXPECT_TRUE(isValidTriangulation(t, onCircle + 1));
    EXPECT_EQ(delaunayViolations(t, onCircle + 1), 0);
    const int centre = onCircle + 4;
    int aroundCentre = 0;
    for (int s = 1; s <= t.triangleCount; ++s) {
        if (t.triangles[s].v3 == centre)
            ++aroundCentre;
    }
    EXPECT_EQ(aroundCentre, onCircle);
}

// Shuffled orders of the 12 x 12 grid with spacing 0.1. Its cells are
// cocircular quadruples, and with rounding a circle test can count a far
// triangle in or a neighbouring one out, so that the hole is not a polygon
// with two more edges than deleted triangles. The plain scan then leaves
// overlapping triangles and stale slots; the triangulator must notice, repair
// the hole and keep the tables valid.
TEST_F(TriangulatorTest, BrokenCavityIsDetectedAndRepaired) {
    const auto grid = testing::squareGrid(12, 0.1);
    int repairedRuns = 0;
    int literalEndsInvalid = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        auto list = grid;
        std::mt19937 rng(seed);
        std::shuffle(list.begin(), list.end(), rng);
        const PointSet points = toPointSet(list);

        const auto literal = literalTriangulation(points, 144);
        Triangulation t;
        triangulator.triangulate(points, 144, t, console);

        // A repair happens exactly when the plain scan breaks (both see the
        // same tables up to the first broken insertion).
        EXPECT_EQ(triangulator.repairedInsertions() > 0, literal.brokenInsertions > 0)
            << "seed " << seed;
        if (literal.brokenInsertions == 0) {
            EXPECT_TRUE(identicalTables(literal.tables, t)) << "seed " << seed;
        } else {
            ++repairedRuns;
            if (!isValidTriangulation(literal.tables, 144))
                ++literalEndsInvalid;
        }
        EXPECT_TRUE(isValidTriangulation(t, 144)) << "seed " << seed;
        EXPECT_EQ(delaunayViolations(t, 144), 0) << "seed " << seed;
        EXPECT_EQ(innerTriangleCount(t), 242) << "seed " << seed;
    }
    // Most shuffles break the plain scan at least once, and in many of them
    // the plain scan's final tables are not a triangulation (in others later
    // insertions happen to delete the overlapping triangles again).
    EXPECT_GT(repairedRuns, 30);
    EXPECT_GT(literalEndsInvalid, 10);
}

// The first shuffle, in detail: up to the vertex before the first broken
// insertion both agree slot by slot; with it, the triangulator repairs once
// and stays valid while the plain scan does not.
TEST_F(TriangulatorTest, FirstBrokenInsertionOfOneShuffle) {
    auto list = testing::squareGrid(12, 0.1);
    std::mt19937 rng(1);
    std::shuffle(list.begin(), list.end(), rng);
    const int first = literalTriangulation(toPointSet(list), 144).firstBrokenVertex;
    ASSERT_GT(first, 4);

    const int before = first - 4;  // points inserted before the broken one
    std::vector<ElevationPoint> head(list.begin(), list.begin() + before);
    const Triangulation untilBefore = run(head);
    EXPECT_EQ(triangulator.repairedInsertions(), 0);
    EXPECT_TRUE(
        identicalTables(literalTriangulation(toPointSet(head), before).tables, untilBefore));

    head.push_back(list[before]);
    const Triangulation withIt = run(head);
    EXPECT_EQ(triangulator.repairedInsertions(), 1);
    EXPECT_TRUE(isValidTriangulation(withIt, before + 1));
    EXPECT_EQ(delaunayViolations(withIt, before + 1), 0);
    EXPECT_FALSE(isValidTriangulation(literalTriangulation(toPointSet(head), before + 1).tables,
                                      before + 1));
}

}  // namespace
}  // namespace korvel
