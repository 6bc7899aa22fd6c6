#include "projection/StationFrame.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "common/Units.hpp"
#include "tests/projection/Geodesic.hpp"

namespace korvel {
namespace {

StationHeader geographicStation(double latitude, double longitude) {
    StationHeader station;
    station.unitCode = UNIT_GEOGRAPHIC;
    station.elevationUnitCode = UNIT_METERS;
    station.x = latitude;
    station.y = longitude;
    return station;
}

struct Place {
    const char* name;
    double latitude;   // degrees north
    double longitude;  // degrees west (east negative)
    double rotation;   // expected cone angle at the station, rad
    double scale;      // expected point scale factor at the station
};

// Expected rotation n (lambda - 92) * 0.01745329252 and scale factor
// k = n rho W / (a^2 cos phi), both evaluated in python3 with mpmath at 30
// digits on the held constants; tolerance 1e-12 (rad, and relative to k).
const Place PLACES[] = {
    {"on the first standard parallel and the central meridian", 49.0, 92.0, 0.0, 1.0},
    {"on the second standard parallel", 77.0, 92.0, 0.0, 1.0},
    {"45 N 75 W", 45.0, 75.0, -0.267269947899794, 1.0174362517255},
    {"60 N 100 W", 60.0, 100.0, 0.125774093129315, 0.97201182347083},
    {"Winnipeg", 49.9, 97.14, 0.0808098548355847, 0.996609931822593},
    {"Ottawa", 45.42, 75.70, -0.256264714750979, 1.01542205141209},
    {"Tokyo, east longitude", 35.68, -139.69, -3.64257495464136, 1.07374974173115},
    {"Cape Town, south and east", -33.92, -18.42, -1.73599692041737, 3.35881812450892},
    {"Sydney", -33.87, -151.21, -3.82368964874758, 3.35369595872309},
    {"Taveuni, 180 written west", -16.8, 180.0, 1.38351502442246, 2.16320448793892},
    {"Taveuni, 180 written east", -16.8, -180.0, -4.2763191663967, 2.16320448793892},
    {"60 S", -60.0, 45.0, -0.738922797134724, 10.3154292579472},
};

TEST(StationFrame, RotationAndScaleAtTheStation) {
    const LambertConformalConic cone;
    for (const Place& p : PLACES) {
        SCOPED_TRACE(p.name);
        const auto frame =
            StationFrame::forStation(geographicStation(p.latitude, p.longitude), cone);
        ASSERT_TRUE(frame);
        EXPECT_TRUE(frame->isGeographic());
        EXPECT_NEAR(frame->rotation(), p.rotation, 1.0e-12);
        EXPECT_NEAR(frame->scale(), p.scale, 1.0e-12 * p.scale);
        // The station's own Lambert position, in km.
        const PlanePosition plane = cone.geographicToLambert(p.latitude, p.longitude, 92.0);
        EXPECT_EQ(frame->stationXkm(), plane.x / 1000.0);
        EXPECT_EQ(frame->stationYkm(), plane.y / 1000.0);
        EXPECT_EQ(frame->local(frame->planeKm(p.latitude, p.longitude)).x, 0.0);
    }
}

// Points 1 km from the station along the geodesic at a bearing (an independent
// geodesic, Vincenty's direct solution on Clarke 1866) lie 1 km from the
// station's origin in that direction: true north is local north and a local
// kilometre is a kilometre on the ground, at every place of the table. Placed
// in the Lambert plane they were off by the scale factor (up to 10.3 times too
// far at 60 S) and turned by the cone's angle (209 degrees in Tokyo).
// Tolerance 3e-4 km: the frame is exact at the station and off, to second
// order in the distance, by the change of the scale factor (at most 2.7e-4 km
// at 1 km, at 60 S).
TEST(StationFrame, APointOneKilometreAwayOnTheGroundIsOneKilometreAwayInTheFrame) {
    constexpr double TOLERANCE_KM = 3.0e-4;
    const LambertConformalConic cone;
    const struct {
        double azimuth;  // degrees clockwise from true north
        double east;
        double north;
    } bearings[] = {{0.0, 0.0, 1.0},
                    {90.0, 1.0, 0.0},
                    {180.0, 0.0, -1.0},
                    {270.0, -1.0, 0.0},
                    {315.0, -std::numbers::sqrt2 / 2, std::numbers::sqrt2 / 2}};
    for (const Place& p : PLACES) {
        const auto frame =
            StationFrame::forStation(geographicStation(p.latitude, p.longitude), cone);
        ASSERT_TRUE(frame);
        for (const auto& b : bearings) {
            SCOPED_TRACE(std::string(p.name) + ", azimuth " + std::to_string(b.azimuth));
            const test::LatLon q = test::geodesicDirect({p.latitude, p.longitude}, b.azimuth, 1.0);
            const PlanePosition local = frame->localOf(q.latitude, q.longitude);
            EXPECT_NEAR(local.x, b.east, TOLERANCE_KM);
            EXPECT_NEAR(local.y, b.north, TOLERANCE_KM);
        }
    }
}

// The cone is unrolled around the station: a point just across the 180 degree
// meridian (its longitude written with the other sign) lies next to the
// station, not 36 degrees of cone angle away.
TEST(StationFrame, LongitudesAreUnrolledAroundTheStation) {
    const LambertConformalConic cone;
    const auto west = StationFrame::forStation(geographicStation(-16.8, 179.998), cone);
    ASSERT_TRUE(west);
    EXPECT_EQ(west->unrolledLongitude(-179.99), -179.99 + 360.0);
    EXPECT_EQ(west->unrolledLongitude(0.5), 0.5);            // 179.498 degrees away: as it is
    EXPECT_EQ(west->unrolledLongitude(-0.5), -0.5 + 360.0);  // 180.498 degrees away
    const auto east = StationFrame::forStation(geographicStation(-16.8, -180.0), cone);
    ASSERT_TRUE(east);
    EXPECT_EQ(east->unrolledLongitude(180.0), -180.0);
    EXPECT_EQ(east->unrolledLongitude(179.99), 179.99 - 360.0);

    // 1 km west of 179.998 W (0.0094 degrees of longitude), across the meridian.
    const test::LatLon q = test::geodesicDirect({-16.8, 179.998}, 270.0, 1.0);
    ASSERT_LT(q.longitude, 0.0);  // written as an east longitude
    const PlanePosition local = west->localOf(q.latitude, q.longitude);
    EXPECT_NEAR(local.x, -1.0, 3.0e-4);
    EXPECT_NEAR(local.y, 0.0, 3.0e-4);
}

TEST(StationFrame, PlaneUnitsAreOffsetsFromTheStation) {
    const LambertConformalConic cone;
    StationHeader station;
    station.unitCode = UNIT_KILOMETERS;
    station.x = 100.0;
    station.y = -20.0;
    const auto frame = StationFrame::forStation(station, cone);
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->isGeographic());
    EXPECT_EQ(frame->rotation(), 0.0);
    EXPECT_EQ(frame->scale(), 1.0);
    const PlanePosition local = frame->localOf(103.5, -24.25);
    EXPECT_EQ(local.x, 3.5);
    EXPECT_EQ(local.y, -4.25);

