// One station of a rugged 90 m DEM at 10 km, on one core: the raster terrain
// model (every cell, graded by distance) at the grading ratios 8 and 16,
// beside the file-based station of the same terrain (2900 points thinned
// evenly over the circle, sorted, triangulated and summed), in one run so
// that their ratio is measured on the same machine at the same moment.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "common/PointSet.hpp"
#include "common/Settings.hpp"
#include "gravity/TerrainCorrection.hpp"
#include "surface/ReplicateRemoval.hpp"
#include "surface/Triangulator.hpp"
#include "terrain/RasterTerrain.hpp"

namespace korvel {
namespace {

constexpr double CELL_KM = 0.09;       // the DEM's spacing, km (3 arc-seconds)
constexpr double RADIUS_KM = 10.0;     // the station's radius, km
constexpr std::int64_t HALF = 125;     // nodes either side of the station
constexpr std::int64_t CENTRE = 1000;  // the station's node

// Rugged relief, km: ridges and valleys of a few km and a few hundred m.
double relief(double e, double n) {
    return 1.5 + 0.35 * std::sin(0.9 * e) * std::cos(0.7 * n) + 0.2 * std::sin(2.3 * e + 1.1 * n) +
           0.08 * std::cos(5.1 * n - 3.0 * e) + 0.02 * e;
}

class PlaneFrame : public terrain::NodeFrame {
  public:
    void place(std::int64_t column, std::int64_t row, double& east, double& north) const override {
        east = static_cast<double>(column - CENTRE) * CELL_KM;
        north = -static_cast<double>(row - CENTRE) * CELL_KM;
    }
};

terrain::DemWindow window(const PlaneFrame& frame) {
    terrain::DemWindow w;
    w.firstColumn = w.firstRow = CENTRE - HALF;
    w.columns = w.rows = 2 * HALF + 1;
    w.elevationKm.resize(static_cast<std::size_t>(w.columns * w.rows));
    for (std::int64_t r = 0; r < w.rows; ++r) {
        for (std::int64_t c = 0; c < w.columns; ++c) {
            double e, n;
            frame.place(w.firstColumn + c, w.firstRow + r, e, n);
            w.elevationKm[static_cast<std::size_t>(r * w.columns + c)] = relief(e, n);
        }
    }
    return w;
}

void BM_RasterStation(benchmark::State& state) {
    const PlaneFrame frame;
    const terrain::DemWindow w = window(frame);
    terrain::RasterStation s;
    s.column = s.row = static_cast<double>(CENTRE) + 0.3;
    s.elevationKm = relief(0.3 * CELL_KM, -0.3 * CELL_KM);
    s.radiusKm = RADIUS_KM;
    s.rockDensity = BUILT_IN_ROCK_DENSITY;
    s.waterDensity = BUILT_IN_WATER_DENSITY;
    terrain::Grading grading;
    grading.blockDistanceRatio = static_cast<double>(state.range(0));
    terrain::RasterWorkspace room;
    std::int64_t prisms = 0;
    for (auto _ : state) {
        const terrain::RasterCorrection tc = terrain::rasterTerrainCorrection(w, frame, s, grading, room);
        prisms = tc.prisms;
        benchmark::DoNotOptimize(tc.terrainCorrection);
    }
    state.counters["prisms"] = static_cast<double>(prisms);
}
BENCHMARK(BM_RasterStation)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

// The same terrain as a file-based station: the station and the DEM's nodes
// within the radius thinned evenly to the capacity (every k-th column and
// row), as korvel-prep's coarse-to-fine file gives them.
void BM_FileBasedStation(benchmark::State& state) {
    PointSet gathered;
    int n = 0;
    gathered.setPoint(++n, {0.0, 0.0, relief(0.0, 0.0)});
    const int step = 3;  // 3 x 90 m: about 2900 nodes within 10 km
    for (std::int64_t r = -HALF; r <= HALF && n < MAX_POINTS; r += step) {
        for (std::int64_t c = -HALF; c <= HALF && n < MAX_POINTS; c += step) {
            const double e = static_cast<double>(c) * CELL_KM;
            const double no = static_cast<double>(r) * CELL_KM;
            if (e * e + no * no < RADIUS_KM * RADIUS_KM && (r != 0 || c != 0))
                gathered.setPoint(++n, {e, no, relief(e, no)});
        }
    }
    gathered.pointCount = n;
    gathered.gridPointCount = 1;
    const TerrainParameters parameters{relief(0.0, 0.0), RADIUS_KM, BUILT_IN_ROCK_DENSITY,
                                       BUILT_IN_WATER_DENSITY};
    Triangulator triangulator(CircleSearch::Sweep);
    Triangulation surface;
    NoComputationEvents quiet;
    for (auto _ : state) {
        PointSet points = gathered;
        points.pointCount =
            sortAndRemoveReplicates(points, points.pointCount, REPLICATE_TOLERANCE, quiet);
        triangulator.triangulate(points, points.pointCount, surface, quiet);
        const TerrainCorrectionSum sum = sumTerrainCorrection(surface, parameters, quiet);
        benchmark::DoNotOptimize(sum.terrainCorrection);
    }
    state.counters["points"] = n;
}
BENCHMARK(BM_FileBasedStation)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvel
