#include "projection/GridPlacement.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "common/Units.hpp"
#include "tests/projection/Geodesic.hpp"
#include "tests/support/GridFileOrder.hpp"

namespace korvel {
namespace {

struct Xy {
    double x;
    double y;
};

constexpr double DEGREE = std::numbers::pi / 180.0;

// The held pi/4 offset differs from pi/4 by 1.3e-8 rad, which moves an outer point
// (at most 3.9 km from the station) by under 1e-7 km: outer points are compared
// to 1e-6 km.
constexpr double OUTER_TOLERANCE_KM = 1.0e-6;
// INNER_ORIGIN_DISTANCE and INNER_ORIGIN_ANGLE give the nominal offset
// (0.3125, 0.1875) km only to 3.9e-6 and 2.3e-6 km (python3): inner points are
// compared to 1e-5 km.
constexpr double INNER_TOLERANCE_KM = 1.0e-5;

// The unrotated grid in file order (gridFileOrder); `inner` marks inner points.
std::vector<Xy> unrotatedLayout(int gridType, std::vector<bool>* inner = nullptr) {
    std::vector<Xy> out;
    for (const test::GridEntry& e : test::gridFileOrder(gridType)) {
        out.push_back({e.x, e.y});
        if (inner)
            inner->push_back(e.isInner());
    }
    return out;
}

// Counter-clockwise rotation by angle (rad) about the origin.
Xy rotated(Xy p, double angle) {
    return {p.x * std::cos(angle) - p.y * std::sin(angle),
            p.x * std::sin(angle) + p.y * std::cos(angle)};
}

int pointCountOf(int gridType) {
    return gridType == 1 ? 144 : 384;
}

class GridPlacementTest : public ::testing::Test {
  protected:
    // A station in unitCode with its corner, its derived plane position set as the
    // station reader sets it, and grid elevations 100 + k as read.
    void setUpStation(int unitCode, Xy stationPos, Xy corner, int gridType,
                      int elevationUnitCode = UNIT_METERS) {
        station.unitCode = unitCode;
        station.elevationUnitCode = elevationUnitCode;
        station.gridType = gridType;
        station.x = stationPos.x;
        station.y = stationPos.y;
        station.gridX = corner.x;
        station.gridY = corner.y;
        frame = StationFrame::forStation(station, cone);
        ASSERT_TRUE(frame);
        station.stationXkm = frame->stationXkm();
        station.stationYkm = frame->stationYkm();
        const int count = pointCountOf(gridType);
        for (int k = 1; k <= MAX_POINTS; ++k) {
            points.x[k] = -7.0 - k;  // anything but a grid position
            points.y[k] = 7.0 + k;
            points.z[k] = 100.0 + k;
        }
        points.pointCount = count;
        points.gridPointCount = count;
        before = points;
    }

    // A station in km at (100, 200) whose corner is the unrotated corner
    // (-2.75, 2.75) km turned by angle (rad) about the station.
    void setUpRotated(double angle, int gridType) {
        const Xy offset = rotated({-2.75, 2.75}, angle);
        setUpStation(UNIT_KILOMETERS, {100.0, 200.0}, {100.0 + offset.x, 200.0 + offset.y},
                     gridType);
    }

    void expectUntouched() const {
        EXPECT_EQ(points.x, before.x);
        EXPECT_EQ(points.y, before.y);
        EXPECT_EQ(points.z, before.z);
        EXPECT_EQ(points.pointCount, before.pointCount);
        EXPECT_EQ(points.gridPointCount, before.gridPointCount);
    }

    // Compares the placed grid with `expected` in file order.
    void expectLayout(const std::vector<Xy>& expected, double tolerance) const {
        ASSERT_EQ(static_cast<int>(expected.size()), pointCountOf(station.gridType));
        for (int k = 1; k <= static_cast<int>(expected.size()); ++k) {
            EXPECT_NEAR(points.x[k], expected[k - 1].x, tolerance) << "entry " << k;
            EXPECT_NEAR(points.y[k], expected[k - 1].y, tolerance) << "entry " << k;
        }
    }

