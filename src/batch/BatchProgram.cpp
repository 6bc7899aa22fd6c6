#include "batch/BatchProgram.hpp"
#include "batch/WrittenTogether.hpp"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "batch/BatchOptions.hpp"
#include "batch/BatchRun.hpp"
#include "batch/DirectoryFileSystem.hpp"
#include "batch/OutputClashes.hpp"
#include "batch/Progress.hpp"
#include "batch/ResultsCsv.hpp"
#include "batch/StationCount.hpp"
#include "batch/SurveyMap.hpp"
#include "common/StationPlaces.hpp"
#include "common/Units.hpp"
#include "common/Version.hpp"
#include "defaults/DefaultsFile.hpp"

namespace korvel {

namespace {

constexpr std::string_view PROGRAM = PROGRAM_PREFIX;
// Names of the tables written into each run directory.
constexpr const char* RESULTS_FILE = "results.csv";
constexpr const char* BINS_FILE = "bins.csv";
// Shortest time between two showings of the progress line, seconds.
constexpr double PROGRESS_INTERVAL_S = 0.1;
// Erases the current terminal line: carriage return, erase to its end.
constexpr std::string_view ERASE_LINE = "\r\x1b[K";

// Error lines and the progress line of all runs, from any thread. The error
// lines of the runs come out in the order of the run directories: those of a
// run are held until every run before it has finished (with one run at a
// time, none is held). An error line erases the progress line, which is
// shown again after it.
class ConsoleReporter {
  public:
    // Elapsed time counts from this construction, so the earlier counting of stations is not part
    // of it.
    ConsoleReporter(BatchMachine& machine, std::size_t runs, std::int64_t total)
        : machine_(machine),
          held_(runs),
          finished_(runs, false),
          total_(total),
          start_(machine.seconds()) {}

    // The line is built whole and written or held under the lock, so messages from different
    // threads cannot mix within a line.
    void error(std::size_t run, std::string_view message) {
        std::lock_guard lock(mutex_);
        std::string line = std::string(PROGRAM) + std::string(message) + "\n";
        if (run == current_)
            writeError(line);
        else
            held_[run] += line;
    }

    // Moves current_ past every finished run and releases the held lines of each run it reaches,
    // even one still going, whose later errors are then written at once. With three runs, if run 2
    // ends first nothing moves; when run 0 ends, run 1's lines come out; when run 1 ends, run 2's
    // come out and current_ becomes 3.
    void runFinished(std::size_t run) {
        std::lock_guard lock(mutex_);
        finished_[run] = true;
        while (current_ < finished_.size() && finished_[current_]) {
            ++current_;
            if (current_ < held_.size() && !held_[current_].empty()) {
                writeError(held_[current_]);
                held_[current_].clear();
            }
        }
    }

    // Stations are counted even without a terminal, but then nothing is shown.
    void stationDone() {
        std::lock_guard lock(mutex_);
        ++done_;
        if (!machine_.outIsTerminal)
            return;
        const double now = machine_.seconds();
        // The first showing and the one that reaches the total skip the time limit, so the line
        // does not stay just short of the end.
        if (shown_ && now - lastShown_ < PROGRESS_INTERVAL_S && done_ != total_)
            return;
        show(now);
    }

    // Erases the progress line for good.
    void finish() {
        std::lock_guard lock(mutex_);
        if (shown_)
            machine_.writeOut(ERASE_LINE);
        shown_ = false;
    }

  private:
    // Call with mutex_ held, as for show: neither locks it, and a std::mutex cannot be locked
    // twice by one thread. shown_ stays true across the erasure, which is how the line is known to
    // need redrawing.
    void writeError(const std::string& lines) {
        if (shown_)
            machine_.writeOut(ERASE_LINE);
        machine_.writeErr(lines);
        if (shown_)
            show(machine_.seconds());
    }

    void show(double now) {
        machine_.writeOut(std::string(ERASE_LINE) + progressLine(done_, total_, now - start_));
        shown_ = true;
        lastShown_ = now;
    }

