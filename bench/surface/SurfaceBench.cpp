// Timing of the surface model on station-sized point sets. The triangulation
// runs with both circle searches: the scan of every slot, which tests every
// live triangle for every point and so grows with the square of the number of
// points, and the sweep, which tests only the triangles a point still to
// come can delete. The program ends with the two side by side.
#include <benchmark/benchmark.h>

#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "SideBySide.hpp"
#include "surface/ReplicateRemoval.hpp"
#include "surface/SortByPosition.hpp"
#include "surface/Triangulator.hpp"
#include "tests/surface/PointPatterns.hpp"

namespace korvel {
namespace {

// A point set sorted by position, the order in which the run inserts its
// points. The replicate removal is left out so that every point is
// triangulated (a random pair within 10 m would otherwise be thinned).
struct PreparedPoints {
    PointSet points;
    int n = 0;
};

PreparedPoints prepare(const std::vector<ElevationPoint>& list) {
    PreparedPoints prepared{test::toPointSet(list), static_cast<int>(list.size())};
    sortByPosition(prepared.points, prepared.n);
    return prepared;
}

// 2900 random points over a 30 km square (fixed seed).
std::vector<ElevationPoint> randomStation() {
    return test::randomPoints(2900, 2900, 15.0);
}

// The 384-point type 2 station grid (12 x 12 at 0.5 km with a 16 x 16 core at
// 0.125 km), the station point, and 2515 random points over a 30 km square
// (fixed seed).
std::vector<ElevationPoint> gridStation() {
    auto list = test::stationGrid(2, 0.0);
    list.push_back({0.0, 0.0, 0.2});
    const auto scatter = test::randomPoints(2515, 2515, 15.0);
    list.insert(list.end(), scatter.begin(), scatter.end());
    return list;
}

// A 50 x 58 lattice at 0.1 km, rotated by 30 degrees, and the same unrotated
// (columns of equal x, cocircular cells throughout).
std::vector<ElevationPoint> rotatedLattice() {
    return test::lattice(50, 58, 0.1, 0.1, 30.0 * std::numbers::pi / 180.0, -2.0, -3.0);
}
std::vector<ElevationPoint> plainLattice() {
    return test::lattice(50, 58, 0.1, 0.1, 0.0, -2.5, -2.9);
}

// The type 2 station grid and the station point on a 55 x 46 DEM lattice at
// 0.18 km (2915 points, of which the triangulation takes 2900), axis-aligned.
std::vector<ElevationPoint> gridOnLattice() {
    auto list = test::stationGrid(2, 0.0);
    list.push_back({0.0, 0.0, 0.2});
    const auto dem = test::lattice(55, 46, 0.18, 0.18, 0.0, -4.95, -4.14);
    list.insert(list.end(), dem.begin(), dem.end());
    list.resize(2900);
    return list;
}

// The first 2900 points within 5 km of the station of a 25 m lattice with
// +-3 m of position noise, taken row by row from the south as a file lists
// them: a strip about 10 km long and 0.2 km wide (the shape of the station of
// the whole-station benchmark of the run). Fixed seed.
std::vector<ElevationPoint> noisyLatticeStrip() {
    std::mt19937_64 random(25);
    std::uniform_real_distribution<double> noise(-0.003, 0.003);
    std::vector<ElevationPoint> list;
    for (int row = 0; list.size() < 2900; ++row) {
        for (int column = 0; column < 1000 && list.size() < 2900; ++column) {
            const double x = -12.5 + 0.025 * column + noise(random);
            const double y = -0.1 + 0.025 * row + noise(random);
            if (x * x + y * y <= 25.0)
                list.push_back({x, y, 0.5});
        }
    }
    return list;
}

void runTriangulation(benchmark::State& state, const PreparedPoints& prepared,
                      CircleSearch search) {
    Triangulator triangulator(search);
    Triangulation result;
    NoComputationEvents quiet;
    for (auto _ : state) {
        triangulator.triangulate(prepared.points, prepared.n, result, quiet);
        benchmark::DoNotOptimize(result.triangleCount);
    }
    state.counters["points"] = prepared.n;
    state.counters["tests/point"] =
        static_cast<double>(triangulator.circleTests()) / std::max(prepared.n, 1);
    state.counters["repairs"] = triangulator.repairedInsertions();
}

void registerTriangulation(const char* name, const std::vector<ElevationPoint>& list) {
    // The prepared points live as long as the program.
    const auto* prepared = new PreparedPoints(prepare(list));
    for (const auto& [variant, search] :
         {std::pair{bench::STRAIGHTFORWARD, CircleSearch::EverySlot},
          std::pair{bench::ACCELERATED, CircleSearch::Sweep}}) {
        const std::string full = std::string("Triangulate/") + name + "/" + variant;
        benchmark::RegisterBenchmark(full.c_str(),
                                     [prepared, search](benchmark::State& state) {
                                         runTriangulation(state, *prepared, search);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
}

// Sorting and replicate removal, including the copy of the unsorted set that
// every iteration starts from.
void BM_SortAndRemoveReplicates2900(benchmark::State& state) {
    const PointSet unsorted = test::toPointSet(gridStation());
    const int n = unsorted.pointCount;
    NoComputationEvents quiet;
    for (auto _ : state) {
        PointSet points = unsorted;
        benchmark::DoNotOptimize(sortAndRemoveReplicates(points, n, REPLICATE_TOLERANCE, quiet));
    }
}
BENCHMARK(BM_SortAndRemoveReplicates2900)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvel

int main(int argc, char** argv) {
    korvel::registerTriangulation("Random2900", korvel::randomStation());
    korvel::registerTriangulation("Grid384PlusRandom2515", korvel::gridStation());
    korvel::registerTriangulation("Lattice50x58Rotated30", korvel::rotatedLattice());
    korvel::registerTriangulation("Lattice50x58", korvel::plainLattice());
    korvel::registerTriangulation("Grid384OnLattice", korvel::gridOnLattice());
    korvel::registerTriangulation("NoisyLatticeStrip2900", korvel::noisyLatticeStrip());
    return korvel::bench::runSideBySide(argc, argv);
}