    StationHeader station;
    PointSet points;
    PointSet before;
    const LambertConformalConic cone;
    std::optional<StationFrame> frame;
};

struct UnitCase {
    int unitCode;
    Xy station;  // in the unit
    Xy corner;   // in the unit: 2.75 km west and 2.75 km north of the station
};

TEST_F(GridPlacementTest, UnrotatedType1GivesTheLatticeInFileOrder) {
    const double FEET_2_75_KM = 2.75 / 0.0003048;  // 2.75 km in feet
    const UnitCase cases[] = {
        {UNIT_KILOMETERS, {100.0, 200.0}, {97.25, 202.75}},
        {UNIT_METERS, {500000.0, 4000000.0}, {497250.0, 4002750.0}},
        {UNIT_FEET, {0.0, 0.0}, {-FEET_2_75_KM, FEET_2_75_KM}},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.unitCode);
        setUpStation(c.unitCode, c.station, c.corner, GRID_OUTER);
        EXPECT_EQ(placeGrid(station, points, *frame), GridPlacement::Placed);
        // X from -2.75 west to +2.75 east along each row, Y from +2.75 in row 1 to
        // -2.75 in row 12.
        expectLayout(unrotatedLayout(1), OUTER_TOLERANCE_KM);
        EXPECT_EQ(points.pointCount, 144);
        EXPECT_EQ(points.gridPointCount, 144);
        EXPECT_EQ(points.x[145], before.x[145]);  // nothing written past the grid
        EXPECT_EQ(points.z[145], before.z[145]);
    }
}

struct RotationCase {
    const char* what;
    double angleDegrees;  // counter-clockwise rotation of the grid about the station
};

// The grid laid out from a rotated corner is the unrotated lattice rotated about
// the station, both for the outer grid and for the inner grid of type 2.
TEST_F(GridPlacementTest, RotatedGridIsTheLatticeRotatedAboutTheStation) {
    const RotationCase cases[] = {
        {"+20 degrees", 20.0},
        {"-30 degrees", -30.0},
        // Corner exactly west (dy = 0): accepted, rotated by 45 degrees.
        {"+45 degrees, corner west", 45.0},
    };
    for (int gridType : {1, 2}) {
        for (const RotationCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << ", type " << gridType);
            setUpRotated(c.angleDegrees * DEGREE, gridType);
            if (c.angleDegrees == 45.0) {
                station.gridY = 200.0;  // exactly west, whatever the rotation's rounding
            }
            ASSERT_EQ(placeGrid(station, points, *frame), GridPlacement::Placed);
            std::vector<Xy> expected = unrotatedLayout(gridType);
            for (Xy& p : expected)
                p = rotated(p, c.angleDegrees * DEGREE);
            expectLayout(expected, gridType == 1 ? OUTER_TOLERANCE_KM : INNER_TOLERANCE_KM);
        }
    }
}

// Regression: dy/dx is undefined for a corner exactly north of the station (a grid
// turned 45 degrees clockwise); it is the limit alpha = -pi/4 and the grid is placed.
// The second case gives dx = -0.0 - 0.0 = -0.0, for which dy/dx would be +inf.
TEST_F(GridPlacementTest, CornerExactlyNorthIsTheLimitOfTheNorthWestRule) {
    const Xy stations[] = {{100.0, 200.0}, {-0.0, 0.0}};
    for (int gridType : {1, 2}) {
        for (const Xy& s : stations) {
            SCOPED_TRACE(::testing::Message() << "type " << gridType << ", station x " << s.x);
            setUpStation(UNIT_KILOMETERS, s, {s.x == 0.0 ? 0.0 : s.x, s.y + 2.75 * std::sqrt(2.0)},
                         gridType);
            ASSERT_EQ(placeGrid(station, points, *frame), GridPlacement::Placed);
            std::vector<Xy> expected = unrotatedLayout(gridType);
            for (Xy& p : expected)
                p = rotated(p, -45.0 * DEGREE);
            expectLayout(expected, gridType == 1 ? OUTER_TOLERANCE_KM : INNER_TOLERANCE_KM);
            for (int k = 1; k <= pointCountOf(gridType); ++k) {
                ASSERT_TRUE(std::isfinite(points.x[k]) && std::isfinite(points.y[k])) << k;
            }
        }
    }
}

// Type 2: the inner points are the centres of the 0.125 km sub-cells (checked in
// file order against the layout), all 384 points are distinct and their mean is
// the station.
TEST_F(GridPlacementTest, Type2PlacesInnerGridAtSubCellCentres) {
    for (double angle : {0.0, 20.0, -30.0}) {
        SCOPED_TRACE(angle);
        setUpRotated(angle * DEGREE, GRID_WITH_INNER);
        ASSERT_EQ(placeGrid(station, points, *frame), GridPlacement::Placed);
        if (angle == 0.0) {
            std::vector<bool> inner;
            const std::vector<Xy> expected = unrotatedLayout(2, &inner);
            for (int k = 1; k <= 384; ++k) {
                const double tolerance = inner[k - 1] ? INNER_TOLERANCE_KM : OUTER_TOLERANCE_KM;
                EXPECT_NEAR(points.x[k], expected[k - 1].x, tolerance) << "entry " << k;
                EXPECT_NEAR(points.y[k], expected[k - 1].y, tolerance) << "entry " << k;
            }
        }
        double sumX = 0.0;
        double sumY = 0.0;
        double closest = 1.0e9;
        for (int k = 1; k <= 384; ++k) {
            sumX += points.x[k];
            sumY += points.y[k];
            for (int l = k + 1; l <= 384; ++l) {
                closest = std::min(
                    closest, std::hypot(points.x[k] - points.x[l], points.y[k] - points.y[l]));
            }
        }
        EXPECT_NEAR(sumX / 384.0, 0.0, INNER_TOLERANCE_KM);
        EXPECT_NEAR(sumY / 384.0, 0.0, INNER_TOLERANCE_KM);
        // Distinct: no two points closer than the inner spacing.
        EXPECT_GT(closest, INNER_GRID_SPACING - INNER_TOLERANCE_KM);
        EXPECT_EQ(points.pointCount, 384);
    }
}

