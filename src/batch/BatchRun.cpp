/*
 * Computes one run directory, from its defaults file to a settled listing and a filled report.
 * runDirectory resolves the names in the settings inside that directory, then hands runStations a
 * platform whose terminal and devices do nothing. While that call runs, RecordingObserver appends
 * station records to the report and sends error lines to the reporter, and the listing's bytes
 * pass through ListingStream into a replacement file. After it, placeListing commits or discards
 * that file, and the report's flags are worked out from the stop reason, the listing's fate and
 * the records, so these steps must keep their order.
 */
#include "batch/BatchRun.hpp"

#include <cstdlib>
#include <optional>

#include "batch/DirectoryFileSystem.hpp"
#include "batch/ResultsCsv.hpp"
#include "common/Units.hpp"
#include "defaults/DefaultsFile.hpp"
#include "platform/Console.hpp"
#include "run/ProgramState.hpp"
#include "run/RunDriver.hpp"
#include "run/SummaryDestination.hpp"

namespace korvel {

namespace {

// The batch shows none of the run's console lines.
class DiscardingTerminal : public Terminal {
  public:
    void write(std::string_view) override {}
    bool readLine(std::string&) override { return false; }
    bool echoesInput() const override { return false; }
    void flush() override {}
};

// The batch never opens a printer.
class NoDevices : public Devices {
  public:
    std::unique_ptr<OutputStream> open(std::string_view) override { return nullptr; }
};

std::string trimmedId(const StationHeader& station) {
    return trimmedName(station.stationId);
}

// Gives "station 3 (AB12)", or just "station 3" when the identifier is blank after trimming.
std::string stationText(std::int32_t number, const StationHeader& station) {
    std::string text = "station " + std::to_string(number);
    const std::string id = trimmedId(station);
    if (!id.empty())
        text += " (" + id + ")";
    return text;
}

// Stops without a case of their own count as header errors; the default message in runStopped has
// to agree with this.
StationStatus statusOfStop(RunStop stop) {
    switch (stop) {
        case RunStop::GridReadError:
            return StationStatus::GridReadError;
        case RunStop::ElevationError:
            return StationStatus::ElevationError;
        case RunStop::ElevationOpenError:
            return StationStatus::ElevationOpenError;
        default:
            return StationStatus::HeaderError;
    }
}

// Keeps each station's outcome and reports the stations not computed.
class RecordingObserver : public RunObserver {
  public:
    RecordingObserver(RunReport& report, const Settings& settings, BatchReporter& reporter)
        : report_(report), settings_(settings), reporter_(reporter) {}

    // A null result means the station was not computed, and the placement then tells why. With a
    // result, computedStatus still decides whether it counts: one that is too far from sea level
    // or not finite stays in the record but is reported as not computed.
    void stationWritten(std::int32_t stationNumber, const StationHeader& station,
                        const StationResult* result, GridPlacement placement) override {
        StationRecord& record = report_.stations.emplace_back();
        record.number = stationNumber;
        record.station = station;
        if (result) {
            record.result = *result;
            record.status = computedStatus(station, *result);
            if (record.status == StationStatus::ElevationTooFar) {
                // The elevation is quoted in the station's own unit, feet or metres, while the
                // limit is quoted in kilometres.
                reporter_.error(
                    prefix(settings_.stationFileName) + stationText(stationNumber, station) +
                    ": elevation " + shortestText(station.elevation) +
                    (station.elevationUnitCode == UNIT_FEET ? " ft" : " m") + " lies more than " +
                    shortestText(MAX_STATION_ELEVATION_KM) + " km from sea level; not computed");
            } else if (record.status == StationStatus::NotFinite) {
                reporter_.error(prefix(settings_.stationFileName) +
                                stationText(stationNumber, station) +
                                ": the correction is not a finite number; not computed");
            }
        } else {
            // Any placement other than Rotated is reported as a distance problem once there is no
            // result.
            const bool rotated = placement == GridPlacement::Rotated;
            record.status = rotated ? StationStatus::GridRotated : StationStatus::GridLocationError;
            reporter_.error(prefix(settings_.stationFileName) +
                            stationText(stationNumber, station) +
                            (rotated ? ": grid corner not to the north-west of the station"
                                     : ": grid corner too near or too far from the station") +
                            "; not computed");
        }
        reporter_.stationDone();
    }

