// The menu items that change the settings (A to H).
#pragma once

#include "platform/Platform.hpp"
#include "run/ProgramState.hpp"

namespace korvel {

// A: the gravity station file.
void changeStationFile(ProgramState& state, Platform& platform);
// B: the irregularly spaced elevation file, or none.
void changeElevationFile(ProgramState& state, Platform& platform);
// C: the summary destination, a disk file or a printer device, opened here.
void changeSummaryDestination(ProgramState& state, Platform& platform);
// D, E, F: one of the three printer code sets; `item` is the menu letter.
void changePrinterCodes(ProgramState& state, Platform& platform, char item);
// G, H: the rock or the water density; `item` is the menu letter.
void changeDensity(ProgramState& state, Platform& platform, char item);

}  // namespace korvel
