#include "surface/SweepFront.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "surface/CircleThrough.hpp"

namespace korvel {
namespace {

// Points of the box to try a circle at: the corners, points along the sides,
// the nearest point to the centre and its neighbours one unit in the last
// place away, and random points inside.
std::vector<std::pair<double, double>> samplesOf(const PointsAhead& box, const Circumcircle& c,
                                                 std::mt19937_64& rng) {
    std::vector<std::pair<double, double>> samples;
    const double nearX = std::clamp(c.centreX, box.xmin, box.xmax);
    const double nearY = std::clamp(c.centreY, box.ymin, box.ymax);
    const double inf = std::numeric_limits<double>::infinity();
    for (const double x : {nearX, std::nextafter(nearX, inf), std::nextafter(nearX, -inf)}) {
        for (const double y : {nearY, std::nextafter(nearY, inf), std::nextafter(nearY, -inf)}) {
            if (x >= box.xmin && x <= box.xmax && y >= box.ymin && y <= box.ymax)
                samples.emplace_back(x, y);
        }
    }
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int k = 0; k <= 20; ++k) {
        const double fx = box.xmin + (box.xmax - box.xmin) * k / 20.0;
        const double fy = box.ymin + (box.ymax - box.ymin) * k / 20.0;
        samples.emplace_back(fx, box.ymin);
        samples.emplace_back(fx, box.ymax);
        samples.emplace_back(box.xmin, fy);
        samples.emplace_back(box.xmax, fy);
        samples.emplace_back(fx, nearY);
        samples.emplace_back(nearX, fy);
    }
    for (int k = 0; k < 200; ++k) {
        samples.emplace_back(box.xmin + (box.xmax - box.xmin) * u(rng),
                             box.ymin + (box.ymax - box.ymin) * u(rng));
    }
    return samples;
}

// Random circles around and inside random boxes, with bands of none to a
// tenth of the squared radius: the slots found (by find and by scan) are
// exactly those whose circles contain the point within their bands by
// testCircle, the close flag is testCircle's, find gives nothing up, every circle kept or found is
// still held, every instruction set's scan gives up the circles that the scalar one gives up, and no
// circle given up contains any point of the box that was tried.
// Each instruction set (one the processor lacks stands for the widest it has).
class SweepFrontFindTest : public ::testing::TestWithParam<SurfaceLanes> {};
INSTANTIATE_TEST_SUITE_P(EveryLaneSet, SweepFrontFindTest,
                         ::testing::Values(SurfaceLanes::SCALAR, SurfaceLanes::SSE2,
                                           SurfaceLanes::AVX2));

TEST_P(SweepFrontFindTest, FindsTheCirclesAndGivesUpOnlyUnreachableOnes) {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    SweepFront front(GetParam());
    SweepFront scalar(SurfaceLanes::SCALAR);  // to give up alike
    std::vector<Circumcircle> circles(301);
    std::vector<double> bands(301);
    int closeRounds = 0;
    int givenUpTotal = 0;
    for (int round = 0; round < 200; ++round) {
        front.clear();
        scalar.clear();
        const PointsAhead box{u(rng), 1.0 + 3.0 * u(rng), -u(rng), 2.0 * u(rng)};
        const int count = 1 + static_cast<int>(rng() % 300);
        for (int slot = 1; slot <= count; ++slot) {
            const double radius = round % 2 == 0 ? 0.05 + 0.5 * u(rng) : 5.0 * u(rng);
            circles[slot] = {-3.0 + 9.0 * u(rng), -3.0 + 7.0 * u(rng), radius * radius};
            bands[slot] = slot % 3 == 0 ? 0.0 : 0.1 * u(rng) * radius * radius;
            front.add(slot, circles[slot], bands[slot]);
            scalar.add(slot, circles[slot], bands[slot]);
        }
        const double x = box.xmin + (box.xmax - box.xmin) * u(rng);
        const double y = box.ymin + (box.ymax - box.ymin) * u(rng);

        // find first: it must decide as scan does and give nothing up.
        std::vector<std::int32_t> found;
        bool foundClose = false;
        EXPECT_EQ(front.find(x, y, found, foundClose), count);
        EXPECT_EQ(front.size(), count);
        std::sort(found.begin(), found.end());

        std::vector<std::int32_t> inside;
        bool close = false;
        EXPECT_EQ(front.scan(box, x, y, inside, close), count);
        std::vector<std::int32_t> scalarInside;
        bool scalarClose = false;
        scalar.scan(box, x, y, scalarInside, scalarClose);
        std::sort(inside.begin(), inside.end());
        ASSERT_EQ(found, inside) << "round " << round;
        ASSERT_EQ(foundClose, close) << "round " << round;
        std::vector<std::int32_t> expected;
        bool expectedClose = false;
        for (int slot = 1; slot <= count; ++slot) {
            const CircleTest test = testCircle(circles[slot], bands[slot], x, y);
            if (test.inside)
                expected.push_back(slot);
            expectedClose = expectedClose || test.close;
        }
        ASSERT_EQ(inside, expected) << "round " << round;
        ASSERT_EQ(close, expectedClose) << "round " << round;
        closeRounds += close ? 1 : 0;

        int held = 0;
        for (int slot = 1; slot <= count; ++slot) {
            ASSERT_EQ(front.holds(slot), scalar.holds(slot)) << "round " << round;
            if (front.holds(slot)) {
                ++held;
                continue;
            }
            ++givenUpTotal;
            EXPECT_FALSE(std::binary_search(inside.begin(), inside.end(), slot));
            for (const auto& [px, py] : samplesOf(box, circles[slot], rng)) {
                ASSERT_FALSE(circleContains(circles[slot], bands[slot], px, py))
                    << "round " << round << ", slot " << slot << " given up but contains (" << px
                    << ", " << py << ")";
            }
        }
        EXPECT_EQ(held, front.size());
    }
    EXPECT_GT(givenUpTotal, 1000);
    EXPECT_GT(closeRounds, 5);
}

// A circle that passes exactly through the nearest point of the box (r = 0
// there) can still be met by a point on that side, and is kept; one a unit
// in the last place smaller is given up.
TEST(SweepFrontTest, CircleTouchingTheBoxIsKept) {
    const PointsAhead box{2.0, 5.0, -1.0, 1.0};
    SweepFront front;
    front.add(1, {1.0, 0.0, 1.0}, 0.0);                       // reaches x = 2 exactly
    front.add(2, {1.0, 0.0, std::nextafter(1.0, 0.0)}, 0.0);  // falls just short
    front.add(3, {3.5, 3.0, 4.0}, 0.0);                       // reaches y = 1 exactly
    front.add(4, {6.0, -2.0, 2.0 - 1e-12}, 0.0);              // just misses the corner (5, -1)
    // Falls 1e-12 short of x = 2, but its band of 2e-12 reaches it.
    front.add(6, {1.0, 0.0, 1.0 - 1e-12}, 2e-12);
    std::vector<std::int32_t> inside;
    bool close = true;
    front.scan(box, 4.0, 0.0, inside, close);
    EXPECT_FALSE(close);
    EXPECT_TRUE(inside.empty());
    EXPECT_TRUE(front.holds(1));
    EXPECT_FALSE(front.holds(2));
    EXPECT_TRUE(front.holds(3));
    EXPECT_FALSE(front.holds(4));
    EXPECT_TRUE(front.holds(6));
    EXPECT_EQ(front.size(), 3);

    // The point that meets the kept circle exactly is inside it; the other
    // lies within its band.
    front.scan(box, 2.0, 0.0, inside, close);
    std::sort(inside.begin(), inside.end());
    EXPECT_EQ(inside, (std::vector<std::int32_t>{1, 6}));
    EXPECT_TRUE(close);
}

// set() gives a held slot a new circle in place and adds a slot not held.
TEST(SweepFrontTest, SetReplacesOrAdds) {
    const PointsAhead box{0.0, 10.0, 0.0, 10.0};
    SweepFront front;
    front.add(5, {1.0, 1.0, 0.25}, 0.0);
    front.set(5, {8.0, 8.0, 0.25}, 0.0);
    front.set(9, {1.0, 1.0, 0.25}, 0.0);
    EXPECT_EQ(front.size(), 2);
    std::vector<std::int32_t> inside;
    bool close = false;
    front.scan(box, 8.0, 8.2, inside, close);
    EXPECT_EQ(inside, std::vector<std::int32_t>{5});
}

}  // namespace
}  // namespace korvel
