#include "surface/ReplicateRemoval.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/RecordedEvents.hpp"

namespace korvel {
namespace {

const std::string SORTING = "sorting";
const std::string CHECKING = "checking";

// The event of replicates found: `removed` as a count, blanks around it allowed.
std::string removedEvent(const char* removed, int kept) {
    return "removed " + std::to_string(std::stoi(removed)) + " kept " + std::to_string(kept);
}

struct Xy {
    double x;
    double y;
};

struct ReplicateCase {
    const char* name;
    std::vector<Xy> points;       // z is set to the input position 1, 2, ...
    std::vector<int> keptLabels;  // input positions of the kept points, in their final order
    const char* removed;          // the I10 field of the summary, or nullptr for no summary
};

// Expected results follow from the removal rules by hand: sort by x, then y,
// then input order; clusters measured from their first point; the earlier
// point in sorted order survives.
TEST(SortAndRemoveReplicates, RemovesReplicatesByTheClusterRules) {
    const double t = REPLICATE_TOLERANCE;
    const ReplicateCase cases[] = {
        {"no points", {}, {}, nullptr},
        {"one point", {{1.0, 1.0}}, {1}, nullptr},
        {"identical pair", {{0.3, 0.4}, {0.3, 0.4}}, {1}, "         1"},
        {"identical pair among others",
         {{2.0, 0.0}, {0.3, 0.4}, {1.0, 0.0}, {0.3, 0.4}},
         {2, 3, 1},
         "         1"},
        {"three pairwise within 0.01: the first in sorted order stays",
         {{5.0, 5.0}, {5.004, 5.006}, {4.997, 5.003}, {9.0, 9.0}},
         {3, 4},
         "         2"},
        {"close in x but 0.02 apart in y", {{1.0, 1.0}, {1.005, 1.02}}, {1, 2}, nullptr},
        {"cluster measured from its first point",
         {{0.000, 0.000}, {0.008, 0.050}, {0.016, 0.050}},
         {1, 2, 3},
         nullptr},
        {"x difference of exactly the held tolerance is within",
         {{0.0, 0.0}, {t, 0.0}},
         {1},
         "         1"},
        {"y difference of exactly the held tolerance is within",
         {{0.0, 0.0}, {0.0, t}},
         {1},
         "         1"},
        {"one step past the held tolerance is outside",
         {{0.0, 0.0}, {std::nextafter(t, 1.0), 0.0}},
         {1, 2},
         nullptr},
        {"a nominal 0.01 apart is more than the held tolerance",
         {{1.0, 0.0}, {1.01, 0.0}, {3.0, 0.0}, {3.0, 0.01}},
         {1, 2, 3, 4},
         nullptr},
        {"two records at one place: the earlier survives",
         {{0, 0}, {2, 0}, {1, 0}, {-1, 0}, {3, 0}, {-2, 0}, {0, 0}},
         {6, 4, 1, 3, 2, 5},
         "         1"},
        {"exact duplicates in a column: the earliest of each survives",
         {{1, 0.5}, {1, 0.2}, {1, 0.5}, {1, 0.2}, {1, 0.5}},
         {2, 1},
         "         3"},
        {"-0.0 and 0.0 are one place: the earlier survives",
         {{-0.0, 0.3}, {0.0, 0.3}, {0.0, -0.0}, {-0.0, 0.0}},
         {3, 1},
         "         2"},
        {"a replicate is not compared again",
         {{0.0, 0.0}, {0.0, 0.008}, {0.0, 0.016}},
         {1, 3},
         "         1"},
    };
    for (const auto& c : cases) {
        PointSet points;
        const int n = static_cast<int>(c.points.size());
        for (int k = 1; k <= n; ++k) {
            points.setPoint(k, {c.points[k - 1].x, c.points[k - 1].y, static_cast<double>(k)});
        }
        test::RecordedEvents events;
        const int kept = sortAndRemoveReplicates(points, n, REPLICATE_TOLERANCE, events);

        ASSERT_EQ(kept, static_cast<int>(c.keptLabels.size())) << c.name;
        for (int k = 1; k <= kept; ++k) {
            const int label = c.keptLabels[k - 1];
            EXPECT_EQ(points.z[k], label) << c.name << ", position " << k;
            EXPECT_EQ(points.x[k], c.points[label - 1].x) << c.name << ", position " << k;
            EXPECT_EQ(points.y[k], c.points[label - 1].y) << c.name << ", position " << k;
        }
        std::vector<std::string> expected = {SORTING, CHECKING};
        if (c.removed != nullptr)
            expected.push_back(removedEvent(c.removed, kept));
        EXPECT_EQ(events.log, expected) << c.name;
    }
}

// The station's own point survives: where a point earlier in x order would
// remove it, that point is removed in its place and removes no other; the
// counters and the rest of the scan are unchanged. By hand from the rules.
TEST(SortAndRemoveReplicates, StationPointSurvives) {
    const double STATION_Z = 99.0;
    struct Case {
        const char* name;
        std::vector<Xy> points;     // z is set to the input position, the station's to 99
        int station;                // input position of the station's point
        std::vector<double> keptZ;  // z of the kept points, in their final order
    };
    const Case cases[] = {
        {"a point sorted before the station is removed in its place",
         {{-0.005, 0.003}, {0.0, 0.0}, {1.0, 1.0}},
         2,
         {STATION_Z, 3}},
        {"the station sorted first removes as before",
         {{0.0, 0.0}, {0.005, 0.003}, {1.0, 1.0}},
         1,
         {STATION_Z, 3}},
        // The old rule kept 1 and 3: point 1 removed the station and point 4.
        {"the point removed in the station's place removes no other",
         {{-0.006, -0.005}, {0.0, 0.0}, {0.002, 0.008}, {0.003, -0.012}},
         2,
         {STATION_Z, 4}},
        {"a point beyond the cluster measured from an earlier point stays",
         {{-0.008, 0.5}, {0.0, 0.0}, {0.004, 0.0}},
         2,
         {1, STATION_Z, 3}},
        {"a point exactly at the station, given first, with another elevation",
         {{0.0, 0.0}, {0.0, 0.0}},
         2,
         {STATION_Z}},
    };
    for (const auto& c : cases) {
        PointSet points;
        const int n = static_cast<int>(c.points.size());
        for (int k = 1; k <= n; ++k) {
            const double z = k == c.station ? STATION_Z : static_cast<double>(k);
            points.setPoint(k, {c.points[k - 1].x, c.points[k - 1].y, z});
        }
        NoComputationEvents events;
        const int kept = sortAndRemoveReplicates(points, n, REPLICATE_TOLERANCE, events,
                                                 ElevationPoint{0.0, 0.0, STATION_Z});
        ASSERT_EQ(kept, static_cast<int>(c.keptZ.size())) << c.name;
        for (int k = 1; k <= kept; ++k)
            EXPECT_EQ(points.z[k], c.keptZ[k - 1]) << c.name << ", position " << k;
    }
}

// Every point is a replicate of the first: all but the first go.
TEST(SortAndRemoveReplicates, AllPointsAtOnePlace) {
    PointSet points;
    const int n = 40;
    for (int k = 1; k <= n; ++k)
        points.setPoint(k, {0.5, -0.25, 0.1 * k});
    test::RecordedEvents events;
    EXPECT_EQ(sortAndRemoveReplicates(points, n, REPLICATE_TOLERANCE, events), 1);
    EXPECT_EQ(points.z[1], 0.1);
    EXPECT_EQ(events.log, (std::vector<std::string>{SORTING, CHECKING, "removed 39 kept 1"}));
}

// The found flag and the counters start cleared in every call: a station
// without replicates after one with replicates gets no summary.
TEST(SortAndRemoveReplicates, SecondCallStartsCleared) {
    PointSet first;
    first.setPoint(1, {0.0, 0.0, 1.0});
    first.setPoint(2, {0.0, 0.0, 2.0});
    NoComputationEvents events;
    EXPECT_EQ(sortAndRemoveReplicates(first, 2, REPLICATE_TOLERANCE, events), 1);

    PointSet second;
    second.setPoint(1, {1.0, 0.0, 1.0});
    second.setPoint(2, {0.0, 0.0, 2.0});
    test::RecordedEvents secondEvents;
    EXPECT_EQ(sortAndRemoveReplicates(second, 2, REPLICATE_TOLERANCE, secondEvents), 2);
    EXPECT_EQ(secondEvents.log, (std::vector<std::string>{SORTING, CHECKING}));
    // Without replicates the points stay exactly as sorted, z unmarked.
    EXPECT_EQ(second.z[1], 2.0);
    EXPECT_EQ(second.z[2], 1.0);
}

TEST(SortAndRemoveReplicates, HeldValues) {
    // The single-precision values of 0.01, 1.0e20 and 1.0e19, widened.
    EXPECT_EQ(REPLICATE_TOLERANCE, static_cast<double>(0.01f));
    EXPECT_EQ(REMOVED_MARK, static_cast<double>(1.0e20f));
    EXPECT_EQ(MARKED_THRESHOLD, static_cast<double>(1.0e19f));
}

}  // namespace
}  // namespace korvel