    BatchMachine& machine_;
    std::mutex mutex_;
    std::vector<std::string> held_;  // error lines held, by run
    // Needs the mutex even though each run sets its own element, because vector<bool> may pack
    // neighbouring elements into the same word.
    std::vector<bool> finished_;     // by run
    // Equals the number of runs once all have finished, hence the bounds tests in runFinished.
    std::size_t current_ = 0;        // the first run not finished
    std::int64_t total_;
    std::int64_t done_ = 0;
    double start_;
    double lastShown_ = 0.0;
    bool shown_ = false;
};

// What one run reports, passed on to the console reporter.
class RunReporter : public BatchReporter {
  public:
    // Binds the run's index, so the code that reports needs no knowledge of its place in the
    // order. The console must outlive this object.
    RunReporter(ConsoleReporter& console, std::size_t run) : console_(console), run_(run) {}
    void error(std::string_view message) override { console_.error(run_, message); }
    void stationDone() override { console_.stationDone(); }

  private:
    ConsoleReporter& console_;
    std::size_t run_;
};

// The stations of all directories, counted before the runs for the progress line.
std::int64_t countAllStations(const std::vector<std::string>& runDirs, FileSystem& files) {
    std::int64_t total = 0;
    for (const std::string& dir : runDirs) {
        // Settings start afresh for each directory, so a station file name read in one does not
        // carry over to the next.
        DirectoryFileSystem dirFiles(files, dir);
        Settings settings = builtInSettings();
        StateFlags flags;
        loadDefaults(settings, flags, dirFiles);
        // A station file that cannot be opened adds nothing here; the count serves the progress
        // line alone.
        if (auto stations = dirFiles.openExisting(settings.stationFileName))
            total += countStations(*stations);
    }
    return total;
}

// Runs every directory, `jobs` at the same time; the reports in argument order.
std::vector<RunReport> runAll(const BatchOptions& options, BatchMachine& machine,
                              ConsoleReporter& console) {
    const std::size_t count = options.runDirs.size();
    // No more workers than directories: 8 jobs for 3 directories become 3, and with 8 cores each
    // run then gets 8 / 3 = 2 threads. The division can give 0, which the max below raises to 1,
    // as 0 is the value passed for a single job.
    const int jobs = static_cast<int>(std::min<std::size_t>(options.jobs, count));
    // One directory has every core; several share them.
    const int threads = jobs == 1 ? 0 : std::max(1, machine.cores / jobs);
    std::vector<RunReport> reports(count);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // fetch_add hands each index to exactly one worker. A worker that draws an index at or
        // past count ends, so long and short runs balance themselves.
        for (std::size_t k; (k = next.fetch_add(1)) < count;) {
            RunReporter reporter(console, k);
            // No lock is needed: the vector keeps its size and each worker writes a different
            // element.
            reports[k] =
                runDirectory(options.runDirs[k], threads, machine.files, machine.clock, reporter);
            console.runFinished(k);
        }
    };
    std::vector<std::thread> workers;
    // Starts at 1 because the calling thread is itself a worker; one job creates no thread.
    for (int j = 1; j < jobs; ++j)
        workers.emplace_back(work);
    work();
    // The joins make every report visible to this thread before the vector is returned, and keep
    // the locals captured by reference alive while workers use them.
    for (std::thread& t : workers)
        t.join();
    return reports;
}

// "out/all.csv" gives "out", "/all.csv" gives "/" and "all.csv" gives ".", so the result is not
// empty and joinPath can read its last character.
std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Adds a slash only where one is missing: "out/" and "out" both give out/bins.csv. The directory
// must not be empty.
std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir == ".")
        return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The places file of a run directory (korvel-prep writes one): nothing when
// the directory has none or it is no places file.
std::optional<StationPlaces> placesOf(const std::string& runDir, FileSystem& files) {
    DirectoryFileSystem dirFiles(files, runDir);
    const auto whole = dirFiles.readWholeFile(STATION_PLACES_FILE_NAME);
    if (!whole || whole->inputError)
        return std::nullopt;
    return parseStationPlaces(whole->bytes());
}

// The runs' places, by run, and the own columns of all their tables in the
// order first met.
struct RunPlaces {
    std::vector<std::optional<StationPlaces>> runs;
    std::vector<std::string> ownColumns;
};

