// The console records a station's computation shows, from its events.
#include "run/ComputationConsole.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

// Feeds one station's events in the order of a run through a recording console, then compares
// everything written with a literal list.
TEST(ComputationConsole, WritesEachEventAsItsRecord) {
    RecordingConsole console;
    ComputationConsole events(console);
    events.sortingPoints();
    events.checkingReplicates();
    // The one event that gives two records: 39 removed, then 1 kept, so ten calls make eleven
    // records.
    events.replicatesRemoved(39, 1);
    events.phaseStarted(ComputationPhase::Triangulation);
    events.progress(ComputationPhase::Triangulation, 50, 100);
    // Four-digit counts fill their fields; the call before, with 50 and 100, shows the blank
    // padding to the same width.
    events.progress(ComputationPhase::Triangulation, 2900, 2903);
    // Ending a phase turns the blinking off and writes 57 blanks, as many columns as the WORKING
    // text occupies.
    events.phaseEnded(ComputationPhase::Triangulation);
    events.phaseStarted(ComputationPhase::TerrainCorrection);
    events.progress(ComputationPhase::TerrainCorrection, 50, 120);
    events.phaseEnded(ComputationPhase::TerrainCorrection);
    const std::vector<std::string> expected = {
        " --- SORTING THE INPUT DATA",
        " --- CHECKING FOR REPLICATES",
        " --- REPLICATES REMOVED     :         39",
        " --- NUMBER OF POINTS KEPT  :          1",
        // The triangulation starts on a new line and blinks ("\x1b[5m").
        " \x1b[5m   WORKING on triangulation of elevations   " + std::string(13, ' '),
        "+ Triangulating point   50 of  100" + std::string(18, ' '),
        "+ Triangulating point 2900 of 2903" + std::string(18, ' '),
        "+\x1b[0m" + std::string(57, ' '),
        // The terrain correction overwrites the closed triangulation line.
        "+\x1b[5m   WORKING on terrain correction computation" + std::string(13, ' '),
        "+ CALCULATING ATTRACTION OF PRISM   50 OF  120      ",
        "+\x1b[0m" + std::string(57, ' '),
    };
    // Comparing whole vectors also pins the order, the number of records and the trailing blanks.
    EXPECT_EQ(console.texts(), expected);
    // The text comparison does not cover the prompt flag.
    for (const auto& record : console.records())
        EXPECT_FALSE(record.isPrompt);
}

}  // namespace
}  // namespace korvel