    // Adds a record for the station that stopped the run, so the report holds one more record than
    // the listing has pages. stationDone is not called, because no page was written for it.
    void runStopped(RunStop stop, std::int32_t stationNumber,
                    const StationHeader& station) override {
        StationRecord& record = report_.stations.emplace_back();
        record.number = stationNumber;
        record.station = station;
        record.status = statusOfStop(stop);
        const std::string where = stationText(stationNumber, station);
        switch (stop) {
            case RunStop::GridReadError:
                reporter_.error(prefix(settings_.stationFileName) + where +
                                ": grid row cannot be read, or the file ends inside the grid; "
                                "run stopped");
                break;
            case RunStop::ElevationError:
                // Elevation failures are reported against the elevation file, with the station as
                // the place; the other stops name the station file.
                reporter_.error(prefix(settings_.elevationFileName) + "at " + where +
                                ": elevation record cannot be read or out of range; run stopped");
                break;
            case RunStop::ElevationOpenError:
                reporter_.error(prefix(settings_.elevationFileName) + "at " + where +
                                ": cannot open the elevation file; run stopped");
                break;
            default:
                reporter_.error(prefix(settings_.stationFileName) + where +
                                ": header record cannot be read or a value is out of range; "
                                "run stopped");
                break;
        }
    }

    // Gives the "RUN_DIR: FILE: " start of an error line, with the padding of the file name
    // removed.
    std::string prefix(const std::string& fileName) const {
        return report_.runDir + ": " + trimmedName(fileName) + ": ";
    }

  private:
    // These refer to objects of runDirectory, which must outlive the observer; the report is
    // filled while the run is still going on.
    RunReport& report_;
    const Settings& settings_;
    BatchReporter& reporter_;
};

// The listing as the run writes it, into a replacement file that this run
// still holds when the run is over: closing it only flushes it.
class ListingStream : public OutputStream {
  public:
    explicit ListingStream(ReplacementFile& file) : file_(file) {}
    bool write(std::string_view bytes) override { return !closed_ && file_.write(bytes); }
    bool flush() override { return !closed_ && file_.flush(); }
    bool close() override {
        // The flush has to come before closed_ is set, since flush() fails on a closed stream. For
        // the same reason a second close returns false.
        const bool flushed = flush();
        closed_ = true;
        return flushed;
    }

