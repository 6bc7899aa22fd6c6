// The cell index on its own: the records near a centre, in ascending record
// order, each once, none within reach left out, against a look at every record.
#include "run/RecordCellIndex.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace korvel {
namespace {

// Element i of both vectors is record i + 1: the index numbers records from 1, the vectors count
// from 0.
struct Positions {
    std::vector<double> x;
    std::vector<double> y;
};

// Clustered positions with a few strays far away and a few that are not finite.
Positions randomPositions(std::mt19937_64& random, std::size_t n) {
    std::normal_distribution<double> near(0.0, 20.0);
    std::uniform_real_distribution<double> anywhere(-1e6, 1e6);
    // About one record in 200 gets an infinite x and another one in 200 is a stray; the others are
    // clustered. A small n such as 50 may well hold neither.
    std::uniform_int_distribution<int> kind(0, 199);
    Positions p;
    for (std::size_t r = 0; r < n; ++r) {
        const int k = kind(random);
        if (k == 0) {
            p.x.push_back(std::numeric_limits<double>::infinity());
            p.y.push_back(0.0);
        } else if (k == 1) {
            p.x.push_back(anywhere(random));
            p.y.push_back(anywhere(random));
        } else {
            p.x.push_back(near(random));
            p.y.push_back(0.25 * near(random));  // a long, thin survey
        }
    }
    return p;
}

// The edge counts as within reach. A NaN centre makes the comparison false, so it brings no record
// near.
bool withinReach(const Positions& p, std::size_t i, const PlanePosition& c, double reach) {
    const double dx = p.x[i] - c.x;
    const double dy = p.y[i] - c.y;
    return dx * dx + dy * dy <= reach * reach;
}

TEST(RecordCellIndex, VisitsEveryRecordWithinReachInAscendingOrderOnce) {
    std::mt19937_64 random(18);
    std::uniform_real_distribution<double> centre(-60.0, 60.0);
    std::uniform_real_distribution<double> radius(0.0, 30.0);
    for (const std::size_t n : {0u, 1u, 50u, 5000u, 40000u}) {
        const Positions p = randomPositions(random, n);
        const RecordCellIndex index = RecordCellIndex::build(p.x, p.y);
        for (int trial = 0; trial < 40; ++trial) {
            std::vector<PlanePosition> centres{{centre(random), centre(random)}};
            // Every fourth trial has a second centre whose reach can overlap the first, which is
            // where a record could be visited twice; every eighth adds a NaN centre, which must
            // not disturb the others.
            if (trial % 4 == 0)
                centres.push_back({centre(random), centre(random)});
            if (trial % 8 == 0)
                centres.push_back({std::numeric_limits<double>::quiet_NaN(), 0.0});
            // 1e7 takes in every finite record, as a stray lies at most about 1.41e6 from the
            // origin. Trials 0, 10, 20 and 30 get it.
            const double reach = trial % 10 == 0 ? 1e7 : radius(random);
            SCOPED_TRACE(testing::Message() << n << " records, trial " << trial);
            std::vector<std::uint32_t> visited;
            bool placedAsGiven = true;
            index.forEachNear(centres, reach, [&](std::uint32_t r, const PlanePosition& at) {
                // Exact equality is meant: the position handed to the visit has to be the very one
                // given to build, with no rounding on the way.
                placedAsGiven = placedAsGiven && at.x == p.x[r - 1] && at.y == p.y[r - 1];
                visited.push_back(r);
                return true;
            });
            EXPECT_TRUE(placedAsGiven);
            // Strictly less covers both the order and the once. The walk below also needs visited
            // sorted, hence ASSERT.
            for (std::size_t k = 1; k < visited.size(); ++k)
                ASSERT_LT(visited[k - 1], visited[k]);
            // Records and visits are walked side by side in one pass, next never going back. With
            // visits 2 and 5, record 3 moves next on to 5 and counts as not visited.
            std::size_t next = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint32_t r = static_cast<std::uint32_t>(i + 1);
                while (next < visited.size() && visited[next] < r)
                    ++next;
                const bool wasVisited = next < visited.size() && visited[next] == r;
                if (!std::isfinite(p.x[i]) || !std::isfinite(p.y[i])) {
                    EXPECT_FALSE(wasVisited) << "record " << r << " at no finite position";
                    continue;
                }
                bool near = false;
                for (const PlanePosition& c : centres)
                    near = near || withinReach(p, i, c, reach);
                // Tested one way: a record visited beyond reach is accepted here, so a caller that
                // needs the exact circle has to measure the distance itself.
                if (near) {
                    EXPECT_TRUE(wasVisited) << "record " << r << " within reach";
                }
            }
        }
    }
}

// Sorted in pieces on several threads, the index visits the same records
// in the same order as when sorted on one.
TEST(RecordCellIndex, TheSameOnAnyNumberOfThreads) {
    std::mt19937_64 random(3);
    const Positions p = randomPositions(random, 300000);
    auto visits = [&](const RecordCellIndex& index, const PlanePosition& c, double reach) {
        std::vector<std::uint32_t> visited;
        index.forEachNear(std::vector<PlanePosition>{c}, reach,
                          [&](std::uint32_t r, const PlanePosition&) {
                              visited.push_back(r);
                              return true;
                          });
        return visited;
    };
    const RecordCellIndex one = RecordCellIndex::build(p.x, p.y, 1);
    std::uniform_real_distribution<double> centre(-60.0, 60.0);
    for (const int threads : {2, 3, 16}) {
        const RecordCellIndex many = RecordCellIndex::build(p.x, p.y, threads);
        for (int trial = 0; trial < 10; ++trial) {
            const PlanePosition c{centre(random), centre(random)};
            const double reach = 2.0 * trial;
            // The whole visit lists are compared, with whatever records beyond reach they hold, so
            // this asks for more than the test above: the same candidates in the same order.
            ASSERT_EQ(visits(many, c, reach), visits(one, c, reach))
                << threads << " threads, trial " << trial;
        }
    }
}

TEST(RecordCellIndex, StopsWhenTheVisitSaysSo) {
    std::mt19937_64 random(5);
    const Positions p = randomPositions(random, 3000);
    const RecordCellIndex index = RecordCellIndex::build(p.x, p.y);
    const std::vector<PlanePosition> centre{{0.0, 0.0}};
    std::vector<std::uint32_t> all;
    index.forEachNear(centre, 15.0, [&](std::uint32_t r, const PlanePosition&) {
        all.push_back(r);
        return true;
    });
    // More than 10, so that begin() + 10 below is valid and the stop has something left to cut
    // off.
    ASSERT_GT(all.size(), 10u);
    std::vector<std::uint32_t> first;
    index.forEachNear(centre, 15.0, [&](std::uint32_t r, const PlanePosition&) {
        first.push_back(r);
        // The tenth record is stored before the visit returns false, so first ends with 10; one
        // more visit after that would add an eleventh and fail the comparison.
        return first.size() < 10;
    });
    EXPECT_EQ(first, std::vector<std::uint32_t>(all.begin(), all.begin() + 10));
}

}  // namespace
}  // namespace korvel
