/*
 * Words the console messages of a run, from a station's opening lines to the end screen. The
 * functions keep no state and write only to the sink they are given. The driver hands the
 * per-station ones a console held by that station's job and shows it later in station order, so
 * workers do not mix their lines. Messages about the whole run go straight to the program's
 * console.
 */
#include "run/RunConsole.hpp"

#include "common/FieldFormat.hpp"
#include "common/Settings.hpp"

namespace korvel {

// Called once the header records are read but before their values are checked, so a station that
// fails a check still shows these lines above its stop message.
void writeStationBegun(ConsoleSink& console, std::int32_t stationNumber,
                       const StationHeader& station) {
    console.emptyLine();
    console.emptyLine();
    console.line(
        LineBuilder(" CALCULATING T.C. FOR STATION # ").I(stationNumber, 4).lit(" WITH I.D. :"));
    console.line(LineBuilder().X(1).A(station.stationId, 79));
    console.emptyLine();
    console.emptyLine();
}

void writeStationComputed(ConsoleSink& console, std::int32_t stationNumber,
                          const StationHeader& station, const StationResult& result) {
    console.emptyLine();
    console.line(
        LineBuilder(" CALCULATED T.C. FOR STATION # ").I(stationNumber, 4).lit(" WITH I.D. :"));
    console.line(LineBuilder().X(1).A(station.stationId, 79));
    console.line(LineBuilder(" IS ").F(result.terrainCorrection, 9, 4).lit(" mGal"));
    console.emptyLine();
    console.emptyLine();
}

void writeGridErrorMessage(ConsoleSink& console, std::int32_t stationNumber,
                           const StationHeader& station, GridPlacement placement) {
    console.emptyLine();
    console.emptyLine();
    console.line(
        LineBuilder(" *** ERROR *** STATION NUMBER ").I(stationNumber, 4).lit(" WITH I.D."));
    console.line(LineBuilder().X(1).A(station.stationId, 80));
    // The driver calls this only for a placement other than Placed, which would otherwise get the
    // rotation text too.
    if (placement == GridPlacement::LocationError) {
        console.line("               CHECK GRID COORDINATES");
    } else {
        console.line("     GRID COORDINATES ARE ROTATED.");
        console.line("     REFORMAT THE GRID SO THAT THE GRID COORDINATES");
        console.line("     ARE IN THE NORTH WEST QUADRANT.");
    }
    console.emptyLine();
    console.emptyLine();
}

void writeStopMessage(ConsoleSink& console, RunStop stop) {
    switch (stop) {
        case RunStop::HeaderError:
            console.emptyLine();
            console.emptyLine();
            console.line(" *** ERROR *** PLEASE CHECK STATION HEADER");
            break;
        case RunStop::GridReadError:
            console.line("  *** ERROR *** PLEASE CHECK STATION GRID FILE");
            break;
        case RunStop::ElevationError:
            console.emptyLine();
            console.emptyLine();
            console.line(" *** ERROR *** PLEASE CHECK ELEVATION FILE");
            break;
        case RunStop::ElevationOpenError:
            console.line("  *** ERROR *** cannot open elevation file");
            break;
        // These two have their own messages, writeRunFinished and writeSummaryWriteFailure, which
        // the driver calls after the station loop returns.
        case RunStop::None:
        case RunStop::SummaryWriteError:
            break;
    }
}

// Only prints the prompt; the caller must then read the line that answers it.
void writeStationFileMissing(ConsoleSink& console) {
    console.freeLine("*** ERROR *** CANNOT OPEN YOU STATION FILE");
    console.freeLine(" ");
    console.freeLine(" Press RETURN to continue....");
}

// completePages is how far the page number advanced in this run: starting at page 5 and failing on
// page 8 gives 3.
void writeSummaryWriteFailure(ConsoleSink& console, const std::string& summaryFileName,
                              std::int32_t completePages) {
    console.emptyLine();
    console.emptyLine();
    console.line(" *** ERROR *** CANNOT WRITE TO THE SUMMARY FILE OR PRINTER");
    console.line(LineBuilder().X(1).A(summaryFileName, NAME_LENGTH));
    console.line(" THE PAGES WRITTEN BEFORE THIS ERROR ARE KEPT.");
    // Pages are counted once they are written and flushed whole; the write
    // that failed may have left part of the next one.
    console.line(LineBuilder(" THE LISTING HOLDS ")
                     .I(completePages, 4)
                     .lit(" COMPLETE PAGES; WHAT FOLLOWS THEM IS INCOMPLETE."));
}

void writeRunFinished(ConsoleSink& console, const std::string& summaryFileName,
                      std::int32_t unfinishedStation) {
    // The number is the count of stations begun plus one: if the file ends inside the header after
    // three stations, the note names station 4. At 1 no station came before, and at 0 no note is
    // written.
    if (unfinishedStation > 1) {
        console.line(LineBuilder(" *** NOTE *** THE STATION FILE ENDS INSIDE STATION # ")
                         .I(unfinishedStation, 4)
                         .lit(" (NOT COMPUTED)"));
    } else if (unfinishedStation == 1) {
        console.line(" *** NOTE *** THE STATION FILE HOLDS NO COMPLETE STATION");
    }
    console.emptyLine();
    console.emptyLine();
    console.emptyLine();
    console.line("  PROCESSING FINISHED ");
    console.line(LineBuilder("  YOUR RESULTS ARE ON : ").A(summaryFileName, 30));
    // Five bells, each overwriting the line.
    for (int k = 0; k < 5; ++k)
        console.line("+\a");
}

}  // namespace korvel
