#include "projection/LambertConformalConic.hpp"

#include <numbers>

#include <gtest/gtest.h>

#include "projection/Ellipsoid.hpp"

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
    const LambertConformalConic lambert;
    for (const LambertCase& c : cases) {
        const PlanePosition p =
            lambert.geographicToLambert(c.latitude, c.longitude, LAMBERT_CENTRAL_MERIDIAN);
        EXPECT_NEAR(p.x, c.x, TOLERANCE_M) << c.latitude << " " << c.longitude;
        EXPECT_NEAR(p.y, c.y, TOLERANCE_M) << c.latitude << " " << c.longitude;
    }
}

// Cone constants for 49 N / 77 N: n = 0.900790588546, aF = 11239042.507 m
// (reference values; python3 gives 0.90079058854646 and 11239042.50697 m).
TEST(GeographicToLambert, BuildsTheProgramsConeInTheConstructor) {
    const LambertConformalConic lambert;
    EXPECT_EQ(lambert.cone().parallel1, 49.0);
    EXPECT_EQ(lambert.cone().parallel2, 77.0);
    EXPECT_NEAR(lambert.cone().n, 0.900790588546, 1.0e-12);
    EXPECT_NEAR(lambert.cone().aF, 11239042.507, 1.0e-3);
}

// Published value: Snyder, Map Projections - A Working Manual (USGS PP 1395),
// p. 296: Clarke 1866, parallels 33 N and 45 N, origin 23 N 96 W, point 35 N
// 75 W: x = 1894410.9 m, y = 1564649.5 m, n = 0.6304965. Snyder measures y from
// the origin latitude, so y(point) - y(origin) is compared with it. Printed to
// 0.1 m: tolerance 0.06 m.
TEST(GeographicToLambert, ReproducesSnydersPublishedExampleOnAnotherCone) {
    const LambertConformalConic lambert(33.0, 45.0);
    const PlanePosition point = lambert.geographicToLambert(35.0, 75.0, 96.0);
    const PlanePosition origin = lambert.geographicToLambert(23.0, 96.0, 96.0);
    EXPECT_NEAR(lambert.cone().n, 0.6304965, 1.0e-7);
    EXPECT_NEAR(point.x, 1894410.9, 0.06);
    EXPECT_NEAR(point.y - origin.y, 1564649.5, 0.06);
}

// The point scale factor and the cone's angle. Expected: the scale factor is 1 on
// both standard parallels (the cone's definition); the other values come from
// k = n rho W / (a^2 cos phi) evaluated in python3 with mpmath at 30 digits on
// the held constants. The angle is n (lambda - lambda0) in radians.
TEST(LambertConformalConic, ScaleFactorAndConvergence) {
    const LambertConformalConic lambert;
    EXPECT_NEAR(lambert.scaleFactor(49.0), 1.0, 1.0e-11);
    EXPECT_NEAR(lambert.scaleFactor(77.0), 1.0, 1.0e-11);
    EXPECT_NEAR(lambert.scaleFactor(45.0), 1.0174362517, 1.0e-10);
    EXPECT_NEAR(lambert.scaleFactor(60.0), 0.97201182347, 1.0e-11);
    EXPECT_NEAR(lambert.scaleFactor(0.0), 1.5872838035783, 1.0e-10);
    EXPECT_NEAR(lambert.scaleFactor(-60.0), 10.315429257947, 1.0e-9);
    // Between the standard parallels the cone is inside the ellipsoid.
    EXPECT_LT(lambert.scaleFactor(63.0), 1.0);
    EXPECT_GT(lambert.scaleFactor(20.0), 1.0);
    // The north pole is the apex: no scale there.
    EXPECT_FALSE(lambert.scaleFactor(90.0) > 0.0);

    EXPECT_EQ(lambert.convergence(92.0, LAMBERT_CENTRAL_MERIDIAN), 0.0);
    EXPECT_NEAR(lambert.convergence(97.14, LAMBERT_CENTRAL_MERIDIAN),
                5.14 * 0.01745329252 * 0.900790588546, 1.0e-12);
    // East of the central meridian the angle is negative.
    EXPECT_LT(lambert.convergence(75.0, LAMBERT_CENTRAL_MERIDIAN), 0.0);
}

// The closed-form inverse gives back the position projected, within 1e-9
// degrees (0.1 mm), from the pole's neighbourhood to 60 S, and on the sheet
// of the cone nearest the angle given: the same point is found a whole turn
// of longitude away when the angle asked for is a turn of the cone away.
TEST(LambertToGeographic, GivesBackTheProjectedPosition) {
    const LambertConformalConic lambert;
    const double places[][2] = {{89.5, 92.0},  {77.0, 30.0},   {49.0, 95.0},    {0.0, -120.0},
                                {-33.93, -18.42}, {-60.0, 170.0}, {35.68, -139.69}};
    constexpr double TURN = 2.0 * std::numbers::pi;
    for (const auto& q : places) {
        SCOPED_TRACE(testing::Message() << q[0] << " " << q[1]);
        const PlanePosition p = lambert.geographicToLambert(q[0], q[1], LAMBERT_CENTRAL_MERIDIAN);
        const double angle = lambert.convergence(q[1], LAMBERT_CENTRAL_MERIDIAN);
        for (int turns : {0, 1, -1}) {
            const GeographicPosition back = lambert.lambertToGeographic(
                p.x, p.y, LAMBERT_CENTRAL_MERIDIAN, angle + turns * TURN);
            EXPECT_NEAR(back.latitude, q[0], 1.0e-9);
            EXPECT_NEAR(back.longitude, q[1] + turns * TURN / (lambert.cone().n * LAMBERT_DEGREES_TO_RADIANS),
                        1.0e-9);
        }
    }
}

// Published value, the inverse of Snyder's example (p. 296 as above): x =
// 1894410.9 m, y = 1564649.5 m from the origin at 23 N 96 W give 35 N 75 W.
// Printed to 0.1 m: tolerance 1e-6 degrees (0.1 m).
TEST(LambertToGeographic, ReproducesSnydersPublishedExampleOnAnotherCone) {
    const LambertConformalConic lambert(33.0, 45.0);
    const PlanePosition origin = lambert.geographicToLambert(23.0, 96.0, 96.0);
    const GeographicPosition g =
        lambert.lambertToGeographic(1894410.9, origin.y + 1564649.5, 96.0, 0.0);
    EXPECT_NEAR(g.latitude, 35.0, 1.0e-6);
    EXPECT_NEAR(g.longitude, 75.0, 1.0e-6);
}

}  // namespace
}  // namespace korvel
