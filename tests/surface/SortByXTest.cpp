#include "surface/SortByX.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace korvel {
namespace {

// Fills positions 1..n with the given x values, y = 0 and z = the input
// position, so that z tells where each point came from.
PointSet labelledPoints(const std::vector<double>& xs) {
    PointSet points;
    for (std::size_t k = 0; k < xs.size(); ++k) {
        points.setPoint(static_cast<int>(k) + 1, {xs[k], 0.0, static_cast<double>(k + 1)});
    }
    return points;
}

std::vector<int> labelsAfterSort(const std::vector<double>& xs) {
    PointSet points = labelledPoints(xs);
    const int n = static_cast<int>(xs.size());
    sortByX(points, n);
    std::vector<int> labels;
    for (int k = 1; k <= n; ++k)
        labels.push_back(static_cast<int>(points.z[k]));
    return labels;
}

struct TieCase {
    const char* name;
    std::vector<double> xs;
    std::vector<int> expectedLabels;
};

// The tie order is part of the result (it decides which replicate survives
// and how vertices are numbered). Expected orders were traced by hand for the
// all-equal cases of six and eight points and derived for the others with an
// independent transcription of the quicksort in Python.
TEST(SortByX, TieOrderFollowsThePartitionRules) {
    const TieCase cases[] = {
        {"two equal", {1.0, 1.0}, {1, 2}},
        {"five equal: pivot is the first point, nothing moves", {1, 1, 1, 1, 1}, {1, 2, 3, 4, 5}},
        {"six equal: median-of-three picks the middle", {1, 1, 1, 1, 1, 1}, {3, 2, 1, 4, 5, 6}},
        {"eight equal", {1, 1, 1, 1, 1, 1, 1, 1}, {4, 5, 2, 1, 3, 6, 7, 8}},
        {"twelve equal", std::vector<double>(12, 2.5), {6, 7, 2, 8, 4, 9, 1, 5, 3, 10, 11, 12}},
        {"mixed ties", {3, 1, 2, 1, 3, 2, 1, 3, 2, 2}, {4, 2, 7, 3, 10, 6, 9, 8, 1, 5}},
        {"later of two equal x ends first", {0, 2, 1, -1, 3, -2, 0}, {6, 4, 7, 1, 3, 2, 5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(labelsAfterSort(c.xs), c.expectedLabels) << c.name;
    }
}

TEST(SortByX, SortsSortedReversedAndShuffledInput) {
    const int n = MAX_POINTS;
    std::vector<double> ascending(n), descending(n);
    for (int k = 0; k < n; ++k) {
        ascending[k] = 0.01 * k - 10.0;
        descending[k] = 10.0 - 0.01 * k;
    }
    std::vector<double> shuffled = ascending;
    std::mt19937 rng(29);
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    std::vector<double> fewValues(n);
    for (int k = 0; k < n; ++k)
        fewValues[k] = static_cast<double>((k * 7) % 5);

    for (const auto* xs : {&ascending, &descending, &shuffled, &fewValues}) {
        PointSet points = labelledPoints(*xs);
        sortByX(points, n);
        std::vector<bool> seen(n + 1, false);
        for (int k = 1; k <= n; ++k) {
            if (k > 1) {
                ASSERT_LE(points.x[k - 1], points.x[k]) << "position " << k;
            }
            // x, y and z travel together.
            const int label = static_cast<int>(points.z[k]);
            ASSERT_EQ(points.x[k], (*xs)[label - 1]);
            ASSERT_FALSE(seen[label]);
            seen[label] = true;
        }
    }
}

TEST(SortByX, ShortRangesAreLeftAlone) {
    PointSet points = labelledPoints({5.0, 3.0});
    sortByX(points, 0);
    EXPECT_EQ(points.z[1], 1.0);
    sortByX(points, 1);
    EXPECT_EQ(points.z[1], 1.0);
    EXPECT_EQ(points.z[2], 2.0);
    EXPECT_EQ(points.x[0], 0.0);  // element 0 is never touched
    sortByX(points, 2);
    EXPECT_EQ(points.z[1], 2.0);
}

}  // namespace
}  // namespace korvel
