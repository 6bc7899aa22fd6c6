// Timing of elevation gathering on a 1,000,000-record elevation file (a
// synthetic DEM in metres on a 25 m lattice with noise, written to a temporary
// directory): a 2900-point station gathered from the elevation cache and by
// reading the file for the station, side by side with their ratio, and the
// one-off costs of the cache (loading the file, indexing a unit code); and one
// whole station as a run computes it, side by side with the straightforward
// computation.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "SideBySide.hpp"
#include "common/Units.hpp"
#include "gravity/TerrainCorrection.hpp"
#include "platform/PosixFileSystem.hpp"
#include "run/ElevationCache.hpp"
#include "run/ElevationGathering.hpp"
#include "run/StationComputation.hpp"
#include "run/StationReader.hpp"
#include "surface/ReplicateRemoval.hpp"
#include "surface/Triangulator.hpp"

namespace korvel {
namespace {

// The DEM: LATTICE x LATTICE records, row by row from the south-west corner.
constexpr int LATTICE = 1000;
// Lattice spacing, metres.
constexpr double SPACING_M = 25.0;
// Position noise (uniform, +-), metres.
constexpr double POSITION_NOISE_M = 3.0;
// False origin of the lattice, metres (a UTM-like position).
constexpr double ORIGIN_EAST_M = 500000.0;
constexpr double ORIGIN_NORTH_M = 5000000.0;
// Times the file is read for one station when timing the reading.
constexpr int READING_REPEATS = 3;

// The 40-character blank-padded settings name of a file.
std::string settingsName(const std::string& path) {
    std::string name = path;
    name.resize(40, ' ');
    return name;
}

// The generated file, removed with its directory at exit.
class DemFile {
  public:
    DemFile() {
        char directory[] = "/tmp/kbench-XXXXXX";
        if (::mkdtemp(directory) == nullptr)
            std::abort();
        directory_ = directory;
        path_ = directory_ + "/DEM.DAT";
        std::FILE* file = std::fopen(path_.c_str(), "wb");
        if (file == nullptr)
            std::abort();
        std::mt19937_64 random(25);
        std::uniform_real_distribution<double> noise(-POSITION_NOISE_M, POSITION_NOISE_M);
        std::uniform_real_distribution<double> roughness(-5.0, 5.0);
        for (int row = 0; row < LATTICE; ++row) {
            for (int column = 0; column < LATTICE; ++column) {
                const double east = ORIGIN_EAST_M + SPACING_M * column + noise(random);
                const double north = ORIGIN_NORTH_M + SPACING_M * row + noise(random);
                // Rolling terrain, 200-800 m.
                const double height = 500.0 +
                                      250.0 * std::sin(column * 0.01) * std::cos(row * 0.013) +
                                      roughness(random);
                std::fprintf(file, "%.2f %.2f %.1f\n", east, north, height);
            }
        }
        std::fclose(file);
    }
    ~DemFile() {
        std::remove(path_.c_str());
        ::rmdir(directory_.c_str());
    }
    const std::string& path() const { return path_; }