RunPlaces placesOfRuns(const std::vector<RunReport>& reports, FileSystem& files) {
    RunPlaces all;
    for (const RunReport& report : reports) {
        auto& places = all.runs.emplace_back(placesOf(report.runDir, files));
        if (!places)
            continue;
        for (const std::string& name : places->ownColumns) {
            if (std::find(all.ownColumns.begin(), all.ownColumns.end(), name) ==
                all.ownColumns.end())
                all.ownColumns.push_back(name);
        }
    }
    return all;
}

// Results and bins of runs, each station with its place and its table's own
// columns (`ownColumns`; a run whose table has not one leaves it empty).
struct Tables {
    explicit Tables(const std::vector<std::string>& own)
        : ownColumns(own), results(resultsHeader(own)) {}
    std::vector<std::string> ownColumns;
    std::string results;
    std::string bins = binsHeader();
    void add(const RunReport& report, const std::optional<StationPlaces>& places) {
        std::vector<std::string> own(ownColumns.size());
        for (const StationRecord& record : report.stations) {
            const auto k = static_cast<std::size_t>(record.number - 1);
            const StationPlace* place = nullptr;
            if (places && record.number >= 1 && k < places->stations.size())
                place = &places->stations[k];
            for (std::size_t c = 0; c < ownColumns.size(); ++c) {
                own[c].clear();
                if (place == nullptr)
                    continue;
                const auto& names = places->ownColumns;
                const auto it = std::find(names.begin(), names.end(), ownColumns[c]);
                if (it != names.end())
                    own[c] = place->own[static_cast<std::size_t>(it - names.begin())];
            }
            appendResultRecord(results, report.runDir, record, place, own);
            appendBinRecords(bins, report.runDir, record);
        }
    }
};

// A table or the map, with its content.

// The table files the invocation may write: those of --csv, or one pair in
// each directory.
std::vector<NamedFile> tableFiles(const BatchOptions& options) {
    if (options.csvFile) {
        return {{*options.csvFile, "the --csv table"},
                {joinPath(directoryOf(*options.csvFile), BINS_FILE), "the bins table of --csv"}};
    }
    std::vector<NamedFile> files;
    for (const std::string& dir : options.runDirs) {
        files.push_back({joinPath(dir, RESULTS_FILE), "the results table of " + dir});
        files.push_back({joinPath(dir, BINS_FILE), "the bins table of " + dir});
    }
    return files;
}

// The tables to write: those of --csv, or those of each run that started
// (a run that did not start replaces no table of an earlier run).
std::vector<PendingFile> tables(const BatchOptions& options, const std::vector<RunReport>& reports,
                                const RunPlaces& places) {
    std::vector<PendingFile> pending;
    if (options.csvFile) {
        Tables all(places.ownColumns);
        for (std::size_t k = 0; k < reports.size(); ++k)
            all.add(reports[k], places.runs[k]);
        pending.push_back({*options.csvFile, std::move(all.results)});
        pending.push_back(
            {joinPath(directoryOf(*options.csvFile), BINS_FILE), std::move(all.bins)});
        return pending;
    }
    for (std::size_t k = 0; k < reports.size(); ++k) {
        const RunReport& report = reports[k];
        if (!report.started)
            continue;
        Tables one(places.runs[k] ? places.runs[k]->ownColumns : std::vector<std::string>());
        one.add(report, places.runs[k]);
        pending.push_back({joinPath(report.runDir, RESULTS_FILE), std::move(one.results)});
        pending.push_back({joinPath(report.runDir, BINS_FILE), std::move(one.bins)});
    }
    return pending;
}

// The GIS files of the invocation and what they are, for the messages.
std::vector<std::pair<std::string, std::string>> gisFiles(const BatchOptions& options) {
    std::vector<std::pair<std::string, std::string>> files;
    if (options.gpkgFile)
        files.emplace_back(*options.gpkgFile, "the GeoPackage");
    if (options.geojsonFile)
        files.emplace_back(*options.geojsonFile, "the GeoJSON file");
    return files;
}

