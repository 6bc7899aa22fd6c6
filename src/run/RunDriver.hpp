// Menu item X: one complete run over the stations of the station file.
#pragma once

#include "Platform.hpp"
#include "ProgramState.hpp"

namespace korvel {

// Returns to the menu only when the station file or the summary destination
// cannot be opened; otherwise the run ends the program.
void executeRun(ProgramState& state, Platform& platform);

}  // namespace korvel
