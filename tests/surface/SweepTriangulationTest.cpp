// The sweep search against the scan of every slot, table for table: both must
// give the same vertices, triangles, circles, triangleCount and extent bit for
// bit, the same events and the same repairs, on every kind of input
// the run can hand over and on inputs it never does (unsorted, duplicated).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "surface/ReplicateRemoval.hpp"
#include "surface/SortByPosition.hpp"
#include "surface/Triangulator.hpp"
#include "tests/support/RecordedEvents.hpp"
#include "tests/surface/PointPatterns.hpp"
#include "tests/surface/TriangulationAssertions.hpp"

namespace korvel {
namespace {

using test::identicalTables;
using test::isValidTriangulation;
using test::toPointSet;

constexpr double DEGREE = std::numbers::pi / 180.0;

struct Outcome {
    Triangulation tables;
    test::RecordedEvents events;
    int repaired = 0;
};

class SweepTriangulationTest : public ::testing::Test {
  protected:
    // Triangulates with both searches, each with a triangulator of its own
    // that has already triangulated something else (so that nothing may
    // depend on fresh working data), and compares everything.
    ::testing::AssertionResult sameAsEverySlot(const PointSet& points, int n) {
        run(sweep, points, n, sweepOutcome);
        run(everySlot, points, n, everySlotOutcome);
        const auto tables = identicalTables(everySlotOutcome.tables, sweepOutcome.tables);
        if (!tables)
            return tables;
        if (sweepOutcome.events.log != everySlotOutcome.events.log)
            return ::testing::AssertionFailure() << "events differ";
        if (sweep.tieInsertions() != everySlot.tieInsertions())
            return ::testing::AssertionFailure() << "ties met differ";
        if (sweepOutcome.repaired != everySlotOutcome.repaired) {
            return ::testing::AssertionFailure()
                   << sweepOutcome.repaired << " repaired insertions, expected "
                   << everySlotOutcome.repaired;
        }
        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult sameAsEverySlot(const std::vector<ElevationPoint>& list,
                                               bool sortFirst) {
        PointSet points = toPointSet(list);
        const int n = static_cast<int>(list.size());
        if (sortFirst)
            sortByPosition(points, n);
        return sameAsEverySlot(points, n);
    }

    void SetUp() override {
        // Leave working data of a large, unrelated run behind in both.
        const PointSet warmUp = toPointSet(test::randomPoints(2900, 99, 40.0));
        NoComputationEvents quiet;
        Triangulation scratch;
        sweep.triangulate(warmUp, 2900, scratch, quiet);
        everySlot.triangulate(warmUp, 2900, scratch, quiet);
    }

    static void run(Triangulator& triangulator, const PointSet& points, int n, Outcome& outcome) {
        outcome.events.log.clear();
        triangulator.triangulate(points, n, outcome.tables, outcome.events);
        outcome.repaired = triangulator.repairedInsertions();
    }

    Triangulator sweep{CircleSearch::Sweep};
    Triangulator everySlot{CircleSearch::EverySlot};
    Outcome sweepOutcome;
    Outcome everySlotOutcome;
};

TEST_F(SweepTriangulationTest, TheDefaultSearchIsTheSweep) {
    EXPECT_EQ(Triangulator().search(), CircleSearch::Sweep);
    Triangulator switched;
    switched.setSearch(CircleSearch::EverySlot);
    EXPECT_EQ(switched.search(), CircleSearch::EverySlot);
}

// Random scatter in x order, as the run inserts it, from no point to a full
// station.
TEST_F(SweepTriangulationTest, RandomPointSets) {
    struct Case {
        int n;
        std::uint64_t seed;
        double halfWidth;
    };
    const Case cases[] = {{0, 1, 1.0},      {1, 2, 1.0},      {2, 3, 1.0},     {3, 4, 1.0},
                          {4, 5, 1.0},      {47, 6, 2.0},     {50, 7, 3.0},    {333, 8, 5.0},
                          {1000, 9, 10.0},  {2000, 10, 25.0}, {2900, 11, 1.5}, {2900, 12, 15.0},
                          {2900, 13, 50.0}, {2899, 14, 0.05}};
    for (const Case& c : cases) {
        EXPECT_TRUE(sameAsEverySlot(test::randomPoints(c.n, c.seed, c.halfWidth), true))
            << c.n << " points, seed " << c.seed;
    }
    EXPECT_TRUE(isValidTriangulation(sweepOutcome.tables, 2899));
}

// The run's own path: sorting and replicate removal first, then the kept
// points. Random points dense enough that many are replicates.
TEST_F(SweepTriangulationTest, AfterReplicateRemoval) {
    for (const std::uint64_t seed : {21u, 22u, 23u}) {
        PointSet points = toPointSet(test::randomPoints(2900, seed, 0.4));
        NoComputationEvents quiet;
        const int kept = sortAndRemoveReplicates(points, 2900, REPLICATE_TOLERANCE, quiet);
        ASSERT_LT(kept, 2900);
        EXPECT_TRUE(sameAsEverySlot(points, kept)) << "seed " << seed;
    }
}

// Station grids of both types at several rotations, with the station point,
// alone and filled up to a full station with scatter around them.
TEST_F(SweepTriangulationTest, RotatedStationGrids) {
    for (const int type : {1, 2}) {
        for (const double degrees : {0.0, 10.0, 20.0, 30.0, 37.0, 45.0, 60.0, 90.0, 135.0, -30.0}) {
            auto list = test::stationGrid(type, degrees * DEGREE);
            list.push_back({0.0, 0.0, 0.15});
            EXPECT_TRUE(sameAsEverySlot(list, true)) << "type " << type << " at " << degrees;
            const int fill = 2900 - static_cast<int>(list.size());
            const auto scatter = test::randomPoints(fill, 31 + type, 15.0);
            list.insert(list.end(), scatter.begin(), scatter.end());
            EXPECT_TRUE(sameAsEverySlot(list, true))
                << "type " << type << " at " << degrees << " with scatter";
        }
    }
}

// Regular lattices: cocircular cells everywhere, columns of equal x, and the
// sort's order within a column (by y) deciding the vertex numbers.
// A station grid of the given type and the station point, then a 50 x 44
// DEM lattice at 0.18 km whose points fall between and on the grid's, all
// rotated by angle.
std::vector<ElevationPoint> gridOnLattice(int type, double angle) {
    auto list = test::stationGrid(type, angle);
    list.push_back({0.0, 0.0, 0.5});
    const auto dem = test::lattice(50, 44, 0.18, 0.18, angle, -4.5, -3.96);
    list.insert(list.end(), dem.begin(), dem.end());
    return list;
}

TEST_F(SweepTriangulationTest, Lattices) {
    struct Case {
        const char* name;
        std::vector<ElevationPoint> points;
    };
    const Case cases[] = {
        {"50 x 58 at 0.1 km", test::lattice(50, 58, 0.1, 0.1, 0.0)},
        {"50 x 58 at 0.1 km, row by row",
         [] {
             auto list = test::lattice(50, 58, 0.1, 0.1, 0.0);
             std::vector<ElevationPoint> rows;
             for (int row = 0; row < 58; ++row) {
                 for (int column = 0; column < 50; ++column)
                     rows.push_back(list[static_cast<std::size_t>(column * 58 + row)]);
             }
             return rows;
         }()},
        {"50 x 58 at 13 x 17 m, off the origin",
         test::lattice(50, 58, 0.013, 0.017, 0.0, 3.7, -2.1)},
        {"rotated 5 degrees", test::lattice(50, 58, 0.1, 0.1, 5.0 * DEGREE)},
        {"rotated 30 degrees", test::lattice(50, 58, 0.1, 0.1, 30.0 * DEGREE)},
        {"rotated 45 degrees", test::lattice(50, 58, 0.1, 0.1, 45.0 * DEGREE)},
        {"rotated 60 degrees", test::lattice(54, 53, 0.25, 0.25, 60.0 * DEGREE, -6.0, 1.0)},
        {"rotated 90 degrees", test::lattice(50, 58, 0.1, 0.1, 90.0 * DEGREE)},
        {"rotated 123 degrees, 1 km", test::lattice(58, 50, 1.0, 1.0, 123.0 * DEGREE)},
        {"square 12 x 12 at 0.1 km", test::squareGrid(12, 0.1)},
        // A station grid on a DEM lattice, both axis-aligned and both turned.
        {"type 1 grid on a 0.18 km lattice", gridOnLattice(1, 0.0)},
        {"type 2 grid on a 0.18 km lattice", gridOnLattice(2, 0.0)},
        {"type 2 grid on a 0.18 km lattice, rotated 30 degrees", gridOnLattice(2, 30.0 * DEGREE)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(sameAsEverySlot(c.points, true)) << c.name;
}

TEST_F(SweepTriangulationTest, ClusteredPoints) {
    EXPECT_TRUE(sameAsEverySlot(test::clusteredPoints(2900, 7, 12.0, 0.05, 41), true));
    EXPECT_TRUE(sameAsEverySlot(test::clusteredPoints(2900, 40, 20.0, 0.3, 42), true));
    // Clusters on a background of sparse scatter.
    auto list = test::clusteredPoints(2000, 3, 5.0, 0.02, 43);
    const auto background = test::randomPoints(900, 44, 25.0);
    list.insert(list.end(), background.begin(), background.end());
    EXPECT_TRUE(sameAsEverySlot(list, true));
}

// Points that share their x: a point is then inserted at a sweep position
// already reached, and the circles given up there must stay given up.
TEST_F(SweepTriangulationTest, EqualXTies) {
    std::mt19937_64 rng(51);
    std::uniform_real_distribution<double> uniform(-3.0, 3.0);
    std::vector<ElevationPoint> columns;
    for (int k = 0; k < 2900; ++k)
        columns.push_back({-3.0 + 0.25 * (k % 29), uniform(rng), 0.5});
    EXPECT_TRUE(sameAsEverySlot(columns, true)) << "29 columns of random y";

    std::vector<ElevationPoint> pairs;
    for (const ElevationPoint& p : test::randomPoints(1450, 52, 4.0)) {
        pairs.push_back(p);
        pairs.push_back({p.x, p.y + 0.001, p.z});
    }
    EXPECT_TRUE(sameAsEverySlot(pairs, true)) << "pairs one above the other";

    std::vector<ElevationPoint> vertical;
    for (int k = 0; k < 300; ++k)
        vertical.push_back({1.5, uniform(rng), 0.0});
    EXPECT_TRUE(sameAsEverySlot(vertical, true)) << "all on one vertical line";
}

// Collinear and nearly collinear points: zero determinants and enormous
// circles.
TEST_F(SweepTriangulationTest, CollinearAndNearlyCollinearPoints) {
    std::mt19937_64 rng(61);
    std::uniform_real_distribution<double> along(-5.0, 5.0);
    std::uniform_real_distribution<double> jitter(-1e-9, 1e-9);
    std::vector<ElevationPoint> onLine, nearLine, horizontal;
    for (int k = 0; k < 500; ++k) {
        const double t = along(rng);
        onLine.push_back({t, 0.375 * t + 1.0, 0.0});
        nearLine.push_back({t, 0.37 * t + jitter(rng), 0.0});
        horizontal.push_back({t, -2.0, 0.0});
    }
    EXPECT_TRUE(sameAsEverySlot(onLine, true)) << "on one line";
    EXPECT_TRUE(sameAsEverySlot(nearLine, true)) << "within 1e-9 km of one line";
    EXPECT_TRUE(sameAsEverySlot(horizontal, true)) << "on one horizontal line";

    // A line of points with scatter on either side.
    auto mixed = nearLine;
    const auto scatter = test::randomPoints(400, 62, 6.0);
    mixed.insert(mixed.end(), scatter.begin(), scatter.end());
    EXPECT_TRUE(sameAsEverySlot(mixed, true)) << "a near line among scatter";
}

// Many points on one circle around a centre: cavities of hundreds of
// triangles and edges, beyond the hash table's smallest size.
TEST_F(SweepTriangulationTest, CocircularPoints) {
    std::vector<ElevationPoint> circle;
    for (int k = 0; k < 400; ++k) {
        const double angle = 2.0 * std::numbers::pi * k / 400;
        circle.push_back({std::cos(angle), std::sin(angle), 0.0});
    }
    circle.push_back({0.0, 0.0, 1.0});
    EXPECT_TRUE(sameAsEverySlot(circle, false)) << "in angle order, centre last";
    EXPECT_TRUE(sameAsEverySlot(circle, true)) << "in x order";
}

// Input not in x order: the sweep position is then the least x still to come,
// which gives up fewer circles but must never give up a wrong one.
TEST_F(SweepTriangulationTest, UnsortedInput) {
    const auto scatter = test::randomPoints(2900, 71, 15.0);
    EXPECT_TRUE(sameAsEverySlot(scatter, false)) << "as generated";

    PointSet sorted = toPointSet(scatter);
    sortByPosition(sorted, 2900);
    std::vector<ElevationPoint> descending;
    for (int k = 2900; k >= 1; --k)
        descending.push_back(sorted.point(k));
    EXPECT_TRUE(sameAsEverySlot(descending, false)) << "descending x";

    std::vector<ElevationPoint> nearlySorted;
    for (int k = 1; k <= 2900; ++k)
        nearlySorted.push_back(sorted.point(k));
    std::mt19937_64 rng(72);
    for (int swaps = 0; swaps < 40; ++swaps) {
        std::swap(nearlySorted[rng() % 2900], nearlySorted[rng() % 2900]);
    }
    EXPECT_TRUE(sameAsEverySlot(nearlySorted, false)) << "x order with 40 swaps";

    auto byY = scatter;
    std::sort(byY.begin(), byY.end(),
              [](const ElevationPoint& l, const ElevationPoint& r) { return l.y < r.y; });
    EXPECT_TRUE(sameAsEverySlot(byY, false)) << "y order";

    EXPECT_TRUE(sameAsEverySlot(test::stationGrid(2, 25.0 * DEGREE), false))
        << "type 2 grid in file order";
}

// Shuffled orders of the 12 x 12 grid: every insertion meets ties, and both
// searches must decide them alike.
TEST_F(SweepTriangulationTest, ShuffledGrids) {
    const auto grid = test::squareGrid(12, 0.1);
    for (unsigned seed = 1; seed <= 60; ++seed) {
        auto list = grid;
        std::mt19937 rng(seed);
        std::shuffle(list.begin(), list.end(), rng);
        EXPECT_TRUE(sameAsEverySlot(list, false)) << "seed " << seed;
        EXPECT_GT(everySlot.tieInsertions(), 0) << "seed " << seed;
    }
}

// Every point given twice: each second copy lies on a vertex, its hole is
// always broken and repaired. In x order the sweep has given up circles by
// then, and a repaired hole may take a slot the sweep no longer holds.
TEST_F(SweepTriangulationTest, DuplicatedPointsWithRepairs) {
    const auto once = test::randomPoints(250, 81, 5.0);
    auto twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_TRUE(sameAsEverySlot(twice, true)) << "random points, sorted";
    EXPECT_GT(everySlotOutcome.repaired, 200);
    EXPECT_TRUE(sameAsEverySlot(twice, false)) << "random points, unsorted";

    const auto grid = test::lattice(15, 15, 0.1, 0.1, 20.0 * DEGREE);
    auto gridTwice = grid;
    gridTwice.insert(gridTwice.end(), grid.begin(), grid.end());
    EXPECT_TRUE(sameAsEverySlot(gridTwice, true)) << "rotated lattice, sorted";
    EXPECT_GT(everySlotOutcome.repaired, 0);
}

// One triangulator switched between the searches and between point sets
// gives each time what a fresh one gives.
TEST_F(SweepTriangulationTest, SwitchingSearchesKeepsNoState) {
    const PointSet big = [] {
        PointSet points = toPointSet(test::randomPoints(2900, 91, 9.0));
        sortByPosition(points, 2900);
        return points;
    }();
    const PointSet small = toPointSet(test::randomPoints(7, 92, 1.0));
    Triangulator switched;
    NoComputationEvents quiet;
    for (const PointSet* points : {&big, &small, &big, &small}) {
        const int n = points == &big ? 2900 : 7;
        for (const CircleSearch search : {CircleSearch::Sweep, CircleSearch::EverySlot}) {
            switched.setSearch(search);
            Triangulation reused;
            switched.triangulate(*points, n, reused, quiet);
            Triangulator fresh(CircleSearch::EverySlot);
            Triangulation expected;
            fresh.triangulate(*points, n, expected, quiet);
            EXPECT_TRUE(identicalTables(expected, reused)) << n << " points";
        }
    }
}

}  // namespace
}  // namespace korvel