std::string mapTitle(const std::vector<RunReport>& reports) {
    if (reports.size() == 1)
        return "Terrain corrections of " + reports.front().runDir;
    return "Terrain corrections of " + std::to_string(reports.size()) + " run directories (" +
           reports.front().runDir + " to " + reports.back().runDir + ")";
}

// The first word of an identification, for the station's label on the map.
std::string firstWord(const std::string& identification) {
    const std::size_t start = identification.find_first_not_of(' ');
    if (start == std::string::npos)
        return {};
    return identification.substr(start, identification.find(' ', start) - start);
}

MapDrawing mapOf(const std::vector<RunReport>& reports, const BatchOptions& options,
                 const BatchMachine& machine) {
    std::vector<MapStation> stations;
    for (const RunReport& report : reports) {
        for (const StationRecord& record : report.stations) {
            const bool gridError = record.status == StationStatus::GridLocationError ||
                                   record.status == StationStatus::GridRotated;
            if (record.status != StationStatus::Ok && !gridError)
                continue;
            MapStation& s = stations.emplace_back();
            s.geographic = record.station.unitCode == UNIT_GEOGRAPHIC;
            if (s.geographic) {
                // Latitude, and longitude positive west.
                s.place = {0.0 - record.station.y, record.station.x};
            } else {
                s.eastKm = record.station.stationXkm;
                s.northKm = record.station.stationYkm;
            }
            s.shortLabel = firstWord(record.station.stationId);
            if (!gridError)
                s.correction = record.result.terrainCorrection;
            s.label = (reports.size() > 1 ? report.runDir + " " : std::string()) + "station " +
                      std::to_string(record.number) + " " + trimmedName(record.station.stationId);
        }
    }
    MapOptions map;
    map.labels = options.mapLabels;
    map.outline = options.mapOutline;
    map.planeMaker = machine.mapPlane;
    return surveyMap(stations, mapTitle(reports), map);
}

std::string plural(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string summaryLine(const std::vector<RunReport>& reports, std::size_t filesNotWritten) {
    std::size_t stations = 0, computed = 0, gridErrors = 0, badValues = 0, cutShort = 0,
                stopped = 0;
    for (const RunReport& report : reports) {
        if (!report.finished)
            ++stopped;
        if (report.unfinishedStation > 0)
            ++cutShort;
        for (const StationRecord& record : report.stations) {
            if (stopsRun(record.status))
                continue;
            ++stations;
            if (record.status == StationStatus::Ok)
                ++computed;
            else if (record.status == StationStatus::GridLocationError ||
                     record.status == StationStatus::GridRotated)
                ++gridErrors;
            else
                ++badValues;
        }
    }
    std::string line =
        std::string(PROGRAM) + plural(reports.size(), "run directory", "run directories") + ", " +
        plural(stations, "station", "stations") + " written: " + std::to_string(computed) +
        " computed, " + std::to_string(gridErrors) + " with a grid error";
    if (badValues > 0)
        line += ", " + std::to_string(badValues) + " with a value out of range";
    // A station whose records the file cut short has no page: it is named
    // beside the written ones, so that the line agrees with the exit status.
    if (cutShort > 0)
        line += "; " + plural(cutShort, "station", "stations") + " cut short, not computed";
    // The end of the line agrees with the exit status: "every run finished"
    // only when every station of every run was computed and every file
    // written (status 0).
    const bool allComputed = std::all_of(reports.begin(), reports.end(),
                                         [](const RunReport& report) { return report.complete; });
    // A station cut short already says so.
    std::vector<std::string> endings;
    if (stopped > 0)
        endings.push_back(plural(stopped, "run", "runs") + " stopped");
    else if (!allComputed && gridErrors + badValues > 0)
        endings.push_back("not every station computed");
    else if (allComputed && filesNotWritten == 0)
        endings.push_back("every run finished");
    if (filesNotWritten > 0)
        endings.push_back(plural(filesNotWritten, "file", "files") + " not written");
    for (const std::string& ending : endings)
        line += "; " + ending;
    return line + "\n";
}

}  // namespace

