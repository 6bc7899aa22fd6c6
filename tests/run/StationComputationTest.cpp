#include "run/StationComputation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace korvel {
namespace {

// Smooth relief around the station, km: a hill to the north-east on a gentle
// slope, 0.3-0.6 km.
double relief(double x, double y) {
    const double hill = (x - 0.8) * (x - 0.8) + (y - 0.6) * (y - 0.6);
    return 0.4 + 0.02 * x - 0.015 * y + 0.15 * std::exp(-hill);
}

// The station on the surface, as surveyed.
const double STATION_ELEVATION_KM = relief(0.0, 0.0);

struct Terrain {
    std::vector<ElevationPoint> points;  // the station's own point first
};

// 2400 random points within 2.5 km of the station and the station itself,
// plus the given extra points.
Terrain randomTerrain(const std::vector<ElevationPoint>& extra) {
    std::mt19937_64 rng(16);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    Terrain t;
    t.points.push_back({0.0, 0.0, STATION_ELEVATION_KM});
    while (t.points.size() < 2401) {
        const double x = 2.5 * unit(rng), y = 2.5 * unit(rng);
        if (std::hypot(x, y) <= 2.5)
            t.points.push_back({x, y, relief(x, y)});
    }
    t.points.insert(t.points.end(), extra.begin(), extra.end());
    return t;
}

struct Computed {
    double correction = 0.0;
    bool stationIsVertex = false;
    bool cliffIsVertex = false;  // a point 30 m above the station within 5 m of it
    int pointCount = 0;
};

// The run's computation of one station whose points are those given, turned
// counter-clockwise about the station by the given angle (degrees).
Computed compute(const Terrain& terrain, double degrees) {
    const double angle = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    PointSet points;
    for (const ElevationPoint& p : terrain.points) {
        ++points.pointCount;
        points.setPoint(points.pointCount, {p.x * c - p.y * s, p.x * s + p.y * c, p.z});
    }
    points.gridPointCount = 1;
    StationHeader station;
    station.elevationKm = STATION_ELEVATION_KM;
    station.radiusKm = 2.5;
    station.binCount = 3;
    Settings settings;
    settings.rockDensity = 2.67;
    settings.waterDensity = 1.03;
    StationWorkspace workspace;
    NullConsole quiet;
    const StationResult result = computeStation(station, points, settings, workspace, quiet);
    Computed out;
    out.correction = result.terrainCorrection;
    out.pointCount = result.pointCount;
    const Triangulation& t = workspace.triangulation;
    for (int v = 4; v <= result.pointCount + 3; ++v) {
        const ElevationPoint& p = t.vertices[v];
        out.stationIsVertex |= p.x == 0.0 && p.y == 0.0 && p.z == STATION_ELEVATION_KM;
        out.cliffIsVertex |= std::hypot(p.x, p.y) < 0.005 && p.z > STATION_ELEVATION_KM + 0.02;
    }
    return out;
}

// A DEM point 9.3 m from the station removed the station's own point in
// some orientations and not in others, which moved the correction by 2.6 %:
// the station's point is kept in every orientation and the corrections agree
// within 0.5 % (the other points' replicate boxes still turn with the
// coordinates).
TEST(StationComputation, StationPointSurvivesInEveryOrientation) {
    const double away = 0.0093 / std::sqrt(2.0);
    const Terrain terrain = randomTerrain({{away, away, relief(away, away)}});
    std::vector<double> corrections;
    for (const double degrees : {0.0, 10.0, 36.0, 90.0, 200.0, 324.0}) {
        const Computed computed = compute(terrain, degrees);
        EXPECT_TRUE(computed.stationIsVertex) << degrees << " degrees";
        corrections.push_back(computed.correction);
    }
    const auto [low, high] = std::minmax_element(corrections.begin(), corrections.end());
    EXPECT_GT(*low, 0.0);
    EXPECT_LT((*high - *low) / *low, 0.005) << *low << " to " << *high << " mGal";
}

// A DEM point 4 m from the station and 30 m higher (a DEM error, or a cliff)
// used to survive in place of the station and raise the surface by 30 m right
// beside it (2.73 against 0.18 mGal in one survey). Where the two fall in one
// cluster of the scan it is the one removed, and the correction is within
// 0.5 % of that of the terrain without it (the extra point may still change
// which other points form a cluster). Where a cluster boundary falls between
// them (a point 3-10 m west of the station in x begins a cluster that ends
// before the DEM point) both stay, as the scan's rules have it.
TEST(StationComputation, NearbyPointDoesNotReplaceTheStationElevation) {
    const Terrain without = randomTerrain({});
    const Terrain with = randomTerrain({{-0.004, 0.0, STATION_ELEVATION_KM + 0.03}});
    int removed = 0;
    for (int degrees = 0; degrees < 360; degrees += 15) {
        const Computed a = compute(without, degrees);
        const Computed b = compute(with, degrees);
        EXPECT_TRUE(b.stationIsVertex) << degrees << " degrees";
        if (b.cliffIsVertex)
            continue;
        ++removed;
        EXPECT_NEAR(b.correction, a.correction, 0.005 * a.correction) << degrees << " degrees";
    }
    EXPECT_GE(removed, 20);
}

}  // namespace
}  // namespace korvel