  private:
    // Not owned: runDirectory keeps the file so that placeListing can still commit or discard it
    // after the stream is gone.
    ReplacementFile& file_;
    bool closed_ = false;
};

std::string pagesText(std::size_t pages) {
    return std::to_string(pages) + (pages == 1 ? " page" : " pages");
}

// Puts the listing in place after its run; the error line when that fails
// or the run could not write it whole, nothing otherwise. On a failed write
// the listing keeps its header and the whole pages written before, as
// korvel's listing does; the partial page after them is cut off.
std::optional<std::string> placeListing(ReplacementFile& listing, bool writeFailed,
                                        std::size_t pages) {
    if (!writeFailed) {
        if (listing.commit())
            return std::nullopt;
        return "cannot write the summary listing: " + listing.error() +
               "; the file is left as it was";
    }
    // The error text is taken before keepFlushed and commit are called, so the message tells of
    // the failed write and not of a later step.
    const std::string what = "cannot write the summary listing: " + listing.error();
    // When the file is being written in place there is no earlier version to return to, so the
    // message can just say how much of it is whole.
    if (listing.inPlace()) {
        return what + "; the header and " + pagesText(pages) +
               " were written whole, what follows them is incomplete";
    }
    // The conditions run in order: something must have been flushed, the rest must be cut off, and
    // then the file is committed. If one of them fails, the replacement is discarded and the
    // earlier file stays.
    if (listing.flushedBytes() > 0 && listing.keepFlushed() && listing.commit())
        return what + "; it holds the header and the " + pagesText(pages) + " written before";
    listing.discard();
    return what + "; the file is left as it was";
}

}  // namespace

RunReport runDirectory(const std::string& runDir, int threads, FileSystem& files, Clock& clock,
                       BatchReporter& reporter) {
    RunReport report;
    report.runDir = runDir;
    DirectoryFileSystem dirFiles(files, runDir);
    // The settings reference below and the observer both point into this state, so it has to live
    // until the function returns.
    auto state = std::make_unique<ProgramState>();
    state->runOptions.threads = threads;
    // Moves the report out, so each use must return at once. A report returned this way has
    // started false and no stations.
    const auto fail = [&](std::string_view file, std::string_view what) {
        reporter.error(runDir + ": " + std::string(file) + ": " + std::string(what));
        return std::move(report);
    };

    // Opened just to learn whether the file is there; the handle is dropped at once and
    // loadDefaults reads through dirFiles.
    if (!dirFiles.openExisting(DEFAULTS_FILE_NAME))
        return fail(DEFAULTS_FILE_NAME, "cannot open the defaults file");
    loadDefaults(state->settings, state->flags, dirFiles);
    const Settings& settings = state->settings;
    if (const auto device = summaryDevice(settings.summaryFileName)) {
        return fail(DEFAULTS_FILE_NAME, "the summary destination is the device " +
                                            std::string(*device) +
                                            "; korvel-batch writes the listing to a disk file");
    }
    // The station file is opened first: without it no summary file is touched.
    auto stations = dirFiles.openExisting(settings.stationFileName);
    if (!stations)
        return fail(trimmedName(settings.stationFileName), "cannot open the station file");
    state->context.runDate = clock.today();
    // Begun before the run, so that a summary file that cannot be created ends the directory
    // before any station is computed.
    ReplacementResult listing = dirFiles.beginReplacement(settings.summaryFileName);
    if (!listing.file) {
        return fail(trimmedName(settings.summaryFileName),
                    "cannot create the summary file: " + listing.error);
    }
    std::unique_ptr<OutputStream> summary = std::make_unique<ListingStream>(*listing.file);

    report.started = true;
    DiscardingTerminal terminal;
    // The run never ends the program; should anything try, it is a fault.
    Console console(terminal, [] { std::abort(); });
    NoDevices devices;
    // The run gets dirFiles and not the base file system, so names it opens itself are also taken
    // inside runDir.
    Platform platform{console, dirFiles, devices, clock};
    RecordingObserver observer(report, settings, reporter);
    // Takes over the station file. The observer is called during this call, so report.stations is
    // complete when it returns.
    const RunStop stop = runStations(*state, platform, std::move(stations), summary, &observer);
    const bool writeFailed = stop == RunStop::SummaryWriteError;
    // The stream refers to the replacement file, so it is released before that file is committed
    // or discarded.
    summary.reset();
    // Counts the records that have a page. Three stations written and a fourth that stops the run
    // give four records and 3 pages.
    std::size_t pages = 0;
    for (const StationRecord& record : report.stations)
        pages += stopsRun(record.status) ? 0 : 1;
    // After a station stop the pages written before it are kept.
    const auto listingError = placeListing(*listing.file, writeFailed, pages);
    if (listingError)
        reporter.error(runDir + ": " + trimmedName(settings.summaryFileName) + ": " +
                       *listingError);
    const bool listingWritten = !listingError;
    // A station file that ends inside a station's records: that station is
    // not computed, though the run ends as at the end of the file.
    const std::int32_t unfinished = state->context.unfinishedStation;
    // An unfinished station is reported only when nothing stopped the run. With unfinished 1 no
    // station came before it, so the file holds no complete one; with 4 the message names station
    // 4.
    if (stop == RunStop::None && unfinished > 0) {
        const std::string where = runDir + ": " + trimmedName(settings.stationFileName) + ": ";
        reporter.error(where + (unfinished == 1
                                    ? std::string("the file holds no complete station")
                                    : "the file ends inside the records of station " +
                                          std::to_string(unfinished) + "; not computed"));
    }
    if (stop == RunStop::None)
        report.unfinishedStation = unfinished;
    // A station that was not computed leaves finished true and clears only complete. A listing
    // that could not be put in place clears both, even if all stations were computed.
    report.finished = stop == RunStop::None && listingWritten;
    report.complete = report.finished && unfinished == 0;
    for (const StationRecord& record : report.stations) {
        if (record.status != StationStatus::Ok)
            report.complete = false;
    }
    return report;
}

}  // namespace korvel
