#include "surface/Triangulator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "common/Units.hpp"
#include "surface/SortByPosition.hpp"
#include "tests/support/RecordedEvents.hpp"
#include "tests/surface/LiteralScan.hpp"
#include "tests/surface/PointPatterns.hpp"
#include "tests/surface/TriangulationAssertions.hpp"

namespace korvel {
namespace {

using test::delaunayViolations;
using test::delaunayViolationsBeyondBand;
using test::identicalTables;
using test::innerTriangleCount;
using test::isValidTriangulation;
using test::literalTriangulation;
using test::toPointSet;

const std::string START = "start triangulation";
const std::string END = "end triangulation";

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
        triangulator.triangulate(points, static_cast<int>(list.size()), result, events);
        return result;
    }

    Triangulator triangulator;
    test::RecordedEvents events;
};

TEST_F(TriangulatorTest, NoPointsLeavesTheEnclosingTriangle) {
    const Triangulation t = run({});
    EXPECT_EQ(t.triangleCount, 1);
    EXPECT_EQ(t.triangles[1], (Triangle{1, 2, 3}));
    EXPECT_EQ(events.log, (std::vector<std::string>{START, END}));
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
    const auto scatter = test::randomPoints(97, 5, 3.0);
    const std::string at50of50 = "triangulation 50 of 50";
    const std::string at50of100 = "triangulation 50 of 100";
    const std::string at100of100 = "triangulation 100 of 100";

    struct Case {
        int n;
        std::vector<std::string> records;
    };
    const Case cases[] = {
        {46, {START, END}},
        {47, {START, at50of50, END}},
        {97, {START, at50of100, at100of100, END}},
    };
    for (const auto& c : cases) {
        events.log.clear();
        run(std::vector<ElevationPoint>(scatter.begin(), scatter.begin() + c.n));
        EXPECT_EQ(events.log, c.records) << "n = " << c.n;
    }
}

// A 12 x 12 grid with spacing 0.1 (D = 1.1): two triangles per cell, whatever
// diagonal each cell gets, in x-sorted order (the order the run inserts in),
// row by row, column by column and reversed.
TEST_F(TriangulatorTest, GridGivesTwoTrianglesPerCell) {
    const auto rows = test::squareGrid(12, 0.1);
    auto xSorted = rows;
    {
        PointSet points = toPointSet(rows);
        sortByPosition(points, 144);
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
        EXPECT_EQ(delaunayViolations(t, 144), 0) << name;
        EXPECT_EQ(triangulator.repairedInsertions(), 0) << name;
    }
}

// Random scatter, inserted in x order as the run does and also unsorted:
// valid tables with the empty-circle property, identical slot by slot to the
// plain scan (no insertion met a tie or needed a repair: the band never
// decides where no four points share a circle).
TEST_F(TriangulatorTest, RandomPointSets) {
    struct Case {
        int n;
        std::uint64_t seed;
        bool sorted;
    };
    const Case cases[] = {{2, 1, true},     {3, 2, true},    {25, 3, true},   {250, 4, true},
                          {1000, 5, false}, {2900, 6, true}, {2900, 7, false}};
    for (const auto& c : cases) {
        PointSet points = toPointSet(test::randomPoints(c.n, c.seed, 12.0));
        if (c.sorted)
            sortByPosition(points, c.n);
        Triangulation t;
        triangulator.triangulate(points, c.n, t, events);
        EXPECT_TRUE(isValidTriangulation(t, c.n)) << "n = " << c.n;
        EXPECT_EQ(delaunayViolations(t, c.n), 0) << "n = " << c.n;
        EXPECT_EQ(triangulator.repairedInsertions(), 0) << "n = " << c.n;
        EXPECT_EQ(triangulator.tieInsertions(), 0) << "n = " << c.n;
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
        auto list = test::stationGrid(c.type, c.angle);
        const auto scatter = test::randomPoints(c.scatter, 11, 15.0);
        list.insert(list.end(), scatter.begin(), scatter.end());
        const int n = static_cast<int>(list.size());
        PointSet points = toPointSet(list);
        sortByPosition(points, n);
        Triangulation t;
        triangulator.triangulate(points, n, t, events);
        const std::string name =
            "type " + std::to_string(c.type) + " at " + std::to_string(c.angle / degree);
        EXPECT_TRUE(isValidTriangulation(t, n)) << name;
        EXPECT_EQ(delaunayViolations(t, n), 0) << name;
    }
}

