#include "LambertConformalConic.hpp"

#include <gtest/gtest.h>

namespace korvel {
namespace {

struct LambertCase {
    double latitude;   // degrees north
    double longitude;  // degrees west
    double x;          // metres east
    double y;          // metres north of the apex
};

// Expected values: the same cone set-up and per-point formulas evaluated
// independently in python3 (double precision); they round to the reference
// values printed to the millimetre. Tolerance 0.01 mm.
TEST(GeographicToLambert, ReproducesReferencePointsOfTheProgramsCone) {
    constexpr double TOLERANCE_M = 1.0e-5;
    const LambertCase cases[] = {
        {49.0, 92.0, 0.0, -4654322.146378},             // first standard parallel, on the meridian
        {77.0, 92.0, 0.0, -1597948.153629},             // second standard parallel
        {49.0, 95.0, -219441.048926, -4649146.187023},  // west of the meridian: x < 0
        {45.0, 75.0, 1347628.959232, -4921565.690154},
        {60.0, 100.0, -432779.817090, -3422766.409318},
        {90.0, 92.0, 0.0, 0.0},   // the pole is the apex
        {90.0, 120.0, 0.0, 0.0},  // whatever the longitude
    };
    LambertConformalConic lambert;
    for (const LambertCase& c : cases) {
        const PlanePosition p =
            lambert.geographicToLambert(c.latitude, c.longitude, LAMBERT_CENTRAL_MERIDIAN,
                                        LAMBERT_PARALLEL_1, LAMBERT_PARALLEL_2);
        EXPECT_NEAR(p.x, c.x, TOLERANCE_M) << c.latitude << " " << c.longitude;
        EXPECT_NEAR(p.y, c.y, TOLERANCE_M) << c.latitude << " " << c.longitude;
    }
    EXPECT_EQ(lambert.setUpCount(), 1);
}

// Cone constants for 49 N / 77 N: n = 0.900790588546, aF = 11239042.507 m
// (reference values; python3 gives 0.90079058854646 and 11239042.50697 m).
TEST(GeographicToLambert, BuildsTheConeOnFirstUse) {
    LambertConformalConic lambert;
    EXPECT_EQ(lambert.setUpCount(), 0);
    EXPECT_EQ(lambert.cone().parallel1, 1.0e20);
    EXPECT_EQ(lambert.cone().parallel2, 1.0e20);

    lambert.geographicToLambert(49.0, 92.0, LAMBERT_CENTRAL_MERIDIAN, LAMBERT_PARALLEL_1,
                                LAMBERT_PARALLEL_2);
    EXPECT_EQ(lambert.setUpCount(), 1);
    EXPECT_EQ(lambert.cone().parallel1, 49.0);
    EXPECT_EQ(lambert.cone().parallel2, 77.0);
    EXPECT_NEAR(lambert.cone().n, 0.900790588546, 1.0e-12);
    EXPECT_NEAR(lambert.cone().aF, 11239042.507, 1.0e-3);
}

// Relative to the cone's apex; Snyder's published example measures y from the
// origin latitude, so y(point) - y(origin) is compared with it.
PlanePosition snyderExample(LambertConformalConic& lambert) {
    const PlanePosition point = lambert.geographicToLambert(35.0, 75.0, 96.0, 33.0, 45.0);
    const PlanePosition origin = lambert.geographicToLambert(23.0, 96.0, 96.0, 33.0, 45.0);
    return {point.x, point.y - origin.y};
}

TEST(GeographicToLambert, SetUpRunsOnceForRepeatedParallelsAndAgainForANewPair) {
    LambertConformalConic lambert;
    const PlanePosition first = lambert.geographicToLambert(60.0, 100.0, LAMBERT_CENTRAL_MERIDIAN,
                                                            LAMBERT_PARALLEL_1, LAMBERT_PARALLEL_2);
    for (int i = 0; i < 5; ++i) {
        lambert.geographicToLambert(45.0 + i, 75.0, LAMBERT_CENTRAL_MERIDIAN, LAMBERT_PARALLEL_1,
                                    LAMBERT_PARALLEL_2);
    }
    // The central meridian is not part of the cone.
    lambert.geographicToLambert(45.0, 75.0, 80.0, LAMBERT_PARALLEL_1, LAMBERT_PARALLEL_2);
    EXPECT_EQ(lambert.setUpCount(), 1);

    // A new pair rebuilds n and aF before projecting. Published value: Snyder, Map
    // Projections - A Working Manual (USGS PP 1395), p. 296: Clarke 1866, parallels
    // 33 N and 45 N, origin 23 N 96 W, point 35 N 75 W: x = 1894410.9 m,
    // y = 1564649.5 m, n = 0.6304965. Printed to 0.1 m: tolerance 0.06 m.
    const PlanePosition snyder = snyderExample(lambert);
    EXPECT_EQ(lambert.setUpCount(), 2);
    EXPECT_NEAR(lambert.cone().n, 0.6304965, 1.0e-7);
    EXPECT_NEAR(snyder.x, 1894410.9, 0.06);
    EXPECT_NEAR(snyder.y, 1564649.5, 0.06);

    // Back to the program's pair: rebuilt once more, same result as before.
    const PlanePosition again = lambert.geographicToLambert(60.0, 100.0, LAMBERT_CENTRAL_MERIDIAN,
                                                            LAMBERT_PARALLEL_1, LAMBERT_PARALLEL_2);
    EXPECT_EQ(lambert.setUpCount(), 3);
    EXPECT_EQ(again.x, first.x);
    EXPECT_EQ(again.y, first.y);
}

// Only one parallel of the pair changing is a different pair.
TEST(GeographicToLambert, RebuildsWhenOnlyOneParallelChanges) {
    LambertConformalConic lambert;
    lambert.geographicToLambert(50.0, 92.0, 92.0, 49.0, 77.0);
    lambert.geographicToLambert(50.0, 92.0, 92.0, 49.0, 70.0);
    EXPECT_EQ(lambert.setUpCount(), 2);
    lambert.geographicToLambert(50.0, 92.0, 92.0, 45.0, 70.0);
    EXPECT_EQ(lambert.setUpCount(), 3);
    lambert.geographicToLambert(50.0, 92.0, 92.0, 45.0, 70.0);
    EXPECT_EQ(lambert.setUpCount(), 3);
}

}  // namespace
}  // namespace korvel
