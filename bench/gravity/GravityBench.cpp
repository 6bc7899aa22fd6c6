// Cost of the closed-form prism and of the summation over a full station.
#include <benchmark/benchmark.h>

#include <cmath>

#include "PrismKernel.hpp"
#include "Settings.hpp"
#include "TerrainCorrection.hpp"

namespace korvel {
namespace {

// One general prism (sloping face, station outside): every edge takes the
// general form with its two edge-log integrals.
void BM_PrismAttraction(benchmark::State& state) {
    double x[3] = {2.0, 3.0, 2.2};
    double y[3] = {1.0, 2.0, 3.0};
    double z[3] = {0.4, 0.2, 0.6};
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(prismAttraction(x, y, z));
    }
}
BENCHMARK(BM_PrismAttraction);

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

void BM_SumTerrainCorrection(benchmark::State& state) {
    const double spacing = static_cast<double>(state.range(0)) / 1000.0;  // km
    const Triangulation surface = hillySurface(52, spacing);
    const TerrainParameters parameters{0.1, 50.0, BUILT_IN_ROCK_DENSITY, BUILT_IN_WATER_DENSITY};
    NullConsole console;
    for (auto _ : state) {
        RadialHistogram histogram;
        double correction = 0.0;
        sumTerrainCorrection(surface, parameters, histogram, correction, console);
        benchmark::DoNotOptimize(correction);
    }
    state.SetItemsProcessed(state.iterations() * surface.triangleCount);
}
// 0.25 km spacing: all near field; 0.7 km: the outer triangles are far field.
BENCHMARK(BM_SumTerrainCorrection)->Arg(250)->Arg(700)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvel
