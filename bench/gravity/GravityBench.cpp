// Cost of the prism kernel per prism on each instruction set, beside the
// previous kernels: the closed form of the 1/r integrals alone (on every
// prism), and the closed form edge by edge (kept in the tests as the second
// evaluation); over the prisms of a station of the 25 m DEM survey and of a
// synthetic full station; and of the summation over those stations. Prints
// the figures side by side with their ratios after the report.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/Settings.hpp"
#include "gravity/PrismKernel.hpp"
#include "gravity/PrismKernelPaths.hpp"
#include "gravity/TerrainCorrection.hpp"
#include "tests/gravity/EdgeStripPrism.hpp"
#include "tests/gravity/SurveyStation.hpp"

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

// The prisms of one station, vertex k of prism p at x[3p + k] and so on.
struct StationPrismList {
    std::vector<double> x, y, z;  // 3 per prism
    std::size_t count = 0;
};

// The synthetic full station with 0.25 km spacing, heights relative to the
// station 0.1 km up.
StationPrismList hillyPrisms() {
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

// A station of the survey of bench/run_survey.sh (1.5 km radius, 2900 points).
const test::SurveyStation SURVEY_STATION{412345.0, 5011234.0, 1500.0};

StationPrismList surveyPrisms() {
    const test::SurveyPrisms prisms =
        test::surveyPrisms(test::surveyStationSurface(SURVEY_STATION, 1000));
    return {prisms.x, prisms.y, prisms.z, prisms.count};
}

StationPrismList stationPrisms(bool survey) {
    return survey ? surveyPrisms() : hillyPrisms();
}

void reportPerPrism(benchmark::State& state, std::size_t count) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
    state.counters["ns_per_prism"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The kernel over a batch of the station's prisms on one instruction set: the
// forms chosen, the prisms sorted into them and evaluated.
void kernelPerPrism(benchmark::State& state, KernelPath path, bool survey) {
    const StationPrismList list = stationPrisms(survey);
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

// The same, the prisms collected into the batch on every pass as the
// summation does.
void kernelPerPrismCollected(benchmark::State& state, KernelPath path, bool survey) {
    const StationPrismList list = stationPrisms(survey);
    PrismBatch batch;
    batch.reserve(list.count);
    std::vector<double> values;
    for (auto _ : state) {
        batch.clear();
        for (std::size_t p = 0; p < list.count; ++p)
            batch.add(&list.x[3 * p], &list.y[3 * p], &list.z[3 * p]);
        batch.evaluate(values, path);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetLabel(kernelPathName(path));
    reportPerPrism(state, list.count);
}

// The closed form of the 1/r integrals alone on every prism (the previous
// kernel), on one instruction set.
void closedFormPerPrism(benchmark::State& state, KernelPath path, bool survey) {
    const StationPrismList list = stationPrisms(survey);
    const std::size_t padded = (list.count + 7) / 8 * 8;
    std::vector<double> c[9];
    for (std::size_t p = 0; p < padded; ++p) {
        for (int k = 0; k < 3; ++k) {
            const bool real = p < list.count;
            c[k].push_back(real ? list.x[3 * p + k] : (k == 1 ? 1.0 : 0.0));
            c[3 + k].push_back(real ? list.y[3 * p + k] : (k == 2 ? 1.0 : 0.0));
            c[6 + k].push_back(real ? list.z[3 * p + k] : 0.0);
        }
    }
    const prismkernel::PrismLanes lanes{{c[0].data(), c[1].data(), c[2].data()},
                                        {c[3].data(), c[4].data(), c[5].data()},
                                        {c[6].data(), c[7].data(), c[8].data()}};
    std::vector<double> values(padded);
    for (auto _ : state) {
        switch (path) {
            case KernelPath::Avx512:
                prismkernel::evaluateFormAvx512(prismkernel::CLOSED_FORM, lanes, values.data(),
                                                padded);
                break;
            case KernelPath::Avx2:
                prismkernel::evaluateFormAvx2(prismkernel::CLOSED_FORM, lanes, values.data(),
                                              padded);
                break;
            default:
                prismkernel::evaluateFormScalar(prismkernel::CLOSED_FORM, lanes, values.data(),
                                                padded);
                break;
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetLabel(kernelPathName(path));
    reportPerPrism(state, list.count);
}

// The closed form edge by edge (the first kernel), on the same prisms.
void edgeStripsPerPrism(benchmark::State& state, bool survey) {
    const StationPrismList list = stationPrisms(survey);
    for (auto _ : state) {
        for (std::size_t p = 0; p < list.count; ++p)
            benchmark::DoNotOptimize(
                test::edgeStripPrismAttraction(&list.x[3 * p], &list.y[3 * p], &list.z[3 * p]));
    }
    reportPerPrism(state, list.count);
}
BENCHMARK_CAPTURE(edgeStripsPerPrism, Survey, true)
    ->Name("BM_PerPrism_EdgeStrips/survey")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(edgeStripsPerPrism, Hilly, false)
    ->Name("BM_PerPrism_EdgeStrips/hilly")
    ->Unit(benchmark::kMillisecond);

// The summation over the survey station's surface, batched (the program)
// and each prism on its own (the straightforward variant).
void BM_SumSurveyStation(benchmark::State& state, bool batched) {
    const test::SurveyStationSurface station = test::surveyStationSurface(SURVEY_STATION, 1000);
    const TerrainParameters parameters{station.stationKm, station.radiusKm, BUILT_IN_ROCK_DENSITY,
                                       BUILT_IN_WATER_DENSITY};
    const PrismOptions options{.batchPrisms = batched};
    PrismBatch batch;
    NoComputationEvents events;
    for (auto _ : state) {
        const TerrainCorrectionSum sum =
            sumTerrainCorrection(station.surface, parameters, options, events, batch);
        benchmark::DoNotOptimize(sum.terrainCorrection);
    }
    state.SetItemsProcessed(state.iterations() * station.surface.triangleCount);
}
BENCHMARK_CAPTURE(BM_SumSurveyStation, Batched, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SumSurveyStation, EachPrismAlone, false)->Unit(benchmark::kMillisecond);

void BM_SumTerrainCorrection(benchmark::State& state, bool batched) {
    const Triangulation surface = hillySurface(52, static_cast<double>(state.range(0)) / 1000.0);
    const TerrainParameters parameters{0.1, 50.0, BUILT_IN_ROCK_DENSITY, BUILT_IN_WATER_DENSITY};
    const PrismOptions options{.batchPrisms = batched};
    PrismBatch batch;
    NoComputationEvents events;
    for (auto _ : state) {
        const TerrainCorrectionSum sum =
            sumTerrainCorrection(surface, parameters, options, events, batch);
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
        std::printf("\nPer prism on one core (automatic path here: %s):\n",
                    kernelPathName(automaticKernelPath()));
        for (const char* station : {"survey", "hilly"}) {
            const auto old = perPrism_.find(std::string("BM_PerPrism_EdgeStrips/") + station);
            const auto closed = perPrism_.find(std::string("BM_PerPrism_ClosedForm/") + station +
                                               "/" + kernelPathName(automaticKernelPath()));
            if (old == perPrism_.end() || closed == perPrism_.end())
                continue;
            std::printf("%s station:%42s %14s\n", station, "vs edge strips", "vs closed form");
            for (const auto& [name, ns] : perPrism_) {
                if (name.find(std::string("/") + station) == std::string::npos)
                    continue;
                std::printf("  %-40s %8.1f ns %8.1fx %12.2fx\n", name.c_str(), ns, old->second / ns,
                            closed->second / ns);
            }
        }
    }

    bool hasPerPrism() const { return kernelNs("survey", automaticKernelPath()) > 0.0; }
    // The kernel's ns per prism, the prisms collected, on a path; 0 if not run.
    double kernelNs(const std::string& station, KernelPath path) const {
        const auto found =
            perPrism_.find("BM_PerPrism_KernelCollected/" + station + "/" + kernelPathName(path));
        return found == perPrism_.end() ? 0.0 : found->second;
    }

  private:
    std::map<std::string, double> perPrism_;
};

// GMT's gmtgravmag3d (Okabe's method) on the same triangles, when gmt is
// installed: the body between each triangle and the station level, seen
// from points beside the station. Its start-up is left out by timing 1 and
// then 1 + EXTRA observation points; returns ns per triangle and point, -1
// when gmt is not installed and -2 when it fails or cannot be timed.
double gmtPerTriangle(const StationPrismList& list) {
    if (std::system("command -v gmt >/dev/null 2>&1") != 0)
        return -1.0;
    char directory[] = "/tmp/korvel-gmt.XXXXXX";
    if (mkdtemp(directory) == nullptr)
        return -2.0;
    const std::string dir = directory;
    {
        std::ofstream vertices(dir + "/vertices.xyz");
        std::ofstream triangles(dir + "/triangles.txt");
        for (std::size_t p = 0; p < list.count; ++p) {
            for (int k = 0; k < 3; ++k) {
                vertices << 1000.0 * list.x[3 * p + k] << ' ' << 1000.0 * list.y[3 * p + k] << ' '
                         << 1000.0 * list.z[3 * p + k] << '\n';
            }
            triangles << 3 * p << ' ' << 3 * p + 1 << ' ' << 3 * p + 2 << '\n';
        }
    }
    constexpr int EXTRA = 40;  // observation points beyond the first
    constexpr int RUNS = 3;    // runs of gmt for each number of points
    auto run = [&](int points) {
        {
            std::ofstream observations(dir + "/points.xy");
            for (int i = 0; i < points; ++i)
                observations << 0.1 * i + 0.05 << " 0.05\n";
        }
        const std::string command = "cd " + dir +
                                    " && gmt gravmag3d vertices.xyz -Tvtriangles.txt -C2670 "
                                    "-Fpoints.xy -Z0 -L0 >out.txt 2>/dev/null";
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const auto end = std::chrono::steady_clock::now();
        return status == 0 ? std::chrono::duration<double, std::nano>(end - start).count() : -1.0;
    };
    // The fastest of a few runs each: gmt's start-up (loading its libraries
    // and settings) varies by more than the time of a few points.
    auto fastest = [&](int points) {
        double best = -1.0;
        for (int i = 0; i < RUNS; ++i) {
            const double t = run(points);
            if (t < 0.0)
                return -1.0;
            best = best < 0.0 || t < best ? t : best;
        }
        return best;
    };
    const double one = fastest(1);
    const double many = one < 0.0 ? -1.0 : fastest(1 + EXTRA);
    std::filesystem::remove_all(dir);
    if (one < 0.0 || many <= one)
        return -2.0;
    return (many - one) / (EXTRA * static_cast<double>(list.count));
}

}  // namespace
}  // namespace korvel

int main(int argc, char** argv) {
    using korvel::KernelPath;
    for (const bool survey : {true, false}) {
        const std::string station = survey ? "/survey/" : "/hilly/";
        for (const KernelPath path : {KernelPath::Scalar, KernelPath::Avx2, KernelPath::Avx512}) {
            if (!korvel::kernelPathAvailable(path))
                continue;
            const std::string name = station + korvel::kernelPathName(path);
            benchmark::RegisterBenchmark(("BM_PerPrism_Kernel" + name).c_str(),
                                         [path, survey](benchmark::State& state) {
                                             korvel::kernelPerPrism(state, path, survey);
                                         })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_PerPrism_KernelCollected" + name).c_str(),
                                         [path, survey](benchmark::State& state) {
                                             korvel::kernelPerPrismCollected(state, path, survey);
                                         })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_PerPrism_ClosedForm" + name).c_str(),
                                         [path, survey](benchmark::State& state) {
                                             korvel::closedFormPerPrism(state, path, survey);
                                         })
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    korvel::PerPrismReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    // Only when the run includes the per-prism figures.
    if (reporter.hasPerPrism()) {
        const double gmt = korvel::gmtPerTriangle(korvel::surveyPrisms());
        if (gmt == -1.0)
            std::printf("GMT gmtgravmag3d: not installed (Debian package gmt), left out\n");
        else if (gmt < 0.0)
            std::printf(
                "GMT gmtgravmag3d: failed or could not be timed on the survey station's triangles, "
                "left out\n");
        else {
            // GMT's time per triangle against the kernel's per prism, the
            // prisms collected, on each path that ran.
            std::printf("GMT gmtgravmag3d on the survey station's triangles: %.1f ns per triangle",
                        gmt);
            bool first = true;
            for (const KernelPath path :
                 {KernelPath::Avx512, KernelPath::Avx2, KernelPath::Scalar}) {
                const double ns = reporter.kernelNs("survey", path);
                if (ns > 0.0) {
                    std::printf(
                        first ? ", %.1fx the kernel's time per prism on %s" : ", %.1fx on %s",
                        gmt / ns, korvel::kernelPathName(path));
                    first = false;
                }
            }
            std::printf("\n");
        }
    }
    benchmark::Shutdown();
    return 0;
}
