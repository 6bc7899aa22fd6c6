#include "surface/SortByPosition.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace korvel {
namespace {

struct Xy {
    double x;
    double y;
};

// Fills positions 1..n with the given positions and z = the input position,
// so that z tells where each point came from.
PointSet labelledPoints(const std::vector<Xy>& xys) {
    PointSet points;
    for (std::size_t k = 0; k < xys.size(); ++k) {
        points.setPoint(static_cast<int>(k) + 1,
                        {xys[k].x, xys[k].y, static_cast<double>(k + 1)});
    }
    return points;
}

// The input positions of the points after the sort, in their sorted order.
std::vector<int> labelsAfterSort(const std::vector<Xy>& xys) {
    PointSet points = labelledPoints(xys);
    const int n = static_cast<int>(xys.size());
    sortByPosition(points, n);
    std::vector<int> labels;
    for (int k = 1; k <= n; ++k)
        labels.push_back(static_cast<int>(points.z[k]));
    return labels;
}

std::vector<Xy> onXAxis(const std::vector<double>& xs) {
    std::vector<Xy> xys;
    for (double x : xs)
        xys.push_back({x, 0.0});
    return xys;
}

struct TieCase {
    const char* name;
    std::vector<Xy> points;
    std::vector<int> expectedLabels;
};

// Equal x is ordered by y, and the same position keeps the input order. By
// hand from that rule.
TEST(SortByPosition, TiesInXGoByYThenByInputOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TieCase cases[] = {
        {"two equal", onXAxis({1.0, 1.0}), {1, 2}},
        {"six equal", onXAxis({1, 1, 1, 1, 1, 1}), {1, 2, 3, 4, 5, 6}},
        {"twelve equal", onXAxis(std::vector<double>(12, 2.5)),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"mixed ties in x", onXAxis({3, 1, 2, 1, 3, 2, 1, 3, 2, 2}), {2, 4, 7, 3, 6, 9, 10, 1, 5, 8}},
        {"the earlier of two at one place first", onXAxis({0, 2, 1, -1, 3, -2, 0}),
         {6, 4, 1, 7, 3, 2, 5}},
        {"a column given from the north", {{1, 3}, {1, 2}, {1, 1}, {1, 0}, {1, -1}, {1, -2}},
         {6, 5, 4, 3, 2, 1}},
        {"two columns interleaved",
         {{2, 0.5}, {1, 0.5}, {2, -0.5}, {1, -0.5}, {2, 0.0}, {1, 0.0}, {1, 0.5}},
         {4, 6, 2, 7, 3, 5, 1}},
        {"y decides only within equal x", {{1, -5}, {0, 5}, {1, -6}, {0, 4}}, {4, 2, 3, 1}},
        {"-0.0 and 0.0 in x are one position", {{0.0, 1.0}, {-0.0, 1.0}, {-0.0, 0.5}},
         {3, 1, 2}},
        {"-0.0 and 0.0 in y are one position", {{1.0, -0.0}, {1.0, 0.0}, {1.0, -0.0}},
         {1, 2, 3}},
        {"a NaN x last, in input order", {{nan, 0}, {1, 0}, {nan, -1}, {0, 0}}, {4, 2, 1, 3}},
        {"a NaN y last, in input order", {{1, nan}, {1, 0}, {0, nan}, {1, -1}, {nan, nan}},
         {4, 2, 1, 3, 5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(labelsAfterSort(c.points), c.expectedLabels) << c.name;
    }
}

// The reference order: a stable sort by (x, y), whose stability gives the
// input order among points at the same position.
std::vector<int> referenceLabels(const std::vector<Xy>& xys) {
    std::vector<int> labels(xys.size());
    for (std::size_t k = 0; k < xys.size(); ++k)
        labels[k] = static_cast<int>(k) + 1;
    std::stable_sort(labels.begin(), labels.end(), [&](int a, int b) {
        const Xy& p = xys[a - 1];
        const Xy& q = xys[b - 1];
        return p.x < q.x || (p.x == q.x && p.y < q.y);
    });
    return labels;
}

// A DEM lattice of columns x rows at the spacing, in a random order, with
// every tenth point given twice (an exact duplicate somewhere later).
std::vector<Xy> shuffledLattice(int columns, int rows, double spacing, std::mt19937& rng) {
    std::vector<Xy> xys;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            xys.push_back({-1.3 + spacing * c, 2.1 - spacing * r});
    }
    for (int k = 0; k < static_cast<int>(xys.size()); k += 10)
        xys.push_back(xys[static_cast<std::size_t>(k)]);
    std::shuffle(xys.begin(), xys.end(), rng);
    return xys;
}

// x and y drawn from a handful of values (0.0 and -0.0 among them): almost
// every position is given many times.
std::vector<Xy> duplicateLaden(int n, std::mt19937& rng) {
    const double values[] = {-0.0, 0.0, 0.25, -0.25, 1.0, 7.5};
    std::uniform_int_distribution<int> pick(0, 5);
    std::vector<Xy> xys;
    for (int k = 0; k < n; ++k)
        xys.push_back({values[pick(rng)], values[pick(rng)]});
    return xys;
}

// Random positions over 30 km, a third of them sharing x with another point.
std::vector<Xy> randomScatter(int n, std::mt19937& rng) {
    std::uniform_real_distribution<double> coordinate(-15.0, 15.0);
    std::vector<Xy> xys;
    for (int k = 0; k < n; ++k) {
        const double y = coordinate(rng);
        const double x = k % 3 == 2 ? xys[static_cast<std::size_t>(k / 2)].x : coordinate(rng);
        xys.push_back({x, y});
    }
    return xys;
}

TEST(SortByPosition, MatchesAStableSortByXThenY) {
    std::mt19937 rng(26);
    struct Case {
        const char* name;
        std::vector<Xy> points;
    };
    const Case cases[] = {
        {"random, 2900", randomScatter(MAX_POINTS, rng)},
        {"random, 7", randomScatter(7, rng)},
        {"random, 200", randomScatter(200, rng)},
        {"lattice 50 x 52 with duplicates", shuffledLattice(50, 52, 0.1, rng)},
        {"lattice 13 x 9 at 0.09 km with duplicates", shuffledLattice(13, 9, 0.09, rng)},
        {"duplicate-laden, 2900", duplicateLaden(MAX_POINTS, rng)},
        {"duplicate-laden, 40", duplicateLaden(40, rng)},
    };
    for (const auto& c : cases) {
        const int n = static_cast<int>(c.points.size());
        ASSERT_LE(n, MAX_POINTS) << c.name;
        PointSet points = labelledPoints(c.points);
        sortByPosition(points, n);
        const std::vector<int> expected = referenceLabels(c.points);
        for (int k = 1; k <= n; ++k) {
            const int label = expected[k - 1];
            ASSERT_EQ(points.z[k], label) << c.name << ", position " << k;
            // x and y travel with their z, the sign of a zero included.
            const Xy& p = c.points[static_cast<std::size_t>(label - 1)];
            ASSERT_EQ(std::signbit(points.x[k]), std::signbit(p.x)) << c.name << ", position " << k;
            ASSERT_EQ(points.x[k], p.x) << c.name << ", position " << k;
            ASSERT_EQ(std::signbit(points.y[k]), std::signbit(p.y)) << c.name << ", position " << k;
            ASSERT_EQ(points.y[k], p.y) << c.name << ", position " << k;
        }
    }
}

// The order depends on the set of positions alone: the same distinct points
// in any input order come out the same.
TEST(SortByPosition, AnyInputOrderOfDistinctPointsGivesOneOrder) {
    std::mt19937 rng(11);
    std::vector<Xy> lattice;
    for (int c = 0; c < 40; ++c) {
        for (int r = 0; r < 45; ++r)
            lattice.push_back({0.15 * c - 3.0, 0.15 * r - 3.3});
    }
    auto sortedPositions = [](const std::vector<Xy>& xys) {
        PointSet points = labelledPoints(xys);
        sortByPosition(points, static_cast<int>(xys.size()));
        std::vector<std::pair<double, double>> positions;
        for (int k = 1; k <= static_cast<int>(xys.size()); ++k)
            positions.emplace_back(points.x[k], points.y[k]);
        return positions;
    };
    const auto first = sortedPositions(lattice);
    for (int shuffle = 0; shuffle < 4; ++shuffle) {
        std::shuffle(lattice.begin(), lattice.end(), rng);
        EXPECT_EQ(sortedPositions(lattice), first) << "shuffle " << shuffle;
    }
}

TEST(SortByPosition, SortsSortedReversedAndShuffledInput) {
    const int n = MAX_POINTS;
    std::vector<Xy> ascending(n), descending(n);
    for (int k = 0; k < n; ++k) {
        ascending[k] = {0.01 * k - 10.0, 0.0};
        descending[k] = {10.0 - 0.01 * k, 0.0};
    }
    std::vector<Xy> shuffled = ascending;
    std::mt19937 rng(29);
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    std::vector<Xy> fewValues(n);
    for (int k = 0; k < n; ++k)
        fewValues[k] = {static_cast<double>((k * 7) % 5), static_cast<double>((k * 3) % 4)};

    for (const auto* xys : {&ascending, &descending, &shuffled, &fewValues}) {
        PointSet points = labelledPoints(*xys);
        sortByPosition(points, n);
        std::vector<bool> seen(n + 1, false);
        for (int k = 1; k <= n; ++k) {
            if (k > 1) {
                ASSERT_LE(points.x[k - 1], points.x[k]) << "position " << k;
                if (points.x[k - 1] == points.x[k]) {
                    ASSERT_LE(points.y[k - 1], points.y[k]) << "position " << k;
                }
            }
            // x, y and z travel together.
            const int label = static_cast<int>(points.z[k]);
            ASSERT_EQ(points.x[k], (*xys)[label - 1].x);
            ASSERT_EQ(points.y[k], (*xys)[label - 1].y);
            ASSERT_FALSE(seen[label]);
            seen[label] = true;
        }
    }
}

TEST(SortByPosition, ShortRangesAreLeftAlone) {
    PointSet points = labelledPoints({{5.0, 0.0}, {3.0, 0.0}});
    sortByPosition(points, 0);
    EXPECT_EQ(points.z[1], 1.0);
    sortByPosition(points, 1);
    EXPECT_EQ(points.z[1], 1.0);
    EXPECT_EQ(points.z[2], 2.0);
    EXPECT_EQ(points.x[0], 0.0);  // element 0 is never touched
    sortByPosition(points, 2);
    EXPECT_EQ(points.z[1], 2.0);
    EXPECT_EQ(points.x[0], 0.0);
}

}  // namespace
}  // namespace korvel