// A triangulator reused after a large set gives the same tables as a fresh
// one: nothing of the working data carries over.
TEST_F(TriangulatorTest, ReuseStartsFromEmptyTables) {
    run(test::randomPoints(2900, 8, 10.0));
    const auto small = test::randomPoints(5, 9, 1.0);
    const Triangulation reused = run(small);
    Triangulation fresh;
    NoComputationEvents quiet;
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
// cocircular quadruples; decided literally, rounding counts a far triangle in
// or a neighbouring one out, the hole is then no polygon with two more edges
// than deleted triangles, and the plain scan leaves overlapping triangles and
// stale slots. With the band every tie is decided as a tie: the tables stay
// valid, two triangles per cell, Delaunay, and no hole needs a repair.
TEST_F(TriangulatorTest, ShuffledGridsDecideTiesAsTies) {
    const auto grid = test::squareGrid(12, 0.1);
    int literalBroken = 0;
    int literalEndsInvalid = 0;
    int repairedRuns = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        auto list = grid;
        std::mt19937 rng(seed);
        std::shuffle(list.begin(), list.end(), rng);
        const PointSet points = toPointSet(list);

        const auto literal = literalTriangulation(points, 144);
        if (literal.brokenInsertions > 0) {
            ++literalBroken;
            if (!isValidTriangulation(literal.tables, 144))
                ++literalEndsInvalid;
        }
        Triangulation t;
        triangulator.triangulate(points, 144, t, events);
        EXPECT_GT(triangulator.tieInsertions(), 0) << "seed " << seed;
        repairedRuns += triangulator.repairedInsertions() > 0 ? 1 : 0;
        EXPECT_EQ(t.triangleCount, 289) << "seed " << seed;
        EXPECT_TRUE(isValidTriangulation(t, 144)) << "seed " << seed;
        EXPECT_EQ(delaunayViolations(t, 144), 0) << "seed " << seed;
        EXPECT_EQ(innerTriangleCount(t), 242) << "seed " << seed;
    }
    // The plain scan breaks in most shuffles, and in many of them its final
    // tables are no triangulation.
    EXPECT_GT(literalBroken, 30);
    EXPECT_GT(literalEndsInvalid, 10);
    EXPECT_EQ(repairedRuns, 0);
}

// The first shuffle that breaks the plain scan, in detail: the insertion that
// breaks it meets a tie, and decided as one it leaves a valid hole.
TEST_F(TriangulatorTest, InsertionThatBreaksThePlainScanMeetsATie) {
    auto list = test::squareGrid(12, 0.1);
    std::mt19937 rng(1);
    std::shuffle(list.begin(), list.end(), rng);
    const int first = literalTriangulation(toPointSet(list), 144).firstBrokenVertex;
    ASSERT_GT(first, 4);
    const std::vector<ElevationPoint> head(list.begin(), list.begin() + (first - 3));
    const int n = static_cast<int>(head.size());
    const Triangulation t = run(head);
    EXPECT_GT(triangulator.tieInsertions(), 0);
    EXPECT_EQ(triangulator.repairedInsertions(), 0);
    EXPECT_TRUE(isValidTriangulation(t, n));
    EXPECT_EQ(delaunayViolations(t, n), 0);
    EXPECT_FALSE(isValidTriangulation(literalTriangulation(toPointSet(head), n).tables, n));
}

// On a lattice whose coordinates are exact in binary (0.25 km cells at
// whole-km offsets) every circle and every test is computed exactly, so the
// plain scan decides each tie by the rule itself (r = 0 exactly, inside):
// the band must give exactly its tables. The same lattice at 0.1 times the
// scale (0.025 km cells, no longer exact) is rounded everywhere and must
// still give the same triangles slot for slot; decided as computed, its
// rounding picks other diagonals.
TEST_F(TriangulatorTest, TiesDecidedAsExactArithmeticDecidesThem) {
    for (const auto& [ox, oy] : {std::pair{0.0, 0.0}, {-3.0, 2.0}, {17.0, -5.0}}) {
        auto exact = test::lattice(21, 17, 0.25, 0.25, 0.0, ox, oy);
        PointSet points = toPointSet(exact);
        sortByPosition(points, 357);
        const auto literal = literalTriangulation(points, 357);
        Triangulation t;
        triangulator.triangulate(points, 357, t, events);
        EXPECT_GT(triangulator.tieInsertions(), 100);
        EXPECT_TRUE(identicalTables(literal.tables, t)) << ox << ", " << oy;

        PointSet scaled = points;
        for (int k = 1; k <= 357; ++k) {
            scaled.x[k] *= 0.1;
            scaled.y[k] *= 0.1;
        }
        Triangulation u;
        triangulator.triangulate(scaled, 357, u, events);
        EXPECT_TRUE(std::equal(t.triangles.begin(), t.triangles.end(), u.triangles.begin()))
            << ox << ", " << oy;
        const auto literalScaled = literalTriangulation(scaled, 357).tables;
        EXPECT_FALSE(
            std::equal(t.triangles.begin(), t.triangles.end(), literalScaled.triangles.begin()))
            << ox << ", " << oy;
    }
}

