// Everything that lives for the whole program: settings, flags, page number,
// the summary destination opened by the menu and the projection.
#pragma once

#include <memory>

#include "common/RunContext.hpp"
#include "common/Settings.hpp"
#include "platform/OutputStream.hpp"
#include "projection/LambertConformalConic.hpp"
#include "run/RunOptions.hpp"

namespace korvel {

struct ProgramState {
    Settings settings = builtInSettings();
    StateFlags flags;
    RunContext context;
    // The summary destination opened by menu item C; set exactly when
    // flags.summaryOpen is set.
    std::unique_ptr<OutputStream> summary;
    // The program's Lambert cone, built once; shared by every station and thread.
    const LambertConformalConic cone;
    // How runs compute (fixed for the program).
    RunOptions runOptions;
};

}  // namespace korvel