int runBatchProgram(std::span<const std::string_view> args, BatchMachine& machine) {
    const ParsedOptions parsed = parseBatchOptions(args);
    if (!parsed.options) {
        machine.writeErr(std::string(PROGRAM) + parsed.error + "\n" + batchUsage());
        return EXIT_USAGE;
    }
    const BatchOptions& options = *parsed.options;
    if (options.version) {
        machine.writeOut("korvel-batch " + std::string(PROGRAM_VERSION) + "\n");
        return EXIT_ALL_COMPUTED;
    }
    if (options.help) {
        machine.writeOut(batchUsage() + machine.moreUsage);
        return EXIT_ALL_COMPUTED;
    }
    // Every directory must exist, and none may come twice: two runs would
    // write the same files.
    bool bad = false;
    std::map<std::string, std::string> seen;  // canonical path -> as given
    for (const std::string& dir : options.runDirs) {
        const std::optional<std::string> path = machine.directoryPath(dir);
        if (!path) {
            machine.writeErr(std::string(PROGRAM) + dir + ": no such directory\n");
            bad = true;
        } else if (const auto [it, added] = seen.emplace(*path, dir); !added) {
            machine.writeErr(std::string(PROGRAM) + dir + ": the same directory as " + it->second +
                             "\n");
            bad = true;
        }
    }
    // A table or map named like a directory would go nowhere (or beside it).
    for (const auto& [option, value] :
         {std::pair{"--csv", options.csvFile}, std::pair{"--map", options.mapFile},
          std::pair{"--gpkg", options.gpkgFile}, std::pair{"--geojson", options.geojsonFile}}) {
        if (value && machine.directoryPath(*value)) {
            machine.writeErr(std::string(PROGRAM) + option + " " + *value +
                             ": a directory; give the name of a file\n");
            bad = true;
        }
    }
    if ((options.gpkgFile || options.geojsonFile) && !machine.gisFile) {
        machine.writeErr(std::string(PROGRAM) +
                         "--gpkg and --geojson need korvel-batch built with GDAL\n");
        bad = true;
    }
    if (bad)
        return EXIT_USAGE;
    // No output may land on an input of a run or on another output.
    std::vector<NamedFile> outputs = tableFiles(options);
    if (options.mapFile)
        outputs.push_back({*options.mapFile, "the map"});
    for (const auto& [file, role] : gisFiles(options))
        outputs.push_back({file, role});
    const std::vector<std::string> clashes =
        findOutputClashes(options.runDirs, outputs, machine.files);
    for (const std::string& clash : clashes)
        machine.writeErr(std::string(PROGRAM) + clash + "\n");
    if (!clashes.empty())
        return EXIT_USAGE;

    const std::int64_t total =
        machine.outIsTerminal ? countAllStations(options.runDirs, machine.files) : 0;
    ConsoleReporter reporter(machine, options.runDirs.size(), total);
    const std::vector<RunReport> reports = runAll(options, machine, reporter);
    reporter.finish();

    const bool complete = std::all_of(reports.begin(), reports.end(),
                                      [](const RunReport& report) { return report.complete; });
    const RunPlaces places = placesOfRuns(reports, machine.files);
    std::vector<PendingFile> pending = tables(options, reports, places);
    std::size_t mapsNotDrawn = 0;
    if (options.mapFile) {
        MapDrawing map = mapOf(reports, options, machine);
        if (map.error.empty()) {
            pending.push_back({*options.mapFile, std::move(map.svg)});
        } else {
            machine.writeErr(std::string(PROGRAM) + *options.mapFile +
                             ": the map is not drawn: " + map.error + "\n");
            ++mapsNotDrawn;
        }
    }
    std::size_t notMade = 0;
    if (!gisFiles(options).empty()) {
        Tables all(places.ownColumns);
        for (std::size_t k = 0; k < reports.size(); ++k)
            all.add(reports[k], places.runs[k]);
        notMade = addGisFiles(options.gpkgFile, options.geojsonFile, all.results, machine, pending);
    }
    const std::size_t notWritten =
        (notMade > 0 ? notMade + pending.size() : writeTogether(pending, machine)) + mapsNotDrawn;
    if (!options.quiet)
        machine.writeOut(summaryLine(reports, notWritten));
    const bool ok = complete && notWritten == 0;
    return ok ? EXIT_ALL_COMPUTED : EXIT_NOT_ALL;
}

}  // namespace korvel