// Station grids are lattices too, rotated or not, alone and among scatter:
// every coordinate moved by up to four units in the last place (after the
// sort, so that the order of insertion stays) leaves the same triangles in
// every slot. Decided literally, the last bits choose the diagonals.
TEST_F(TriangulatorTest, LastBitsDoNotChooseTheDiagonals) {
    const double degree = std::numbers::pi / 180.0;
    std::mt19937_64 rng(7);
    int literalChanged = 0;
    for (const int type : {1, 2}) {
        for (const double degrees : {0.0, 20.0, 37.0, 90.0, -30.0}) {
            auto list = test::stationGrid(type, degrees * degree);
            list.push_back({0.0, 0.0, 0.15});
            const auto scatter = test::randomPoints(600, 5 + type, 8.0);
            list.insert(list.end(), scatter.begin(), scatter.end());
            const int n = static_cast<int>(list.size());
            PointSet points = toPointSet(list);
            sortByPosition(points, n);
            PointSet nudged = points;
            for (int k = 1; k <= n; ++k) {
                for (double* c : {&nudged.x[k], &nudged.y[k]}) {
                    const int steps = static_cast<int>(rng() % 9) - 4;
                    for (int s = 0; s < std::abs(steps); ++s)
                        *c = std::nextafter(*c, steps > 0 ? 1e300 : -1e300);
                }
            }
            Triangulation t;
            triangulator.triangulate(points, n, t, events);
            Triangulation u;
            triangulator.triangulate(nudged, n, u, events);
            const std::string name =
                "type " + std::to_string(type) + " at " + std::to_string(degrees);
            EXPECT_TRUE(isValidTriangulation(u, n)) << name;
            EXPECT_EQ(delaunayViolations(u, n), 0) << name;
            EXPECT_TRUE(std::equal(t.triangles.begin(), t.triangles.end(), u.triangles.begin()))
                << name;
            const auto literal = literalTriangulation(points, n).tables;
            const auto literalNudged = literalTriangulation(nudged, n).tables;
            if (!std::equal(literal.triangles.begin(), literal.triangles.end(),
                            literalNudged.triangles.begin()))
                ++literalChanged;
        }
    }
    EXPECT_GT(literalChanged, 3);
}

// A lattice as the run sees it: absolute positions on a 100 m lattice 4.7 km
// and 5000 km from the origin of the plane, written in each unit, converted
// by the unit's held factor and taken relative to a station between lattice
// points, every position also moved by 1e-9 and 1e-12 km. The positions then
// differ in their last bits (and by the held factors' scale), and the
// triangles must not: the same vertex numbers in every slot.
TEST_F(TriangulatorTest, LatticeTablesDoNotDependOnTheUnit) {
    struct Unit {
        int code;
        double perMetre;  // file units per metre
    };
    const Unit units[] = {{UNIT_METERS, 1.0},
                          {UNIT_KILOMETERS, 0.001},
                          {UNIT_FEET, 1.0 / 0.3048},
                          {UNIT_MILES, 1.0 / 1609.344},
                          {UNIT_YARDS, 1.0 / 0.9144}};
    for (const double origin : {4700.0, 5000000.0}) {
        std::vector<Triangle> expected;
        for (const Unit& unit : units) {
            for (const double moveKm : {0.0, 1e-9, 1e-12}) {
                const double f = KM_PER_UNIT[unit.code];
                const double move = moveKm * 1000.0 * unit.perMetre;
                const double stationX = (origin + 1234.5) * unit.perMetre + move;
                const double stationY = (origin + 987.25) * unit.perMetre + move;
                std::vector<ElevationPoint> list;
                for (int i = 0; i < 30; ++i) {
                    for (int j = 0; j < 30; ++j) {
                        const double x = (origin + 100.0 * i) * unit.perMetre + move;
                        const double y = (origin + 100.0 * j) * unit.perMetre + move;
                        list.push_back({x * f - stationX * f, y * f - stationY * f, 0.0});
                    }
                }
                PointSet points = toPointSet(list);
                sortByPosition(points, 900);
                Triangulation t;
                triangulator.triangulate(points, 900, t, events);
                ASSERT_TRUE(isValidTriangulation(t, 900));
                EXPECT_EQ(innerTriangleCount(t), 2 * 29 * 29);
                const std::vector<Triangle> triangles(t.triangles.begin(),
                                                      t.triangles.begin() + t.triangleCount + 1);
                if (expected.empty()) {
                    expected = triangles;
                } else {
                    EXPECT_EQ(triangles, expected) << "unit " << unit.code << ", moved " << moveKm
                                                   << " km, origin " << origin << " m";
                }
            }
        }
    }
}

