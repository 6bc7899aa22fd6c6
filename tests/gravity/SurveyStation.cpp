/*
 * Builds the terrain surface of one synthetic survey station, then extracts the prisms that its
 * summation would evaluate. Points are gathered around the station, sorted, cleared of replicates
 * and triangulated, and the prisms are read from the resulting tables. Plan coordinates are
 * relative to the station from the start, but elevations stay absolute until the prisms are
 * formed.
 */
#include "tests/gravity/SurveyStation.hpp"

#include <cmath>
#include <random>

#include "common/ComputationEvents.hpp"
#include "common/PointSet.hpp"
#include "common/Units.hpp"
#include "surface/ReplicateRemoval.hpp"
#include "surface/Triangulator.hpp"
#include "tools/SyntheticSurvey.hpp"

namespace korvel::test {

namespace {

// Seed of the survey's noise (bench/run_survey.sh).
constexpr unsigned SURVEY_SEED = 11;
// Kilometres per metre as the program holds it.
constexpr double KM_PER_M = KM_PER_UNIT[UNIT_METERS];

// The station point, then the lattice records within the radius in file
// order (rows north to south), up to the capacity; heights with the survey's
// noise, rounded as the file writes them.
PointSet gatherSurveyPoints(const SurveyStation& station, int side) {
    PointSet points;
    const double stationZ = std::round(tools::surveyTerrain(station.xM, station.yM) * 10.0) / 10.0;
    points.pointCount = 1;
    points.gridPointCount = 1;
    points.setPoint(1, {0.0, 0.0, stationZ * KM_PER_M});
    // A fresh generator with a fixed seed on each call makes the same station and side give the
    // same heights.
    std::mt19937_64 rng(SURVEY_SEED);
    const double radiusKm = station.radiusM * KM_PER_M;
    tools::forEachSurveyRecord(side, rng, [&](double x, double y, double noisyZ) {
        const double z = std::round(noisyZ * 100.0) / 100.0;
        const double dx = (x - station.xM) * KM_PER_M;
        const double dy = (y - station.yM) * KM_PER_M;
        if (!(dx * dx + dy * dy <= radiusKm * radiusKm))
            return true;
        // The station already holds one slot, so at most MAX_POINTS - 1 records fit; beyond that,
        // file order decides which are kept.
        if (points.pointCount == MAX_POINTS)
            return false;
        ++points.pointCount;
        points.setPoint(points.pointCount, {dx, dy, z * KM_PER_M});
        return true;
    });
    return points;
}

}  // namespace

SurveyStationSurface surveyStationSurface(const SurveyStation& station, int side) {
    PointSet points = gatherSurveyPoints(station, side);
    NoComputationEvents events;
    SurveyStationSurface result;
    // Read before the sort, after which index 1 need not be the station.
    result.stationKm = points.z[1];
    result.radiusKm = station.radiusM * KM_PER_M;
    points.pointCount = sortAndRemoveReplicates(points, points.pointCount, REPLICATE_TOLERANCE,
                                                events, ElevationPoint{0.0, 0.0, result.stationKm});
    triangulate(points, points.pointCount, result.surface, events);
    return result;
}

SurveyPrisms surveyPrisms(const SurveyStationSurface& station) {
    const Triangulation& surface = station.surface;
    SurveyPrisms prisms;
    for (int i = 1; i <= surface.triangleCount; ++i) {
        const Triangle& t = surface.triangles[i];
        // Vertices 1 to 3 belong to the enclosing triangle; testing v1 alone suffices because
        // vertex numbers ascend within a triangle.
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
        // Strict, so vertices (2,3), (4,3), (3,6) with centroid (3,4) are left out at radius 5 but
        // kept at 5.01.
        if (!(distance < station.radiusKm))
            continue;
        // Exactly three entries per accepted triangle keep the 3p + k indexing aligned with
        // centroidDistance.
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

}  // namespace korvel::test