  private:
    std::string directory_;
    std::string path_;
};

const DemFile& demFile() {
    static const DemFile file;
    return file;
}

// The program's cone, shared by every benchmark.
const LambertConformalConic& programCone() {
    static const LambertConformalConic cone;
    return cone;
}

// The frame of a derived station.
StationFrame frameOf(const StationHeader& s) {
    return *StationFrame::forStation(s, programCone());
}

// The cache of the DEM, loaded and indexed for stations in metres.
const ElevationCache& demCache() {
    static const ElevationCache cache = [] {
        PosixFileSystem files;
        ElevationCache loaded = ElevationCache::load(files, settingsName(demFile().path()), false);
        loaded.prepareUnit(UNIT_METERS, programCone());
        return loaded;
    }();
    return cache;
}

// A station in metres whose circle holds far more than 2900 records, so that it
// gathers 2900 points (no grid): in the middle of the DEM (the capacity is
// reached about 30 % into the file), or near its north edge (about 85 %).
StationHeader station(int which) {
    StationHeader s;
    s.unitCode = UNIT_METERS;
    s.elevationUnitCode = UNIT_METERS;
    s.x = ORIGIN_EAST_M + 12500.0;
    s.y = ORIGIN_NORTH_M + (which == 0 ? 12500.0 : 23000.0);
    s.elevation = 450.0;
    s.maxRadius = which == 0 ? 5000.0 : 2000.0;
    deriveStation(s, programCone());
    return s;
}

// Seconds for one station gathered by reading the file, measured once per station.
double secondsByReading(int which) {
    static std::map<int, double> measured;
    if (const auto it = measured.find(which); it != measured.end())
        return it->second;
    PosixFileSystem files;
    const StationHeader s = station(which);
    const StationFrame frame = frameOf(s);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < READING_REPEATS; ++i) {
        PointSet points;
        RecordingConsole console;
        gatherElevations(s, frame, settingsName(demFile().path()), false, points, files, console);
        benchmark::DoNotOptimize(points.pointCount);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return measured[which] = elapsed.count() / READING_REPEATS;
}

// One station from the cache, with the console records kept as the run keeps
// them. Counters: the time per station from the cache and by reading the file
// (ms), and their ratio.
void BM_GatherFromCache(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const ElevationCache& cache = demCache();
    const StationHeader s = station(which);
    const StationFrame frame = frameOf(s);
    std::size_t records = 0;
    std::int32_t points = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        PointSet set;
        RecordingConsole console;
        cache.gather(s, frame, set, console);
        records = console.size();
        points = set.pointCount;
        benchmark::DoNotOptimize(set.x.data());
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double cacheSeconds = elapsed.count() / static_cast<double>(state.iterations());
    const double readingSeconds = secondsByReading(which);
    state.counters["points"] = points;
    state.counters["console_records"] = static_cast<double>(records);
    state.counters["cache_ms"] = 1000.0 * cacheSeconds;
    state.counters["reading_ms"] = 1000.0 * readingSeconds;
    state.counters["ratio"] = readingSeconds / cacheSeconds;
}
BENCHMARK(BM_GatherFromCache)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same station by reading the file, as the straightforward run does.
void BM_GatherByReading(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const StationHeader s = station(which);
    const StationFrame frame = frameOf(s);
    const std::string name = settingsName(demFile().path());
    PosixFileSystem files;
    for (auto _ : state) {
        PointSet set;
        RecordingConsole console;
        gatherElevations(s, frame, name, false, set, files, console);
        benchmark::DoNotOptimize(set.x.data());
    }
}
BENCHMARK(BM_GatherByReading)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// Loading the 1,000,000 records: the whole file parsed in memory (as the run
// loads it), and line by line through the free-format reader.
void BM_LoadElevationFile(benchmark::State& state) {
    const std::string name = settingsName(demFile().path());
    PosixFileSystem files;
    for (auto _ : state) {
        const ElevationCache cache = ElevationCache::load(files, name, false);
        benchmark::DoNotOptimize(cache.recordCount());
    }
    state.counters["records"] = demCache().recordCount();
}
BENCHMARK(BM_LoadElevationFile)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same on every core, in pieces read at the same time, as a run loads it.
void BM_LoadElevationFileAllCores(benchmark::State& state) {
    const std::string name = settingsName(demFile().path());
    PosixFileSystem files;
    const int threads = static_cast<int>(std::thread::hardware_concurrency());
    for (auto _ : state) {
        const ElevationCache cache = ElevationCache::load(files, name, false, threads);
        benchmark::DoNotOptimize(cache.recordCount());
    }
    state.counters["threads"] = threads;
}
BENCHMARK(BM_LoadElevationFileAllCores)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

void BM_LoadElevationFileLineByLine(benchmark::State& state) {
    const std::string name = settingsName(demFile().path());
    PosixFileSystem files;
    for (auto _ : state) {
        const std::unique_ptr<InputFile> file = files.openExisting(name);
        const ElevationCache cache = ElevationCache::fromLines(*file);
        benchmark::DoNotOptimize(cache.recordCount());
    }
}
BENCHMARK(BM_LoadElevationFileLineByLine)->Unit(benchmark::kMillisecond)->Iterations(3);

// Indexing the 1,000,000 records for stations in metres.
void BM_PrepareUnitMetres(benchmark::State& state) {
    const ElevationCache& loaded = demCache();
    for (auto _ : state) {
        state.PauseTiming();
        ElevationCache cache = loaded;
        state.ResumeTiming();
        // A unit not yet indexed: the same work as metres.
        cache.prepareUnit(UNIT_FEET, programCone());
        benchmark::DoNotOptimize(cache.isPrepared(UNIT_FEET));
    }
}
BENCHMARK(BM_PrepareUnitMetres)->Unit(benchmark::kMillisecond)->Iterations(5);

// 1,000,000 geographic records: a 0.25 x 0.35 degree lattice near 49 N 92 W
// (about 28 x 26 m), loaded.
const ElevationCache& geographicLattice() {
    static const ElevationCache cache = [] {
        std::string text;
        text.reserve(static_cast<std::size_t>(LATTICE) * LATTICE * 32);
        char line[64];
        for (int row = 0; row < LATTICE; ++row) {
            for (int column = 0; column < LATTICE; ++column) {
                std::snprintf(line, sizeof line, "%.6f %.6f %.1f\n", 48.9 + 0.00025 * row,
                              91.8 + 0.00035 * column, 300.0);
                text += line;
            }
        }
        return ElevationCache::fromText(text);
    }();
    return cache;
}

// Indexing the 1,000,000 geographic records, each projected with the Lambert cone.
void BM_PrepareUnitGeographic(benchmark::State& state) {
    const ElevationCache& loaded = geographicLattice();
    // Argument: threads (0 for one per core, as a run prepares).
    const int threads = state.range(0) > 0 ? static_cast<int>(state.range(0))
                                           : static_cast<int>(std::thread::hardware_concurrency());
    for (auto _ : state) {
        state.PauseTiming();
        ElevationCache cache = loaded;
        state.ResumeTiming();
        cache.prepareUnit(UNIT_GEOGRAPHIC, programCone(), threads);
        benchmark::DoNotOptimize(cache.isPrepared(UNIT_GEOGRAPHIC));
    }
    state.counters["threads"] = threads;
}
BENCHMARK(BM_PrepareUnitGeographic)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// One geographic station from the cache: the records its search finds turned
// and scaled into its frame. Argument: the radius in metres, 500 (about 1100
// points) or 1000 (the capacity, reached about half way through the file).
void BM_GatherGeographicFromCache(benchmark::State& state) {
    static const ElevationCache cache = [] {
        ElevationCache prepared = geographicLattice();
        prepared.prepareUnit(UNIT_GEOGRAPHIC, programCone());
        return prepared;
    }();
    StationHeader s;
    s.unitCode = UNIT_GEOGRAPHIC;
    s.elevationUnitCode = UNIT_METERS;
    s.x = 49.0125;
    s.y = 91.975;
    s.elevation = 300.0;
    s.maxRadius = static_cast<double>(state.range(0)) / 1000.0;
    deriveStation(s, programCone());
    const StationFrame frame = frameOf(s);
    std::int32_t points = 0;
    for (auto _ : state) {
        PointSet set;
        RecordingConsole console;
        cache.gather(s, frame, set, console);
        points = set.pointCount;
        benchmark::DoNotOptimize(set.x.data());
    }
    state.counters["points"] = points;
}
BENCHMARK(BM_GatherGeographicFromCache)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One whole 2900-point station, as a run computes it once the elevation data
// are cached: its points gathered from the cache, then sorted, triangulated
// with the accelerated search and summed with shared edge terms; beside it
// the straightforward station, the file read for it, every triangle tested at
// every insertion and every prism computed on its own.
// The console records are kept, as the run keeps them for its writer.
void wholeStation(benchmark::State& state, bool straightforward) {
    const StationHeader s = station(0);
    const StationFrame frame = frameOf(s);
    const std::string name = settingsName(demFile().path());
    const ElevationCache& cache = demCache();
    Settings settings;
    settings.rockDensity = BUILT_IN_ROCK_DENSITY;
    settings.waterDensity = BUILT_IN_WATER_DENSITY;
    PosixFileSystem files;
    const auto workspace = std::make_unique<StationWorkspace>(
        straightforward ? RunOptions::straightforward() : RunOptions{});
    for (auto _ : state) {
        PointSet points;
        RecordingConsole console;
        if (straightforward)
            gatherElevations(s, frame, name, false, points, files, console);
        else
            cache.gather(s, frame, points, console);
        const StationResult result = computeStation(s, points, settings, *workspace, console);
        benchmark::DoNotOptimize(result.terrainCorrection);
    }
}

// The same accelerated station stage by stage, each timed on its own over
// the benchmark's iterations: gathering from the cache, sorting with
// replicate removal, triangulation, summation. Counters in ms per station;
// the stages together are the whole station without its console records.
void BM_Station2900Stages(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const StationHeader s = station(0);
    const StationFrame frame = frameOf(s);
    const ElevationCache& cache = demCache();
    const auto triangulator = std::make_unique<Triangulator>();
    const auto triangulation = std::make_unique<Triangulation>();
    const TerrainParameters parameters{s.elevationKm, s.radiusKm, BUILT_IN_ROCK_DENSITY,
                                       BUILT_IN_WATER_DENSITY};
    NoComputationEvents events;
    std::array<Clock::duration, 4> spent{};
    std::int32_t insertedPoints = 1;
    for (auto _ : state) {
        PointSet points;
        RecordingConsole console;
        const auto t0 = Clock::now();
        cache.gather(s, frame, points, console);
        const auto t1 = Clock::now();
        points.pointCount =
            sortAndRemoveReplicates(points, points.pointCount, REPLICATE_TOLERANCE, events,
                                    ElevationPoint{0.0, 0.0, s.elevationKm});
        const auto t2 = Clock::now();
        triangulator->triangulate(points, points.pointCount, *triangulation, events);
        insertedPoints = points.pointCount;
        const auto t3 = Clock::now();
        const TerrainCorrectionSum sum = sumTerrainCorrection(*triangulation, parameters, events);
        const auto t4 = Clock::now();
        benchmark::DoNotOptimize(sum.terrainCorrection);
        spent[0] += t1 - t0;
        spent[1] += t2 - t1;
        spent[2] += t3 - t2;
        spent[3] += t4 - t3;
    }
    const char* names[] = {"gather_ms", "sort_ms", "triangulate_ms", "sum_ms"};
    for (int i = 0; i < 4; ++i)
        state.counters[names[i]] = 1000.0 * std::chrono::duration<double>(spent[i]).count() /
                                   static_cast<double>(state.iterations());
    // The triangulation of the last iteration: circle tests per point
    // inserted, insertions that met a tie and insertions repaired.
    state.counters["tests_per_point"] =
        static_cast<double>(triangulator->circleTests()) / static_cast<double>(insertedPoints);
    state.counters["repairs"] = triangulator->repairedInsertions();
    state.counters["ties"] = triangulator->tieInsertions();
}
BENCHMARK(BM_Station2900Stages)->Unit(benchmark::kMillisecond);

void registerWholeStation() {
    for (const auto& [variant, straightforward] :
         {std::pair{bench::STRAIGHTFORWARD, true}, std::pair{bench::ACCELERATED, false}}) {
        const std::string name = std::string("Station2900/GatherSortTriangulateSum/") + variant;
        auto* registered = benchmark::RegisterBenchmark(
            name.c_str(), [straightforward = straightforward](benchmark::State& state) {
                wholeStation(state, straightforward);
            });
        registered->Unit(benchmark::kMillisecond);
        if (straightforward)
            registered->Iterations(READING_REPEATS);
        else
            registered->Repetitions(5)->ReportAggregatesOnly(true);
    }
}

}  // namespace
}  // namespace korvel

int main(int argc, char** argv) {
    korvel::registerWholeStation();
    return korvel::bench::runSideBySide(argc, argv);
}
