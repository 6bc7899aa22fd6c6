#include "run/RunDriver.hpp"

#include <algorithm>
#include <chrono>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Cores.hpp"
#include "projection/GridPlacement.hpp"
#include "run/ElevationSource.hpp"
#include "run/Listing.hpp"
#include "run/RunConsole.hpp"
#include "run/StationComputation.hpp"
#include "run/StationReader.hpp"
#include "run/SummaryDestination.hpp"
#include "run/WorkerPool.hpp"

namespace korvel {

namespace {

// One station on its way through the run: read and placed by the main thread,
// computed by a worker, and written out by the main thread in station order.
struct StationJob {
    enum class Kind { Compute, GridError, Stop };
    Kind kind = Kind::Compute;
    RunStop stop = RunStop::None;  // for Kind::Stop
    std::int32_t stationNumber = 0;
    StationHeader station;
    // Where the station's positions are expressed (set once the header is derived).
    std::optional<StationFrame> frame;
    std::unique_ptr<PointSet> points;
    GridPlacement placement = GridPlacement::Placed;  // of a station with a grid
    // Everything the station writes to the console, in order.
    ComposedConsole console;
    StationResult result;
    std::promise<void> finished;
    std::future<void> ready = finished.get_future();
};

// One run over the station file. Stations are read in order; each is
// computed on a worker while the next ones are read, and a single writer
// shows each station's console output and writes its page strictly in
// station order, so that the console and the listing are exactly those of
// stations computed one after the other, also when a station stops the run.
class Run {
  public:
    Run(ProgramState& state, Platform& platform, std::unique_ptr<InputFile> stations,
        std::unique_ptr<OutputStream>& summary, RunObserver* observer)
        : state_(state),
          platform_(platform),
          console_(platform.console),
          stations_(std::move(stations)),
          summary_(summary),
          observer_(observer),
          codes_(buildPrinterStrings(state.settings)),
          threads_(workerCount(state.runOptions)),
          elevations_(makeElevationSource(state.runOptions.readElevationsOnce, platform.files,
                                          state.settings, state.flags.noElevationFile, state.cone,
                                          threads_)) {
        if (threads_ > 1) {
            pool_ = std::make_unique<WorkerPool>(threads_, state_.runOptions);
        } else {
            workspace_ = std::make_unique<StationWorkspace>(state_.runOptions);
        }
    }

    RunStop execute() {
        if (!emit(composeSummaryHeader(codes_, state_.settings, state_.context.runDate)))
            return endRun(RunStop::SummaryWriteError);
        state_.context.stationNumber = 0;
        state_.context.unfinishedStation = 0;
        // The most stations in flight (read, being computed, or done and
        // waiting to be written in file order): the oldest, which is written
        // next, and STATIONS_PER_WORKER for every worker, so that while the
        // reader waits for the oldest each worker has one station in hand and
        // one queued behind it and never idles for want of work. A larger
        // window only holds more finished stations' lines in memory.
        const std::size_t window = static_cast<std::size_t>(STATIONS_PER_WORKER * threads_ + 1);
        for (;;) {
            std::unique_ptr<StationJob> job = readNextStation();
            if (!job)
                break;
            const bool stops = job->kind == StationJob::Kind::Stop;
            if (job->kind == StationJob::Kind::Compute) {
                if (elevationsToLoad()) {
                    // Reading a large elevation file takes seconds: show what
                    // the run has written so far first.
                    if (const RunStop stop = showBeforeLoad(*job); stop != RunStop::None)
                        return endRun(stop);
                }
                elevations_->prepare(job->station);
                dispatch(*job);
            } else {
                job->finished.set_value();
            }
            pending_.push_back(std::move(job));
            if (stops)
                break;
            while (pending_.size() >= window) {
                if (const RunStop stop = writeNextStation(); stop != RunStop::None)
                    return endRun(stop);
            }
        }
        while (!pending_.empty()) {
            if (const RunStop stop = writeNextStation(); stop != RunStop::None)
                return endRun(stop);
        }
        return finish();
    }

  private:
    // Stations in flight per worker thread: the one it computes and the one
    // queued for it next.
    static constexpr int STATIONS_PER_WORKER = 2;

    static int workerCount(const RunOptions& options) {
        // Stations read from the elevation file one by one share its reader,
        // so they are computed one at a time.
        if (!options.readElevationsOnce)
            return 1;
        if (options.threads > 0)
            return options.threads;
        return availableCores();
    }

