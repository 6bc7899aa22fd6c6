// Menu item X: one complete run over the stations of the station file.
#pragma once

#include <functional>

#include "Platform.hpp"
#include "ProgramState.hpp"

namespace korvel {

// Builds the printer strings, calls `offerToSaveDefaults` when the settings
// were changed, opens the station file and the summary destination, writes
// the summary header and computes every station. Returns to the menu only
// when the station file or the summary destination cannot be opened;
// otherwise the run ends the program.
void executeRun(ProgramState& state, Platform& platform,
                const std::function<void()>& offerToSaveDefaults);

}  // namespace korvel
