// The prisms of real stations: stations of the synthetic 25 m DEM survey
// (the terrain, noise and file order of tools/make_survey), their points
// gathered, sorted and triangulated as the program does, every prism, the
// station's correction and each bin against the long-double quadrature.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "ConsoleSink.hpp"
#include "NumericalPrism.hpp"
#include "PointSet.hpp"
#include "PrismKernel.hpp"
#include "ReplicateRemoval.hpp"
#include "Settings.hpp"
#include "TerrainCorrection.hpp"
#include "Triangulator.hpp"

namespace korvel {
namespace {

// The survey's lattice: spacing and south-west corner, metres.
constexpr double SPACING_M = 25.0;
constexpr double ORIGIN_X_M = 400000.0;
constexpr double ORIGIN_Y_M = 5000000.0;
// Kilometres per metre as the program holds it (single-precision 0.001).
constexpr double KM_PER_M = 0.0010000000474974513;
// Replicates closer than this are removed, km.
constexpr double REPLICATE_TOLERANCE_KM = 0.001;

// Terrain height, metres, at plane position (x, y) metres: rolling hills on
// a regional slope.
double terrain(double x, double y) {
    const double u = (x - ORIGIN_X_M) / 1000.0;
    const double v = (y - ORIGIN_Y_M) / 1000.0;
    return 300.0 + 12.0 * u - 5.0 * v + 120.0 * std::sin(u / 1.7) * std::cos(v / 2.3) +
           60.0 * std::sin((u + v) / 0.9);
}

struct SurveyStation {
    double xM, yM;     // position, metres
    double radiusM;    // radius of the terrain taken, metres
};

// The station point, then the lattice records within the radius in file
// order (rows north to south), up to the capacity; heights with the survey's
// noise, rounded as the file writes them.
PointSet gatherSurveyPoints(const SurveyStation& station, int side) {
    PointSet points;
    const double stationZ = std::round(terrain(station.xM, station.yM) * 10.0) / 10.0;
    points.pointCount = 1;
    points.gridPointCount = 1;
    points.setPoint(1, {0.0, 0.0, stationZ * KM_PER_M});
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> noise(-1.5, 1.5);
    for (int r = 0; r < side; ++r) {
        const double y = ORIGIN_Y_M + SPACING_M * (side - 1 - r);
        for (int c = 0; c < side; ++c) {
            const double x = ORIGIN_X_M + SPACING_M * c;
            const double z = std::round((terrain(x, y) + noise(rng)) * 100.0) / 100.0;
            const double dx = (x - station.xM) * KM_PER_M;
            const double dy = (y - station.yM) * KM_PER_M;
            if (!(dx * dx + dy * dy <= (station.radiusM * KM_PER_M) * (station.radiusM * KM_PER_M)))
                continue;
            if (points.pointCount == MAX_POINTS)
                return points;
            ++points.pointCount;
            points.setPoint(points.pointCount, {dx, dy, z * KM_PER_M});
        }
    }
    return points;
}

struct Accuracy {
    double worstPrism = 0.0;  // relative
    double total = 0.0;       // relative
    double worstBin = 0.0;    // relative
    int prisms = 0;
    int bins = 0;
};

Accuracy stationAccuracy(const SurveyStation& station, int side) {
    PointSet points = gatherSurveyPoints(station, side);
    NullConsole console;
    const double stationKm = points.z[1];
    points.pointCount = sortAndRemoveReplicates(points, points.pointCount, REPLICATE_TOLERANCE_KM,
                                                console, ElevationPoint{0.0, 0.0, stationKm});
    Triangulation surface;
    triangulate(points, points.pointCount, surface, console);

    const TerrainParameters parameters{stationKm, station.radiusM * KM_PER_M,
                                       BUILT_IN_ROCK_DENSITY, BUILT_IN_WATER_DENSITY};
    RadialHistogram histogram;
    double correction = 0.0;
    sumTerrainCorrection(surface, parameters, histogram, correction, console);

    // The same triangles as the summation takes (all land, all near field).
    const long double scale = static_cast<long double>(BUILT_IN_ROCK_DENSITY * GRAVITY_FACTOR);
    std::vector<long double> bins(histogram.binContribution.size(), 0.0L);
    long double total = 0.0L;
    Accuracy accuracy;
    for (int i = 1; i <= surface.triangleCount; ++i) {
        const Triangle& t = surface.triangles[i];
        if (t.v1 < 4 || !(surface.circles[i].radiusSquared < surface.extent))
            continue;
        double x[3], y[3], z[3];
        const int numbers[3] = {t.v1, t.v2, t.v3};
        for (int k = 0; k < 3; ++k) {
            const ElevationPoint& v = surface.vertices[numbers[k]];
            x[k] = v.x;
            y[k] = v.y;
            z[k] = v.z - stationKm;
            EXPECT_GT(v.z, 0.0);
        }
        const double xc = (x[0] + x[1] + x[2]) / 3.0;
        const double yc = (y[0] + y[1] + y[2]) / 3.0;
        const double distance = std::sqrt(xc * xc + yc * yc);
        if (!(distance < parameters.maxRadius))
            continue;
        const long double expected = testing::extendedPrismIntegral(x, y, z);
        const double value = prismAttraction(x, y, z);
        if (expected != 0.0L) {
            accuracy.worstPrism = std::fmax(
                accuracy.worstPrism,
                static_cast<double>(std::fabs((value - expected) / expected)));
        }
        ++accuracy.prisms;
        total += expected * scale;
        bins[static_cast<int>(std::trunc(distance) + 1.0)] += expected * scale;
    }
    accuracy.total = static_cast<double>(std::fabs((correction - total) / total));
    for (std::size_t n = 0; n < bins.size(); ++n) {
        if (bins[n] == 0.0L)
            continue;
        ++accuracy.bins;
        accuracy.worstBin =
            std::fmax(accuracy.worstBin,
                      static_cast<double>(std::fabs((histogram.binContribution[n] - bins[n]) / bins[n])));
    }
    return accuracy;
}

TEST(SurveyStation, PrismsTotalAndBinsAgreeWithTheExtendedPrecisionQuadrature) {
    // Stations of the 1000-station survey's DEM (1000 x 1000 records): a
    // 1.5 km radius, as the benchmark runs it, and a 3 km one whose outer
    // bins hold the most distant prisms.
    const SurveyStation stations[] = {
        {412345.0, 5011234.0, 1500.0},
        {405210.0, 5019870.0, 1500.0},
        {418900.0, 5004100.0, 3000.0},
    };
    for (const SurveyStation& station : stations) {
        const Accuracy a = stationAccuracy(station, 1000);
        std::printf("station %.0f %.0f r %.0f m: %d prisms, worst %.2e; total %.2e; %d bins, worst %.2e\n",
                    station.xM, station.yM, station.radiusM, a.prisms, a.worstPrism, a.total, a.bins,
                    a.worstBin);
        EXPECT_GT(a.prisms, 4000);
        // Every prism to 1e-12 (the closed form alone: 1.2e-4 on the flattest).
        EXPECT_LT(a.worstPrism, 1e-12);
        EXPECT_LT(a.total, 1e-12);
        EXPECT_LT(a.worstBin, 1e-12);
    }
}

}  // namespace
}  // namespace korvel
