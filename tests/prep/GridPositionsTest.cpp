#include "prep/GridPositions.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "common/StringLineSource.hpp"
#include "common/Units.hpp"
#include "prep/RunFiles.hpp"
#include "projection/GridPlacement.hpp"
#include "run/StationReader.hpp"
#include "tests/projection/Geodesic.hpp"

namespace korvel::prep {
namespace {

// The round trip is to hold to a millimetre, km.
constexpr double ONE_MILLIMETRE_KM = 1.0e-6;

struct Place {
    const char* name;
    int unitCode;
    double x;  // unit, or latitude
    double y;  // unit, or longitude positive west
};

// Metric, feet, km and mile stations, and geographic ones at latitudes from
// 60 S to 78 N, east longitudes (written negative) and west ones, and next to
// the 180 degree meridian, where the grid's east side lies across it.
const Place PLACES[] = {
    {"UTM 34 S metres", UNIT_METERS, 312000.0, 6236000.0},
    {"state plane feet", UNIT_FEET, 2134567.25, 745321.5},
    {"kilometres", UNIT_KILOMETERS, 512.5, -4021.25},
    {"miles", UNIT_MILES, 12.5, 40.125},
    {"Cape Town", UNIT_GEOGRAPHIC, -33.93, -18.42},
    {"60 S", UNIT_GEOGRAPHIC, -60.0, 45.0},
    {"Quito", UNIT_GEOGRAPHIC, -0.18, 78.47},
    {"Winnipeg", UNIT_GEOGRAPHIC, 49.9, 97.14},
    {"Luxembourg", UNIT_GEOGRAPHIC, 49.61, -6.13},
    {"Tokyo", UNIT_GEOGRAPHIC, 35.68, -139.69},
    {"Svalbard", UNIT_GEOGRAPHIC, 78.22, -15.65},
    {"Taveuni on 180", UNIT_GEOGRAPHIC, -16.85, -179.995},
    {"Aleutians", UNIT_GEOGRAPHIC, 52.0, 179.99},
};

std::string recordFor(const Place& p, int gridType, const LambertConformalConic& cone) {
    StationRecord r;
    r.id = p.name;
    r.position = {p.x, p.y};
    r.elevation = 100.0;
    r.radiusKm = 10.0;
    r.unitCode = p.unitCode;
    r.elevationUnitCode = 1;
    r.gridType = gridType;
    StationHeader h;
    h.x = p.x;
    h.y = p.y;
    h.unitCode = p.unitCode;
    r.corner = unrotatedGridCorner(h, cone);
    return formatStationHeader(r);
}

// The points korvel places for the station file's record, km east and north
// of the station, and the station's frame.
struct Placed {
    StationFrame frame;
    PointSet points;
    GridPlacement placement;
};

std::optional<Placed> placeAsKorvel(const std::string& record, const LambertConformalConic& cone) {
    StringLineSource source(record);
    StationHeader station;
    if (readStation(source, station) != StationReadStatus::Station || !checkStation(station))
        return std::nullopt;
    const auto frame = deriveStation(station, cone);
    if (!frame)
        return std::nullopt;
    Placed placed{*frame, PointSet{}, GridPlacement::Placed};
    placed.placement = placeGrid(station, placed.points, *frame);
    return placed;
}

// The sampled positions are where korvel places the grid: each, taken through
// korvel's own station frame, lies within a millimetre of the placed point.
TEST(GridPositions, KorvelPlacesTheGridWhereItWasSampled) {
    const LambertConformalConic cone;
    for (const Place& p : PLACES) {
        for (int gridType : {1, 2}) {
            const std::string record = recordFor(p, gridType, cone);
            const auto placed = placeAsKorvel(record, cone);
            ASSERT_TRUE(placed) << p.name;
            ASSERT_EQ(placed->placement, GridPlacement::Placed)
                << p.name << ": korvel refused the grid";
            const auto sampled = gridSamplePositions(record, cone);
            ASSERT_TRUE(sampled) << p.name;
            const std::size_t count =
                gridType == 1 ? GRID_OUTER_POINT_COUNT : GRID_WITH_INNER_POINT_COUNT;
            ASSERT_EQ(sampled->size(), count) << p.name;
            double worst = 0.0;
            for (std::size_t k = 0; k < count; ++k) {
                const PlanePosition local = placed->frame.localOf((*sampled)[k].x, (*sampled)[k].y);
                worst = std::max(worst, std::hypot(local.x - placed->points.x[k + 1],
                                                   local.y - placed->points.y[k + 1]));
            }
            EXPECT_LE(worst, ONE_MILLIMETRE_KM) << p.name << " grid type " << gridType;
        }
    }
}

// Independently of korvel's code: the sampled points lie on the ground where
// the grid's definition puts them, 0.5 km apart, true to north and scale
// around the station. For geographic stations the target is the geodesic from
// the station; the station frame is true to scale at the station only, so the
// points may be off by the change of the cone's scale across the grid, at
// most about one part in 1000 of their distance at 60 S, where the scale
// changes fastest; a turn by the cone's angle or a scale error would be
// hundreds of metres.
TEST(GridPositions, SampledPointsLieOnTheGroundWhereTheGridBelongs) {
    const LambertConformalConic cone;
    constexpr double RELATIVE_TOLERANCE = 2.0e-3;
    constexpr double PI = std::numbers::pi;
    for (const Place& p : PLACES) {
        const auto sampled = gridSamplePositions(recordFor(p, 1, cone), cone);
        ASSERT_TRUE(sampled) << p.name;
        for (int j = 1; j <= 12; ++j) {
            for (int i = 1; i <= 12; ++i) {
                const double east = -2.75 + 0.5 * (i - 1);
                const double north = 2.75 - 0.5 * (j - 1);
                const StationPosition got = (*sampled)[(j - 1) * 12 + (i - 1)];
                double offEastKm = 0.0;
                double offNorthKm = 0.0;
                if (p.unitCode == UNIT_GEOGRAPHIC) {
                    const double azimuth = std::atan2(east, north) * 180.0 / PI;
                    const test::LatLon want =
                        test::geodesicDirect({p.x, p.y}, azimuth, std::hypot(east, north));
                    double dLon = want.longitude - got.y;
                    dLon -= 360.0 * std::round(dLon / 360.0);
                    constexpr double KM_PER_DEGREE = 111.2;
                    offNorthKm = (want.latitude - got.x) * KM_PER_DEGREE;
                    offEastKm = dLon * KM_PER_DEGREE * std::cos(p.x * PI / 180.0);
                    EXPECT_GE(got.y, -180.0) << p.name;
                    EXPECT_LE(got.y, 180.0) << p.name;
                } else {
                    const double kmPerUnit = KM_PER_UNIT[p.unitCode];
                    offEastKm = (got.x - p.x) * kmPerUnit - east;
                    offNorthKm = (got.y - p.y) * kmPerUnit - north;
                }
                const double tolerance = p.unitCode == UNIT_GEOGRAPHIC
                                             ? RELATIVE_TOLERANCE * std::hypot(east, north)
                                             : ONE_MILLIMETRE_KM;
                EXPECT_LE(std::hypot(offEastKm, offNorthKm), tolerance)
                    << p.name << " point (" << i << ", " << j << ")";
            }
        }
    }
}

// The corner written is 3.889 km to the north-west of the station on the
// ground, within korvel's accepted 3.84-3.94 km.
TEST(GridPositions, UnrotatedCornerLiesToTheNorthWest) {
    const LambertConformalConic cone;
    for (const Place& p : PLACES) {
        StationHeader h;
        h.x = p.x;
        h.y = p.y;
        h.unitCode = p.unitCode;
        const StationPosition corner = unrotatedGridCorner(h, cone);
        const auto frame = StationFrame::forStation(h, cone);
        ASSERT_TRUE(frame) << p.name;
        const PlanePosition local = frame->localOf(corner.x, corner.y);
        EXPECT_NEAR(local.x, -2.75, ONE_MILLIMETRE_KM) << p.name;
        EXPECT_NEAR(local.y, 2.75, ONE_MILLIMETRE_KM) << p.name;
    }
}

}  // namespace
}  // namespace korvel::prep