    // Reads the next station and does everything that depends on the order
    // of the station file: the header, its checks, the grid and its placement.
    std::unique_ptr<StationJob> readNextStation() {
        auto job = std::make_unique<StationJob>();
        if (!spareConsoles_.empty()) {
            job->console = std::move(spareConsoles_.back());
            spareConsoles_.pop_back();
        }
        StationHeader& station = job->station;
        ConsoleSink& console = job->console;
        const StationReadStatus status = readStation(*stations_, station);
        RunContext& context = state_.context;
        if (status == StationReadStatus::EndOfFile)
            return nullptr;
        if (status == StationReadStatus::EndInsideStation) {
            context.unfinishedStation = context.stationNumber + 1;
            return nullptr;
        }
        if (status == StationReadStatus::ReadError) {
            job->stationNumber = context.stationNumber + 1;
            return stopJob(std::move(job), RunStop::HeaderError);
        }
        job->stationNumber = ++context.stationNumber;
        writeStationBegun(console, job->stationNumber, station);
        if (!checkStation(station))
            return stopJob(std::move(job), RunStop::HeaderError);
        job->frame = deriveStation(station, state_.cone);
        if (!job->frame)
            return stopJob(std::move(job), RunStop::HeaderError);
        job->points = std::make_unique<PointSet>();
        PointSet& points = *job->points;
        if (!readStationGrid(*stations_, station, points))
            return stopJob(std::move(job), RunStop::GridReadError);
        if (station.gridType == GRID_OUTER || station.gridType == GRID_WITH_INNER) {
            job->placement = placeGrid(station, points, *job->frame);
            if (job->placement != GridPlacement::Placed) {
                writeGridErrorMessage(console, job->stationNumber, station, job->placement);
                job->kind = StationJob::Kind::GridError;
                job->points.reset();
            }
        }
        return job;
    }

    // True when the elevation file is read once and not yet read.
    bool elevationsToLoad() const { return elevations_->readsFileOnPrepare(); }

    // Shows the stations before `job` (none of them waits for a worker) and
    // what `job` has written so far, and flushes the console. The stop at a
    // station before `job`, or None.
    RunStop showBeforeLoad(StationJob& job) {
        while (!pending_.empty()) {
            if (const RunStop stop = writeNextStation(); stop != RunStop::None)
                return stop;
        }
        console_.show(job.console);
        job.console.clear();
        console_.flush();
        return RunStop::None;
    }

    // Hands a station to a worker, or computes it here when there is one thread.
    void dispatch(StationJob& job) {
        auto task = [this, &job](StationWorkspace& workspace) {
            compute(job, workspace);
            job.finished.set_value();
        };
        if (pool_) {
            pool_->submit(task);
        } else {
            console_.flush();  // show what is written while the station is computed
            task(*workspace_);
        }
    }

    // Gathers the station's points and computes its correction; runs on a worker.
    void compute(StationJob& job, StationWorkspace& workspace) {
        ConsoleSink& console = job.console;
        PointSet& points = *job.points;
        const StationFrame& frame = *job.frame;
        const GatherStatus gathered = elevations_->gather(job.station, frame, points, console);
        if (gathered != GatherStatus::Done) {
            if (gathered == GatherStatus::ElevationError) {
                recordStop(job, RunStop::ElevationError);
            } else {
                recordStop(job, RunStop::ElevationOpenError);
            }
            return;
        }
        job.result = computeStation(job.station, points, state_.settings, workspace, console);
        writeStationComputed(console, job.stationNumber, job.station, job.result);
        job.points.reset();
    }

