// The prisms of real stations: stations of the synthetic 25 m DEM survey,
// every prism, the station's correction and each bin against the
// long-double quadrature.
#include "tests/gravity/SurveyStation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "common/ComputationEvents.hpp"
#include "common/Settings.hpp"
#include "gravity/PrismKernel.hpp"
#include "gravity/TerrainCorrection.hpp"
#include "tests/gravity/NumericalPrism.hpp"

namespace korvel {
namespace {

using test::SurveyStation;

struct Accuracy {
    double worstPrism = 0.0;  // relative
    double total = 0.0;       // relative
    double worstBin = 0.0;    // relative
    std::size_t prisms = 0;
    int bins = 0;
};

Accuracy stationAccuracy(const SurveyStation& station, int side) {
    const test::SurveyStationSurface s = test::surveyStationSurface(station, side);
    const TerrainParameters parameters{s.stationKm, s.radiusKm, BUILT_IN_ROCK_DENSITY,
                                       BUILT_IN_WATER_DENSITY};
    NoComputationEvents events;
    const TerrainCorrectionSum sum = sumTerrainCorrection(s.surface, parameters, events);
    const RadialHistogram& histogram = sum.histogram;
    const double correction = sum.terrainCorrection;

    const test::SurveyPrisms prisms = test::surveyPrisms(s);
    const long double scale = static_cast<long double>(BUILT_IN_ROCK_DENSITY * GRAVITY_FACTOR);
    std::vector<long double> bins(histogram.binContribution.size(), 0.0L);
    long double total = 0.0L;
    Accuracy accuracy;
    accuracy.prisms = prisms.count;
    for (std::size_t p = 0; p < prisms.count; ++p) {
        const double* x = &prisms.x[3 * p];
        const double* y = &prisms.y[3 * p];
        const double* z = &prisms.z[3 * p];
        const long double expected = test::extendedPrismIntegral(x, y, z);
        const double value = prismAttraction(x, y, z);
        if (expected != 0.0L) {
            accuracy.worstPrism = std::fmax(
                accuracy.worstPrism, static_cast<double>(std::fabs((value - expected) / expected)));
        }
        total += expected * scale;
        bins[static_cast<int>(std::trunc(prisms.centroidDistance[p]) + 1.0)] += expected * scale;
    }
    accuracy.total = static_cast<double>(std::fabs((correction - total) / total));
    for (std::size_t n = 0; n < bins.size(); ++n) {
        if (bins[n] == 0.0L)
            continue;
        ++accuracy.bins;
        accuracy.worstBin = std::fmax(
            accuracy.worstBin,
            static_cast<double>(std::fabs((histogram.binContribution[n] - bins[n]) / bins[n])));
    }
    return accuracy;
}

TEST(SurveyStation, PrismsTotalAndBinsAgreeWithTheExtendedPrecisionQuadrature) {
    // Stations of the 1000-station survey's DEM (1000 x 1000 records): a
    // 1.5 km radius, as the benchmark runs it, and a 3 km one, whose first
    // 2900 records leave the station at the southern edge of its points with
    // triangles of 3 km by 25 m from it.
    const SurveyStation stations[] = {
        {412345.0, 5011234.0, 1500.0},
        {405210.0, 5019870.0, 1500.0},
        {418900.0, 5004100.0, 3000.0},
    };
    for (const SurveyStation& station : stations) {
        const Accuracy a = stationAccuracy(station, 1000);
        std::printf(
            "station at %.0f %.0f, radius %.0f m: %zu prisms, worst %.2e; total %.2e; "
            "%d bins, worst %.2e\n",
            station.xM, station.yM, station.radiusM, a.prisms, a.worstPrism, a.total, a.bins,
            a.worstBin);
        EXPECT_GT(a.prisms, 4000u);
        // Every prism to 1e-12 (the closed form alone: 1.2e-4 on the flattest).
        EXPECT_LT(a.worstPrism, 1e-12);
        EXPECT_LT(a.total, 1e-12);
        EXPECT_LT(a.worstBin, 1e-12);
    }
}

}  // namespace
}  // namespace korvel
