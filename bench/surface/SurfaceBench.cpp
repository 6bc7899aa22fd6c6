// Timing of the surface model on station-sized point sets: the literal
// circle scan tests every live triangle for every point, so triangulation
// grows with the square of the number of points.
#include <benchmark/benchmark.h>

#include <vector>

#include "PointPatterns.hpp"
#include "ReplicateRemoval.hpp"
#include "SortByX.hpp"
#include "Triangulator.hpp"

namespace korvel {
namespace {

// A point set in x order, the order in which the run inserts its points. The
// replicate removal is left out so that every point is triangulated (a random
// pair within 10 m would otherwise be thinned).
struct PreparedPoints {
    PointSet points;
    int n = 0;
};

PreparedPoints prepare(const std::vector<ElevationPoint>& list) {
    PreparedPoints prepared{testing::toPointSet(list), static_cast<int>(list.size())};
    sortByX(prepared.points, prepared.n);
    return prepared;
}

// 2900 random points over a 30 km square (fixed seed).
std::vector<ElevationPoint> randomStation() {
    return testing::randomPoints(2900, 2900, 15.0);
}

// The 384-point station grid (12 x 12 at 0.5 km with a 16 x 16 core at
// 0.125 km) plus 2515 random points over a 30 km square (fixed seed).
std::vector<ElevationPoint> gridStation() {
    auto list = testing::stationGrid(2, 0.0);
    const auto scatter = testing::randomPoints(2515, 2515, 15.0);
    list.insert(list.end(), scatter.begin(), scatter.end());
    return list;
}

void runTriangulation(benchmark::State& state, const PreparedPoints& prepared) {
    Triangulator triangulator;
    Triangulation result;
    NullConsole quiet;
    for (auto _ : state) {
        triangulator.triangulate(prepared.points, prepared.n, result, quiet);
        benchmark::DoNotOptimize(result.triangleCount);
    }
    state.counters["points"] = prepared.n;
    state.counters["repairs"] = triangulator.repairedInsertions();
}

void BM_TriangulateRandom2900(benchmark::State& state) {
    runTriangulation(state, prepare(randomStation()));
}
BENCHMARK(BM_TriangulateRandom2900)->Unit(benchmark::kMillisecond);

void BM_TriangulateGrid384PlusRandom2515(benchmark::State& state) {
    runTriangulation(state, prepare(gridStation()));
}
BENCHMARK(BM_TriangulateGrid384PlusRandom2515)->Unit(benchmark::kMillisecond);

// Sorting and replicate removal, including the copy of the unsorted set that
// every iteration starts from.
void BM_SortAndRemoveReplicates2900(benchmark::State& state) {
    const PointSet unsorted = testing::toPointSet(gridStation());
    const int n = unsorted.pointCount;
    NullConsole quiet;
    for (auto _ : state) {
        PointSet points = unsorted;
        benchmark::DoNotOptimize(sortAndRemoveReplicates(points, n, REPLICATE_TOLERANCE, quiet));
    }
}
BENCHMARK(BM_SortAndRemoveReplicates2900)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvel
