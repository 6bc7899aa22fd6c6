#include "RunDriver.hpp"

#include <memory>
#include <string>

#include "ConsoleLineModel.hpp"
#include "ElevationGathering.hpp"
#include "FieldFormat.hpp"
#include "GridPlacement.hpp"
#include "Listing.hpp"
#include "StationComputation.hpp"
#include "StationReader.hpp"
#include "SummaryDestination.hpp"

namespace korvel {

namespace {

void clearScreen(ConsoleSink& console) { console.line(" " + std::string(CLEAR_SCREEN)); }

// Opens the summary destination named in the settings, with the dialogues
// for a printer that is not ready, a file that exists already and a file
// that cannot be created. nullptr when a printer stays unready.
std::unique_ptr<OutputStream> openSummaryDestination(Settings& settings, Platform& platform) {
    Console& console = platform.console;
    for (;;) {
        if (const auto device = summaryDevice(settings.summaryFileName)) {
            return connectDevice(*device, platform.devices, console);
        }
        CreateResult created = platform.files.createNew(settings.summaryFileName);
        if (created.status == CreateStatus::Created) return std::move(created.stream);
        bool otherFailure = created.status == CreateStatus::Failed;
        if (!otherFailure) {
            clearScreen(console);
            console.line(LineBuilder(" *** ERROR *** TERRAIN CORRECTION SUMMARY FILE : ")
                             .A(settings.summaryFileName, NAME_LENGTH));
            console.prompt("               ALREADY EXISTS...overwrite file (Y/N) : ");
            const char answer = console.readAnswer();
            if (answer == 'Y' || answer == 'y') {
                if (auto stream = platform.files.replaceExisting(settings.summaryFileName)) return stream;
                otherFailure = true;
            }
        }
        if (otherFailure) {
            clearScreen(console);
            console.freeLine("*** ERROR *** CANNOT OPEN YOUR TERRAIN CORRECTION FILE");
            console.freeLine("Try again with a DIFFERENT file name OR a DRIVE LETTER");
        }
        askSummaryName(settings.summaryFileName, console);
    }
}

// One run over the station file.
class Run {
public:
    Run(ProgramState& state, Platform& platform, std::unique_ptr<InputFile> stations,
        std::unique_ptr<OutputStream>& summary)
        : state_(state),
          platform_(platform),
          console_(platform.console),
          stations_(std::move(stations)),
          summary_(summary),
          codes_(buildPrinterStrings(state.settings)) {}

    [[noreturn]] void execute() {
        emit(composeSummaryHeader(codes_, state_.settings, state_.context.runDate));
        state_.context.stationNumber = 0;
        for (;;) {
            StationHeader station;
            const StationReadStatus status = readStation(*stations_, station);
            if (status == StationReadStatus::EndOfFile) break;
            if (status == StationReadStatus::ReadError) headerErrorStop();
            processStation(station);
        }
        finish();
    }

private:
    void processStation(StationHeader& station) {
        RunContext& context = state_.context;
        ++context.stationNumber;
        console_.emptyLine();
        console_.emptyLine();
        console_.line(LineBuilder(" CALCULATING T.C. FOR STATION # ")
                          .I(context.stationNumber, 4)
                          .lit(" WITH I.D. :"));
        console_.line(LineBuilder().X(1).A(station.stationId, 79));
        console_.emptyLine();
        console_.emptyLine();
        if (!checkStation(station)) headerErrorStop();
        deriveStation(station, state_.lambert);
        points_.pointCount = 0;
        points_.gridPointCount = 0;
        if (!readStationGrid(*stations_, station, points_)) gridErrorStop();
        if (station.gridType == GRID_OUTER || station.gridType == GRID_WITH_INNER) {
            placeGrid(station, points_, state_.lambert);
            if (station.gridType == GRID_LOCATION_ERROR || station.gridType == GRID_ROTATED) {
                writeGridErrorMessage(station, context.stationNumber, console_);
                emit(composeGridErrorPage(codes_, station, context.stationNumber, context.pageNumber));
                ++context.pageNumber;
                return;
            }
        }
        const GatherStatus gathered =
            gatherElevations(station, state_.settings.elevationFileName, state_.flags.noElevationFile,
                             points_, platform_.files, state_.lambert, console_);
        if (gathered == GatherStatus::ElevationError) {
            stop({"", "", " *** ERROR *** PLEASE CHECK ELEVATION FILE"});
        }
        if (gathered == GatherStatus::ElevationOpenError) {
            stop({"  *** ERROR *** cannot open elevation file"});
        }
        const StationResult result = computeStation(station, points_, state_.settings, workspace_, console_);
        console_.emptyLine();
        console_.line(LineBuilder(" CALCULATED T.C. FOR STATION # ")
                          .I(context.stationNumber, 4)
                          .lit(" WITH I.D. :"));
        console_.line(LineBuilder().X(1).A(station.stationId, 79));
        console_.line(LineBuilder(" IS ").F(result.terrainCorrection, 9, 4).lit(" mGal"));
        console_.emptyLine();
        console_.emptyLine();
        emit(composeStationPage(codes_, station, result, context.pageNumber, context.runDate));
        ++context.pageNumber;
    }