struct DistanceCase {
    double distance;       // km from the station to the corner
    GridPlacement status;  // what placement gives
};

// The corner lies along the 3-4-5 direction (-0.6, 0.8) from the station at the
// origin, so that D = sqrt(dx^2 + dy^2) comes out as exactly the distance written
// (checked in python3); the exact north-west direction would round 3.84 down to
// 3.8399999999999994.
TEST_F(GridPlacementTest, CornerDistanceLimitsAreInclusive) {
    const DistanceCase cases[] = {
        {3.83, GridPlacement::LocationError},
        {3.84, GridPlacement::Placed},
        {3.94, GridPlacement::Placed},
        {3.95, GridPlacement::LocationError},
    };
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(c.distance);
        setUpStation(UNIT_KILOMETERS, {0.0, 0.0}, {-0.6 * c.distance, 0.8 * c.distance},
                     GRID_OUTER);
        EXPECT_EQ(placeGrid(station, points, *frame), c.status);
        if (c.status != GridPlacement::Placed) {
            expectUntouched();
        } else {
            // Placed about the station: the first point is the corner itself.
            EXPECT_NEAR(points.x[1], -0.6 * c.distance, OUTER_TOLERANCE_KM);
            EXPECT_NEAR(points.y[1], 0.8 * c.distance, OUTER_TOLERANCE_KM);
        }
    }
}

struct QuadrantCase {
    const char* what;
    Xy corner;  // km from the station at (100, 200)
    GridPlacement status;
};

// A corner outside the north-west quadrant is refused with GridPlacement::Rotated and the
// point set and the rest of the header are left as they were. The distance is
// judged first.
TEST_F(GridPlacementTest, CornerOutsideTheNorthWestQuadrantIsRejected) {
    const double d = 2.75;
    const QuadrantCase cases[] = {
        {"south-west (dy > 0)", {-d, -d}, GridPlacement::Rotated},
        // Regression: a north-east corner (beta > 0) used to be turned the other way
        // and laid the grid out east of the corner, away from the station.
        {"north-east (dx < 0, dy < 0)", {d, d}, GridPlacement::Rotated},
        {"exactly east (dx < 0, dy = 0)", {3.889, 0.0}, GridPlacement::Rotated},
        {"south-east", {d, -d}, GridPlacement::Rotated},
        {"exactly south", {0.0, -3.889}, GridPlacement::Rotated},
        {"south-west and too far", {-3.0, -3.0}, GridPlacement::LocationError},
        {"north-east and too near", {2.0, 2.0}, GridPlacement::LocationError},
    };
    for (int gridType : {1, 2}) {
        for (const QuadrantCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << ", type " << gridType);
            setUpStation(UNIT_KILOMETERS, {100.0, 200.0}, {100.0 + c.corner.x, 200.0 + c.corner.y},
                         gridType);
            const StationHeader header = station;
            EXPECT_EQ(placeGrid(station, points, *frame), c.status);
            expectUntouched();
            EXPECT_EQ(station.x, header.x);
            EXPECT_EQ(station.y, header.y);
            EXPECT_EQ(station.gridX, header.gridX);
            EXPECT_EQ(station.gridY, header.gridY);
            EXPECT_EQ(station.stationXkm, header.stationXkm);
            EXPECT_EQ(station.stationYkm, header.stationYkm);
        }
    }
}

struct ElevationCase {
    int elevationUnitCode;
    double raw;  // as read
    double km;   // raw times the held factor
};