    station.unitCode = UNIT_METERS;
    station.x = 500000.0;
    const auto metres = StationFrame::forStation(station, cone);
    ASSERT_TRUE(metres);
    EXPECT_EQ(metres->stationXkm(), 500000.0 * KM_PER_UNIT[UNIT_METERS]);
}

// The cone has no scale factor at the poles: a station there has no frame (the
// run stops at its header), and a position too large for a double in km none
// either. Just off the pole the frame exists.
TEST(StationFrame, NoFrameAtThePolesOrForPositionsBeyondADouble) {
    const LambertConformalConic cone;
    EXPECT_FALSE(StationFrame::forStation(geographicStation(90.0, 10.0), cone));
    EXPECT_FALSE(StationFrame::forStation(geographicStation(-90.0, 10.0), cone));
    EXPECT_TRUE(StationFrame::forStation(geographicStation(89.999, 10.0), cone));
    EXPECT_TRUE(StationFrame::forStation(geographicStation(-89.999, 10.0), cone));
    StationHeader miles;
    miles.unitCode = UNIT_MILES;
    miles.x = 1.5e308;  // 2.4e308 km
    EXPECT_FALSE(StationFrame::forStation(miles, cone));
}

// The inverse of the cone in km gives back the geographic position whose
// Lambert position it is given, on the sheet of the cone nearest the angle
// given: longitudes whose cone angle lies beyond half a turn from the central
// meridian's (-120, -139.69) too. Tolerance 1e-10 degrees (about 10 um).
TEST(StationFrame, InverseOfTheConeGivesBackThePlanePosition) {
    const LambertConformalConic cone;
    const double places[][2] = {
        {49.0, 92.0}, {-60.0, 170.0}, {0.0, -120.0}, {35.68, -139.69}, {80.0, 10.0}};
    for (const auto& q : places) {
        const PlanePosition km = lambertKm(cone, q[0], q[1]);
        const double angle = cone.convergence(q[1], LAMBERT_CENTRAL_MERIDIAN);
        const GeographicPosition back = geographicOfLambertKm(cone, km.x, km.y, angle);
        EXPECT_NEAR(back.latitude, q[0], 1.0e-10);
        EXPECT_NEAR(back.longitude, q[1], 1.0e-10);
    }
}

// positionOfLocal undoes localOf: a point placed km east and north of the
// station and taken back through the frame lies where it was put, within
// 1e-9 km (a micrometre), at every place of the table and on both sides of
// the 180 degree meridian; and the longitude comes back within -180..180.
// The plane units' inverse is the offset divided by the unit's factor.
TEST(StationFrame, PositionOfLocalIsTheInverseOfLocalOf) {
    constexpr double TOLERANCE_KM = 1.0e-9;
    const LambertConformalConic cone;
    const double offsets[][2] = {{0.0, 0.0}, {-2.75, 2.75}, {7.5, -3.0}, {-50.0, -50.0}, {0.3, 49.0}};
    std::vector<StationHeader> stations;
    for (const Place& p : PLACES)
        stations.push_back(geographicStation(p.latitude, p.longitude));
    stations.push_back(geographicStation(-16.85, 179.995));   // the grid's east across 180
    stations.push_back(geographicStation(52.0, -179.99));     // its west across 180
    for (int unitCode : {UNIT_METERS, UNIT_FEET, UNIT_KILOMETERS, UNIT_MILES, UNIT_YARDS}) {
        StationHeader plane;
        plane.unitCode = unitCode;
        plane.x = 312000.25;
        plane.y = -6236000.5;
        stations.push_back(plane);
    }
    for (const StationHeader& station : stations) {
        SCOPED_TRACE(testing::Message() << "unit " << station.unitCode << " at " << station.x
                                        << ", " << station.y);
        const auto frame = StationFrame::forStation(station, cone);
        ASSERT_TRUE(frame);
        for (const auto& o : offsets) {
            const StationPosition p = frame->positionOfLocal(o[0], o[1]);
            const PlanePosition back = frame->localOf(p.x, p.y);
            EXPECT_NEAR(back.x, o[0], TOLERANCE_KM);
            EXPECT_NEAR(back.y, o[1], TOLERANCE_KM);
            if (frame->isGeographic()) {
                EXPECT_GE(p.y, -180.0);
                EXPECT_LE(p.y, 180.0);
            } else {
                const double f = KM_PER_UNIT[station.unitCode];
                EXPECT_NEAR(p.x, station.x + o[0] / f, 1.0e-9 * std::abs(station.x));
                EXPECT_NEAR(p.y, station.y + o[1] / f, 1.0e-9 * std::abs(station.y));
            }
        }
    }
}

}  // namespace
}  // namespace korvel
