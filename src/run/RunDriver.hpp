// Menu item X: one complete run over the stations of the station file.
#pragma once

#include <functional>

#include "platform/FileSystem.hpp"
#include "platform/OutputStream.hpp"
#include "platform/Platform.hpp"
#include "run/ProgramState.hpp"
#include "run/RunObserver.hpp"

namespace korvel {

// Builds the printer strings, calls `offerToSaveDefaults` when the settings
// were changed, opens the station file and the summary destination, writes
// the summary header and computes every station. Returns to the menu only
// when the station file or the summary destination cannot be opened;
// otherwise the run ends the program.
void executeRun(ProgramState& state, Platform& platform,
                const std::function<void()>& offerToSaveDefaults);

// The station loop of a run whose station file and summary destination are
// open, without any dialogue: writes the summary header to `summary`, then
// reads and computes every station, writing its console lines to
// platform.console and its page to `summary`, and tells `observer` (when not
// nullptr) of each station in station order. state.context.runDate must be
// set. At the end of the station file `summary` is closed; after a summary
// write failure it is released; after a station stop it stays open with
// every page written before the stop. Returns how the run ended; the
// program goes on.
RunStop runStations(ProgramState& state, Platform& platform, std::unique_ptr<InputFile> stations,
                    std::unique_ptr<OutputStream>& summary, RunObserver* observer);

}  // namespace korvel
