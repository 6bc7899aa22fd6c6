// One whole station of 2900 points after gathering: sorting and replicate
// removal, triangulation and the terrain correction summation, the
// straightforward way (every triangle tested at every insertion, every prism on
// its own) and the accelerated one, side by side.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "SideBySide.hpp"
#include "common/RadialHistogram.hpp"
#include "common/Settings.hpp"
#include "gravity/TerrainCorrection.hpp"
#include "surface/ReplicateRemoval.hpp"
#include "surface/Triangulator.hpp"
#include "tests/surface/PointPatterns.hpp"

namespace korvel {
namespace {

// Station elevation, km.
constexpr double STATION_ELEVATION = 0.5;
// Radius of the terrain taken into account, km: the scatter reaches 15 km
// along the axes, 21 km in the corners.
constexpr double MAX_RADIUS = 18.0;

// The points as gathering leaves them: the 384-point type 2 grid, the station
// point, then 2515 random points over a 30 km square (fixed seed), in that
// order, unsorted; elevations 0-1 km.
PointSet gatheredStation() {
    auto list = test::stationGrid(2, 0.0);
    list.push_back({0.0, 0.0, STATION_ELEVATION});
    const auto scatter = test::randomPoints(2515, 2515, 15.0);
    list.insert(list.end(), scatter.begin(), scatter.end());
    PointSet points = test::toPointSet(list);
    points.gridPointCount = 385;
    return points;
}

void runStation(benchmark::State& state, CircleSearch search) {
    const PointSet gathered = gatheredStation();
    // The accelerated station also batches its prisms.
    const TerrainParameters parameters{STATION_ELEVATION, MAX_RADIUS, BUILT_IN_ROCK_DENSITY,
                                       BUILT_IN_WATER_DENSITY};
    const PrismOptions options{.batchPrisms = search == CircleSearch::Sweep};
    PrismBatch batch;
    Triangulator triangulator(search);
    Triangulation surface;
    NoComputationEvents quiet;
    for (auto _ : state) {
        PointSet points = gathered;
        points.pointCount =
            sortAndRemoveReplicates(points, points.pointCount, REPLICATE_TOLERANCE, quiet);
        triangulator.triangulate(points, points.pointCount, surface, quiet);
        const TerrainCorrectionSum sum =
            sumTerrainCorrection(surface, parameters, options, quiet, batch);
        benchmark::DoNotOptimize(sum.terrainCorrection);
    }
}

void registerStation() {
    for (const auto& [variant, search] :
         {std::pair{bench::STRAIGHTFORWARD, CircleSearch::EverySlot},
          std::pair{bench::ACCELERATED, CircleSearch::Sweep}}) {
        const std::string name = std::string("Station2900/SortTriangulateSum/") + variant;
        benchmark::RegisterBenchmark(
            name.c_str(), [search](benchmark::State& state) { runStation(state, search); })
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
}

}  // namespace
}  // namespace korvel

int main(int argc, char** argv) {
    korvel::registerStation();
    return korvel::bench::runSideBySide(argc, argv);
}