    // Writes a finished part of the listing and pushes it to the destination,
    // so that every finished page survives whatever stops the program later.
    void emit(const std::string& bytes) {
        if (summary_->write(bytes) && summary_->flush()) return;
        writeFailureStop();
    }

    [[noreturn]] void writeFailureStop() {
        summary_.reset();  // nothing more can be written there
        state_.flags.summaryOpen = false;
        console_.emptyLine();
        console_.emptyLine();
        console_.line(" *** ERROR *** CANNOT WRITE TO THE SUMMARY FILE OR PRINTER");
        console_.line(LineBuilder().X(1).A(state_.settings.summaryFileName, NAME_LENGTH));
        console_.line(" THE PAGES WRITTEN BEFORE THIS ERROR ARE KEPT.");
        console_.endProgram(std::nullopt);
    }

    [[noreturn]] void headerErrorStop() { stop({"", "", " *** ERROR *** PLEASE CHECK STATION HEADER"}); }
    [[noreturn]] void gridErrorStop() { stop({"  *** ERROR *** PLEASE CHECK STATION GRID FILE"}); }

    [[noreturn]] void stop(std::initializer_list<std::string_view> lines) {
        for (std::string_view line : lines) console_.line(line);
        console_.endProgram(std::nullopt);
    }

    [[noreturn]] void finish() {
        const bool closed = summary_->close();
        summary_.reset();
        state_.flags.summaryOpen = false;
        stations_.reset();
        if (!closed) writeFailureStop();
        console_.emptyLine();
        console_.emptyLine();
        console_.emptyLine();
        console_.line("  PROCESSING FINISHED ");
        console_.line(LineBuilder("  YOUR RESULTS ARE ON : ").A(state_.settings.summaryFileName, 30));
        for (int k = 0; k < 5; ++k) console_.line("+\a");
        console_.endProgram(std::nullopt);
    }

    ProgramState& state_;
    Platform& platform_;
    Console& console_;
    std::unique_ptr<InputFile> stations_;
    std::unique_ptr<OutputStream>& summary_;
    PrinterStrings codes_;
    PointSet points_;
    StationWorkspace workspace_;
};

}  // namespace

void executeRun(ProgramState& state, Platform& platform, const std::function<void()>& offerToSaveDefaults) {
    Console& console = platform.console;
    if (state.flags.settingsChanged) offerToSaveDefaults();
    clearScreen(console);
    auto stations = platform.files.openExisting(state.settings.stationFileName);
    if (!stations) {
        console.freeLine("*** ERROR *** CANNOT OPEN YOU STATION FILE");
        console.freeLine(" ");
        console.freeLine(" Press RETURN to continue....");
        console.readLine();
        return;
    }
    state.context.runDate = platform.clock.today();
    if (!state.flags.summaryOpen || !state.summary) {
        state.summary = openSummaryDestination(state.settings, platform);
        if (!state.summary) return;
        state.flags.summaryOpen = true;
    }
    // The run ends the program; the points and tables live on the heap.
    auto run = std::make_unique<Run>(state, platform, std::move(stations), state.summary);
    run->execute();
}

}  // namespace korvel