// Expected: raw times the single-precision factor widened to double (0.001 and
// 0.0003048 as held), computed in python3; exact to the last bit or two.
TEST_F(GridPlacementTest, ElevationsAreConvertedToKilometres) {
    const ElevationCase cases[] = {
        {UNIT_METERS, 1000.0, 1.0000000474974513},
        {UNIT_METERS, 250.0, 0.2500000118743628},
        {UNIT_FEET, 1000.0, 0.30479999259114265},
        {UNIT_FEET, -12.5, -0.003809999907389283},
    };
    for (int gridType : {1, 2}) {
        for (const ElevationCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.raw << " in unit " << c.elevationUnitCode);
            setUpRotated(0.0, gridType);
            station.elevationUnitCode = c.elevationUnitCode;
            const int count = pointCountOf(gridType);
            for (int k = 1; k <= count; ++k)
                points.z[k] = c.raw;
            placeGrid(station, points, *frame);
            for (int k = 1; k <= count; ++k) {
                ASSERT_DOUBLE_EQ(points.z[k], c.km) << "entry " << k;
            }
            EXPECT_EQ(points.z[count + 1], before.z[count + 1]);  // past the grid: as it was
        }
    }
}

// Entries keep their own elevations: each converted value stays in its file slot.
// Nominal 0.001 km per metre; the held factor differs by 5e-8 relative, under
// 1e-7 km for these elevations, while neighbouring entries differ by 1e-3 km.
TEST_F(GridPlacementTest, ElevationsStayWithTheirEntries) {
    setUpRotated(20.0 * DEGREE, GRID_WITH_INNER);
    placeGrid(station, points, *frame);
    for (int k = 1; k <= 384; ++k) {
        ASSERT_NEAR(points.z[k], (100.0 + k) * 0.001, 1.0e-7) << "entry " << k;
    }
}

// The position `north` km north and `west` km west of a geographic position,
// along the geodesic at that bearing (an independent geodesic on Clarke 1866).
Xy geographicOffset(double latitude, double longitude, double north, double west) {
    const double azimuth = std::atan2(-west, north) / DEGREE;
    const test::LatLon p =
        test::geodesicDirect({latitude, longitude}, azimuth, std::hypot(north, west));
    return {p.latitude, p.longitude};
}

// A geographic grid laid out on the ground, corner 2.75 km north and 2.75 km
// west of the station, is placed as the lattice around the station in the
// station's true local frame, wherever the station is: east longitudes are
// negative, southern latitudes too. Placed in the Lambert plane instead, the
// grid was scaled by the cone's scale factor (refused at Ottawa, 1.7 % too
// far) and turned by the cone's angle (refused as rotated in Tokyo).
// Tolerance 3e-3 km: the frame is true at the station and off, to second order
// in the distance, by the change of the scale factor across the grid: up to
// 2.1e-3 km at the corners at Cape Town, where k = 3.37 changes by 2.7e-4 of
// itself per km, a few 1e-4 km elsewhere in this table.
TEST_F(GridPlacementTest, GeographicGridLiesTrueToNorthAroundTheStation) {
    constexpr double TOLERANCE_KM = 3.0e-3;
    struct Place {
        const char* name;
        Xy station;  // latitude, longitude (west)
    };
    const Place places[] = {
        {"on the first standard parallel", {49.0, 92.0}},
        {"Ottawa", {45.42, 75.70}},
        {"Tokyo", {35.68, -139.69}},
        {"Cape Town", {-33.92, -18.42}},
        {"Quito", {-0.18, 78.47}},
        {"Svalbard", {78.22, -15.65}},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        const Xy corner = geographicOffset(place.station.x, place.station.y, 2.75, 2.75);
        setUpStation(UNIT_GEOGRAPHIC, place.station, corner, GRID_OUTER);
        ASSERT_EQ(placeGrid(station, points, *frame), GridPlacement::Placed);
        expectLayout(unrotatedLayout(1), TOLERANCE_KM);
    }
}

TEST_F(GridPlacementTest, GeographicGridHasTheSameChecks) {
    struct Case {
        const char* what;
        Xy corner;  // latitude, longitude (west)
        GridPlacement status;
    };
    const Case cases[] = {
        // 2.8 km west and north on the ground: D = 3.9598 km.
        {"too far", geographicOffset(49.5, 95.0, 2.8, 2.8), GridPlacement::LocationError},
        // 2.75 km west and south.
        {"south-west", geographicOffset(49.5, 95.0, -2.75, 2.75), GridPlacement::Rotated},
        // 2.75 km east and north, the corner east of the station.
        {"north-east", geographicOffset(49.5, 95.0, 2.75, -2.75), GridPlacement::Rotated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setUpStation(UNIT_GEOGRAPHIC, {49.5, 95.0}, c.corner, GRID_WITH_INNER);
        EXPECT_EQ(placeGrid(station, points, *frame), c.status);
        expectUntouched();
    }
}

}  // namespace
}  // namespace korvel