// Lattices at several spacings, offsets from the station and rotations, in x
// order and in shuffled order: valid tables (1 + 2n triangles, ascending
// vertices, no zero area, a tiling), two triangles per cell and the Delaunay
// property within the band.
TEST_F(TriangulatorTest, LatticeProperties) {
    const double degree = std::numbers::pi / 180.0;
    int ties = 0;
    for (const double spacing : {0.025, 0.1, 0.25, 1.0}) {
        for (const auto& [ox, oy] : {std::pair{0.0, 0.0}, {3.7, -2.1}, {-41.3, 17.9}}) {
            for (const double degrees : {0.0, 90.0, 30.0, 333.0}) {
                const auto list =
                    test::lattice(23, 19, spacing, spacing * 1.25, degrees * degree, ox, oy);
                const int n = static_cast<int>(list.size());
                for (const bool shuffled : {false, true}) {
                    PointSet points = toPointSet(list);
                    sortByPosition(points, n);
                    if (shuffled) {
                        auto copy = list;
                        std::mt19937 rng(static_cast<unsigned>(n + degrees));
                        std::shuffle(copy.begin(), copy.end(), rng);
                        points = toPointSet(copy);
                    }
                    Triangulation t;
                    triangulator.triangulate(points, n, t, events);
                    ties += triangulator.tieInsertions();
                    const std::string name =
                        "spacing " + std::to_string(spacing) + " at " + std::to_string(ox) +
                        ", rotated " + std::to_string(degrees) + (shuffled ? ", shuffled" : "");
                    EXPECT_TRUE(isValidTriangulation(t, n)) << name;
                    EXPECT_EQ(innerTriangleCount(t), 2 * 22 * 18) << name;
                    EXPECT_EQ(delaunayViolations(t, n), 0) << name;
                }
            }
        }
    }
    EXPECT_GT(ties, 1000);
}

// Lattices whose points are scattered by up to 1e-12 km (within the band of
// every cell), 1e-10 km (about the band's width) and 1e-8 km (beyond it): the
// ties the band meets are decided as ties wherever they fall, and the tables
// stay valid, two triangles per cell, Delaunay within the band, identical in
// both searches.
TEST_F(TriangulatorTest, LatticesScatteredAroundTheBand) {
    const double degree = std::numbers::pi / 180.0;
    Triangulator everySlot(CircleSearch::EverySlot);
    for (const double scatter : {1e-12, 1e-10, 1e-8}) {
        for (const double degrees : {0.0, 17.0}) {
            auto list = test::lattice(40, 40, 0.1, 0.1, degrees * degree, 2.0, -1.0);
            std::mt19937_64 rng(5);
            std::uniform_real_distribution<double> offset(-scatter, scatter);
            for (ElevationPoint& p : list) {
                p.x += offset(rng);
                p.y += offset(rng);
            }
            const int n = static_cast<int>(list.size());
            PointSet points = toPointSet(list);
            sortByPosition(points, n);
            Triangulation t;
            triangulator.triangulate(points, n, t, events);
            Triangulation reference;
            everySlot.triangulate(points, n, reference, events);
            const std::string name =
                "scatter " + std::to_string(scatter) + ", rotated " + std::to_string(degrees);
            EXPECT_GT(triangulator.tieInsertions(), 0) << name;
            EXPECT_TRUE(isValidTriangulation(t, n)) << name;
            EXPECT_EQ(innerTriangleCount(t), 2 * 39 * 39) << name;
            EXPECT_EQ(delaunayViolationsBeyondBand(t, n), 0) << name;
            EXPECT_TRUE(identicalTables(reference, t)) << name;
        }
    }
}

}  // namespace
}  // namespace korvel
