// Cost of the prism kernel per prism on each instruction set, beside the
// closed form edge by edge (kept in the tests as the second evaluation), over
// the prisms of one full station; and of the summation over the station.
// Prints the figures side by side with their ratios after the report.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "EdgeStripPrism.hpp"
#include "PrismKernel.hpp"
#include "Settings.hpp"
#include "TerrainCorrection.hpp"

namespace korvel {
namespace {

// A station near full capacity: a square grid of cells x cells cells (5408
// triangles for 52), every slot used, over hills that cross sea level.
Triangulation hillySurface(int cells, double spacing) {
    Triangulation surface;
    surface.vertices[1] = {-1000.0, -1000.0, 0.0};
    surface.vertices[2] = {1000.0, -1000.0, 0.0};
    surface.vertices[3] = {0.0, 1000.0, 0.0};
    auto number = [cells](int i, int j) { return 4 + i * (cells + 1) + j; };
    const double half = 0.5 * cells * spacing;
    for (int i = 0; i <= cells; ++i) {
        for (int j = 0; j <= cells; ++j) {
            const double x = i * spacing - half;
            const double y = j * spacing - half;
            surface.vertices[number(i, j)] = {x, y,
                                              0.3 * std::sin(0.4 * x) * std::cos(0.3 * y) + 0.05};
        }
    }
    int slot = 0;
    for (int i = 0; i < cells; ++i) {
        for (int j = 0; j < cells; ++j) {
            surface.triangles[++slot] = {number(i, j), number(i, j + 1), number(i + 1, j + 1)};
            surface.triangles[++slot] = {number(i, j), number(i + 1, j), number(i + 1, j + 1)};
        }
    }
    surface.triangleCount = slot;
    surface.extent = cells * spacing;
    for (int i = 1; i <= slot; ++i)
        surface.circles[i].radiusSquared = 0.5 * spacing * spacing;
    return surface;
}

// The prisms of the full station with 0.25 km spacing, heights relative to
// the station 0.1 km up.
struct StationPrismList {
    std::vector<double> x, y, z;  // 3 per prism
    std::size_t count = 0;
};

StationPrismList stationPrisms() {
    const Triangulation surface = hillySurface(52, 0.25);
    StationPrismList list;
    for (int i = 1; i <= surface.triangleCount; ++i) {
        const Triangle& t = surface.triangles[i];
        for (const int v : {t.v1, t.v2, t.v3}) {
            list.x.push_back(surface.vertices[v].x);
            list.y.push_back(surface.vertices[v].y);
            list.z.push_back(surface.vertices[v].z - 0.1);
        }
        ++list.count;
    }
    return list;
}

void reportPerPrism(benchmark::State& state, std::size_t count) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
    state.counters["ns_per_prism"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The kernel over a batch of the station's prisms on one instruction set.
void kernelPerPrism(benchmark::State& state, KernelPath path) {
    const StationPrismList list = stationPrisms();
    PrismBatch batch;
    for (std::size_t p = 0; p < list.count; ++p)
        batch.add(&list.x[3 * p], &list.y[3 * p], &list.z[3 * p]);
    std::vector<double> values;
    for (auto _ : state) {
        batch.evaluate(values, path);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetLabel(kernelPathName(path));
    reportPerPrism(state, list.count);
}

// The previous kernel, the closed form edge by edge, on the same prisms.
void BM_PerPrism_EdgeStrips(benchmark::State& state) {
    const StationPrismList list = stationPrisms();
    for (auto _ : state) {
        for (std::size_t p = 0; p < list.count; ++p)
            benchmark::DoNotOptimize(
                testing::edgeStripPrismAttraction(&list.x[3 * p], &list.y[3 * p], &list.z[3 * p]));
    }
    reportPerPrism(state, list.count);
}
BENCHMARK(BM_PerPrism_EdgeStrips)->Unit(benchmark::kMillisecond);

void BM_SumTerrainCorrection(benchmark::State& state, bool batched) {
    const Triangulation surface = hillySurface(52, static_cast<double>(state.range(0)) / 1000.0);
    TerrainParameters parameters{0.1, 50.0, BUILT_IN_ROCK_DENSITY, BUILT_IN_WATER_DENSITY};
    parameters.batchPrisms = batched;
    NoComputationEvents events;
    for (auto _ : state) {
        const TerrainCorrectionSum sum = sumTerrainCorrection(surface, parameters, events);
        benchmark::DoNotOptimize(sum.terrainCorrection);
    }
    state.SetItemsProcessed(state.iterations() * surface.triangleCount);
}
// 0.25 km spacing: all near field; 0.7 km: the outer triangles are far field.
// Batched: the program; each prism on its own: the straightforward variant.
BENCHMARK_CAPTURE(BM_SumTerrainCorrection, Batched, true)
    ->Arg(250)
    ->Arg(700)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SumTerrainCorrection, EachPrismAlone, false)
    ->Arg(250)
    ->Arg(700)
    ->Unit(benchmark::kMillisecond);

// Keeps the nanoseconds per prism of each run for the table at the end.
class PerPrismReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        benchmark::ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto found = run.counters.find("ns_per_prism");
            if (found != run.counters.end())
                perPrism_[run.benchmark_name()] = found->second.value * 1e9;
        }
    }
    void printTable() const {
        const auto old = perPrism_.find("BM_PerPrism_EdgeStrips");
        if (old == perPrism_.end())
            return;
        std::printf("\nPer prism on one core (automatic path here: %s):\n",
                    kernelPathName(automaticKernelPath()));
        for (const auto& [name, ns] : perPrism_) {
            std::printf("%-40s %9.1f ns %8.1fx faster than the edge strips\n", name.c_str(), ns,
                        old->second / ns);
        }
    }

  private:
    std::map<std::string, double> perPrism_;
};

}  // namespace
}  // namespace korvel

int main(int argc, char** argv) {
    using korvel::KernelPath;
    for (const KernelPath path : {KernelPath::SCALAR, KernelPath::AVX2, KernelPath::AVX512}) {
        if (!korvel::kernelPathAvailable(path))
            continue;
        benchmark::RegisterBenchmark(
            (std::string("BM_PerPrism_Kernel/") + korvel::kernelPathName(path)).c_str(),
            [path](benchmark::State& state) { korvel::kernelPerPrism(state, path); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    korvel::PerPrismReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}
