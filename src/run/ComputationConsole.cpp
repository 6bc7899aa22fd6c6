/*
 * Turns each computation event into one or two console records and keeps no state beyond the sink.
 * A leading blank starts a new line, while '+' rewrites the current one, so progress replaces the
 * phase's opening record. Blinking set by phaseStarted lasts until phaseEnded.
 */
#include "run/ComputationConsole.hpp"

#include <string>

#include "common/FieldFormat.hpp"

namespace korvel {

void ComputationConsole::sortingPoints() {
    console_.line(" --- SORTING THE INPUT DATA");
}

void ComputationConsole::checkingReplicates() {
    console_.line(" --- CHECKING FOR REPLICATES");
}

void ComputationConsole::replicatesRemoved(std::int32_t removed, std::int32_t kept) {
    console_.line(LineBuilder(" --- REPLICATES REMOVED     : ").I(removed, 10));
    console_.line(LineBuilder(" --- NUMBER OF POINTS KEPT  : ").I(kept, 10));
}

void ComputationConsole::phaseStarted(ComputationPhase phase) {
    // "\x1b[5m" switches blinking on.
    if (phase == ComputationPhase::Triangulation) {
        console_.line(std::string(" \x1b[5m   WORKING on triangulation of elevations   ") +
                      std::string(13, ' '));
    } else {
        console_.line(LineBuilder("+\x1b[5m   WORKING on terrain correction computation").X(13));
    }
}

// The trailing blanks bring both records to 51 columns after the '+': triangulation text fills 21
// + 4 + 4 + 4 = 33, too few to cover the 44-column WORKING text.
void ComputationConsole::progress(ComputationPhase phase, std::int32_t done, std::int32_t total) {
    if (phase == ComputationPhase::Triangulation) {
        console_.line(
            LineBuilder("+ Triangulating point ").I(done, 4).lit(" of ").I(total, 4).X(18));
    } else {
        console_.line(LineBuilder("+ CALCULATING ATTRACTION OF PRISM ")
                          .I(done, 4)
                          .lit(" OF ")
                          .I(total, 4)
                          .X(6));
    }
}

// 57 blanks cover the widest record, 44 columns of WORKING text plus 13 of padding.
void ComputationConsole::phaseEnded(ComputationPhase) {
    // "\x1b[0m" switches blinking off.
    console_.line(LineBuilder("+\x1b[0m").X(57));
}

}  // namespace korvel