    // Shows the oldest pending station and writes its page; the stop that
    // ends the run there, or None.
    RunStop writeNextStation() {
        std::unique_ptr<StationJob> job = std::move(pending_.front());
        pending_.pop_front();
        if (job->ready.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            console_.flush();  // show what is written while the station is computed
            job->ready.wait();
        }
        console_.show(job->console);
        job->console.clear();
        spareConsoles_.push_back(std::move(job->console));
        RunContext& context = state_.context;
        switch (job->kind) {
            case StationJob::Kind::Compute:
                if (!emit(composeStationPage(codes_, job->station, job->result, context.pageNumber,
                                             context.runDate)))
                    return RunStop::SummaryWriteError;
                ++context.pageNumber;
                if (observer_)
                    observer_->stationWritten(job->stationNumber, job->station, &job->result,
                                              GridPlacement::Placed);
                break;
            case StationJob::Kind::GridError:
                if (!emit(composeGridErrorPage(codes_, job->station, job->placement,
                                               job->stationNumber, context.pageNumber)))
                    return RunStop::SummaryWriteError;
                ++context.pageNumber;
                if (observer_)
                    observer_->stationWritten(job->stationNumber, job->station, nullptr,
                                              job->placement);
                break;
            case StationJob::Kind::Stop:
                if (observer_)
                    observer_->runStopped(job->stop, job->stationNumber, job->station);
                return job->stop;
        }
        return RunStop::None;
    }

    // The station stops the run: its message, and no page.
    static void recordStop(StationJob& job, RunStop stop) {
        writeStopMessage(job.console, stop);
        job.kind = StationJob::Kind::Stop;
        job.stop = stop;
        job.points.reset();
    }

    static std::unique_ptr<StationJob> stopJob(std::unique_ptr<StationJob> job, RunStop stop) {
        recordStop(*job, stop);
        return job;
    }

    // Writes a finished part of the listing and pushes it to the destination,
    // so that every finished page survives whatever stops the program later.
    // False when the destination failed: nothing more can be written there.
    bool emit(const std::string& bytes) {
        if (summary_->write(bytes) && summary_->flush())
            return true;
        summary_.reset();
        state_.flags.summaryOpen = false;
        return false;
    }

    // Ends the run once no worker is busy any more.
    RunStop endRun(RunStop stop) {
        if (pool_)
            pool_->stop();
        return stop;
    }

    RunStop finish() {
        const bool closed = summary_->close();
        summary_.reset();
        state_.flags.summaryOpen = false;
        stations_.reset();
        return endRun(closed ? RunStop::None : RunStop::SummaryWriteError);
    }

    ProgramState& state_;
    Platform& platform_;
    Console& console_;
    std::unique_ptr<InputFile> stations_;
    std::unique_ptr<OutputStream>& summary_;
    RunObserver* observer_;
    PrinterStrings codes_;
    int threads_;
    // Where the stations' elevation points come from.
    std::unique_ptr<ElevationSource> elevations_;
    std::unique_ptr<StationWorkspace> workspace_;  // for computing on this thread (one thread)
    std::unique_ptr<WorkerPool> pool_;
    std::deque<std::unique_ptr<StationJob>> pending_;
    // The consoles of stations already shown, emptied: a station's progress
    // lines fill a quarter of a megabyte, which a console taken from here
    // holds without growing.
    std::vector<ComposedConsole> spareConsoles_;
};

}  // namespace

void executeRun(ProgramState& state, Platform& platform,
                const std::function<void()>& offerToSaveDefaults) {
    Console& console = platform.console;
    if (state.flags.settingsChanged)
        offerToSaveDefaults();
    console.clearScreen();
    auto stations = platform.files.openExisting(state.settings.stationFileName);
    if (!stations) {
        writeStationFileMissing(console);
        console.readLine();
        return;
    }
    state.context.runDate = platform.clock.today();
    if (!state.flags.summaryOpen || !state.summary) {
        state.summary = openSummaryDestination(state.settings, platform);
        if (!state.summary)
            return;
        state.flags.summaryOpen = true;
    }
    const std::int32_t firstPage = state.context.pageNumber;
    const RunStop stop = runStations(state, platform, std::move(stations), state.summary, nullptr);
    if (stop == RunStop::SummaryWriteError) {
        writeSummaryWriteFailure(console, state.settings.summaryFileName,
                                 state.context.pageNumber - firstPage);
    } else if (stop == RunStop::None) {
        writeRunFinished(console, state.settings.summaryFileName, state.context.unfinishedStation);
    }
    // Every run ends the program.
    console.endProgram(std::nullopt);
}

RunStop runStations(ProgramState& state, Platform& platform, std::unique_ptr<InputFile> stations,
                    std::unique_ptr<OutputStream>& summary, RunObserver* observer) {
    // The points and tables live on the heap.
    auto run = std::make_unique<Run>(state, platform, std::move(stations), summary, observer);
    return run->execute();
}

}  // namespace korvel
