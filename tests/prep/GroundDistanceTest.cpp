#include "prep/GroundDistance.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "common/Units.hpp"

namespace korvel::prep {
namespace {

constexpr double PI = std::numbers::pi;
// A degree of a great circle on the Earth's mean sphere (R = 6371.0088 km), km.
constexpr double KM_PER_DEGREE = 6371.0088 * PI / 180.0;

// Distances against their closed forms: a degree of latitude, a degree of
// longitude at 60 degrees (half of one), the 180 degree meridian crossed the
// short way, and plane units (a 3-4-5 triangle in feet and in miles).
TEST(GroundDistance, DistancesOnTheSphereAndInThePlane) {
    const struct {
        StationPosition a, b;
        int unitCode;
        double km;
    } cases[] = {
        {{-33.0, 18.0}, {-34.0, 18.0}, UNIT_GEOGRAPHIC, KM_PER_DEGREE},
        {{60.0, 10.0}, {60.0, 11.0}, UNIT_GEOGRAPHIC, 0.5 * KM_PER_DEGREE},
        {{0.0, 179.5}, {0.0, -179.5}, UNIT_GEOGRAPHIC, KM_PER_DEGREE},
        {{0.0, 0.0}, {3000.0, 4000.0}, UNIT_FEET, 5000.0 * 0.3048 / 1000.0},
        {{1.0, 1.0}, {4.0, 5.0}, UNIT_MILES, 5.0 * 1.609344},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(groundDistanceKm(c.a, c.b, c.unitCode), c.km, 1.0e-9 * c.km) << c.km;
}

// An offset of a few km lands that far away by groundDistanceKm, in the
// direction asked: east is a smaller longitude (positive west).
TEST(GroundDistance, OffsetsLandAtTheirDistance) {
    const StationPosition p{-33.8, -18.3};
    const StationPosition east = offsetBy(p, 3.0, 0.0, UNIT_GEOGRAPHIC);
    EXPECT_LT(east.y, p.y);
    EXPECT_EQ(east.x, p.x);
    EXPECT_NEAR(groundDistanceKm(east, p, UNIT_GEOGRAPHIC), 3.0, 1.0e-9);
    const StationPosition north = offsetBy(p, 0.0, 4.0, UNIT_GEOGRAPHIC);
    EXPECT_NEAR(north.x - p.x, 4.0 / KM_PER_DEGREE, 1.0e-12);
    const StationPosition feet = offsetBy({100.0, 200.0}, 0.3048, -0.6096, UNIT_FEET);
    EXPECT_NEAR(feet.x, 1100.0, 1.0e-9);
    EXPECT_NEAR(feet.y, -1800.0, 1.0e-9);
}

// Geographic stations on the ground around the first: east is positive for
// a smaller west longitude, north for a greater latitude.
TEST(GroundDistance, GroundPointsAroundTheFirstStation) {
    std::vector<PreparedStation> stations(3);
    stations[0].position = {-33.8, -18.3};
    stations[1].position = {-33.8, -18.4};  // 0.1 degree east
    stations[2].position = {-33.7, -18.3};  // 0.1 degree north
    const auto ground = groundPointsOf(stations, UNIT_GEOGRAPHIC);
    ASSERT_EQ(ground.size(), 3u);
    EXPECT_EQ(ground[0].eastKm, 0.0);
    EXPECT_EQ(ground[0].northKm, 0.0);
    EXPECT_NEAR(ground[1].eastKm, 0.1 * KM_PER_DEGREE * std::cos(33.8 * PI / 180.0), 1.0e-9);
    EXPECT_NEAR(ground[1].northKm, 0.0, 1.0e-12);
    EXPECT_NEAR(ground[2].eastKm, 0.0, 1.0e-12);
    EXPECT_NEAR(ground[2].northKm, 0.1 * KM_PER_DEGREE, 1.0e-9);
}

}  // namespace
}  // namespace korvel::prep
