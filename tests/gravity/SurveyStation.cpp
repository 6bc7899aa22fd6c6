#include "SurveyStation.hpp"

#include <cmath>
#include <random>

#include "common/ComputationEvents.hpp"
#include "common/PointSet.hpp"
#include "surface/ReplicateRemoval.hpp"
#include "surface/Triangulator.hpp"

namespace korvel::testing {

namespace {

// The survey's lattice: spacing and south-west corner, metres.
constexpr double SPACING_M = 25.0;
constexpr double ORIGIN_X_M = 400000.0;
constexpr double ORIGIN_Y_M = 5000000.0;
// Kilometres per metre as the program holds it (single-precision 0.001).
constexpr double KM_PER_M = 0.0010000000474974513;
// Replicates closer than this are removed, km.
constexpr double REPLICATE_TOLERANCE_KM = 0.001;
// Seed of the survey's noise (bench/run_survey.sh).
constexpr unsigned SURVEY_SEED = 11;

// Terrain height, metres, at plane position (x, y) metres: rolling hills on
// a regional slope.
double terrain(double x, double y) {
    const double u = (x - ORIGIN_X_M) / 1000.0;
    const double v = (y - ORIGIN_Y_M) / 1000.0;
    return 300.0 + 12.0 * u - 5.0 * v + 120.0 * std::sin(u / 1.7) * std::cos(v / 2.3) +
           60.0 * std::sin((u + v) / 0.9);
}

// The station point, then the lattice records within the radius in file
// order (rows north to south), up to the capacity; heights with the survey's
// noise, rounded as the file writes them.
PointSet gatherSurveyPoints(const SurveyStation& station, int side) {
    PointSet points;
    const double stationZ = std::round(terrain(station.xM, station.yM) * 10.0) / 10.0;
    points.pointCount = 1;
    points.gridPointCount = 1;
    points.setPoint(1, {0.0, 0.0, stationZ * KM_PER_M});
    std::mt19937_64 rng(SURVEY_SEED);
    std::uniform_real_distribution<double> noise(-1.5, 1.5);
    const double radiusKm = station.radiusM * KM_PER_M;
    for (int r = 0; r < side; ++r) {
        const double y = ORIGIN_Y_M + SPACING_M * (side - 1 - r);
        for (int c = 0; c < side; ++c) {
            const double x = ORIGIN_X_M + SPACING_M * c;
            const double z = std::round((terrain(x, y) + noise(rng)) * 100.0) / 100.0;
            const double dx = (x - station.xM) * KM_PER_M;
            const double dy = (y - station.yM) * KM_PER_M;
            if (!(dx * dx + dy * dy <= radiusKm * radiusKm))
                continue;
            if (points.pointCount == MAX_POINTS)
                return points;
            ++points.pointCount;
            points.setPoint(points.pointCount, {dx, dy, z * KM_PER_M});
        }
    }
    return points;
}

}  // namespace

SurveyStationSurface surveyStationSurface(const SurveyStation& station, int side) {
    PointSet points = gatherSurveyPoints(station, side);
    NoComputationEvents events;
    SurveyStationSurface result;
    result.stationKm = points.z[1];
    result.radiusKm = station.radiusM * KM_PER_M;
    points.pointCount = sortAndRemoveReplicates(points, points.pointCount, REPLICATE_TOLERANCE_KM,
                                                events, ElevationPoint{0.0, 0.0, result.stationKm});
    triangulate(points, points.pointCount, result.surface, events);
    return result;
}

SurveyPrisms surveyPrisms(const SurveyStationSurface& station) {
    const Triangulation& surface = station.surface;
    SurveyPrisms prisms;
    for (int i = 1; i <= surface.triangleCount; ++i) {
        const Triangle& t = surface.triangles[i];
        if (t.v1 < 4 || !(surface.circles[i].radiusSquared < surface.extent))
            continue;
        const int numbers[3] = {t.v1, t.v2, t.v3};
        double xc = 0.0, yc = 0.0;
        for (int k = 0; k < 3; ++k) {
            const ElevationPoint& v = surface.vertices[numbers[k]];
            xc += v.x;
            yc += v.y;
        }
        xc /= 3.0;
        yc /= 3.0;
        const double distance = std::sqrt(xc * xc + yc * yc);
        if (!(distance < station.radiusKm))
            continue;
        for (int k = 0; k < 3; ++k) {
            const ElevationPoint& v = surface.vertices[numbers[k]];
            prisms.x.push_back(v.x);
            prisms.y.push_back(v.y);
            prisms.z.push_back(v.z - station.stationKm);
        }
        prisms.centroidDistance.push_back(distance);
        ++prisms.count;
    }
    return prisms;
}

}  // namespace korvel::testing
