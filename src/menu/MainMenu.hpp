// Start-up and the main menu: the program's only event loop.
#pragma once

#include "platform/Platform.hpp"
#include "run/ProgramState.hpp"

namespace korvel {

// Shows the banner, loads the defaults file and runs the menu until the
// program ends (Q, the end of a run, or the end of the console input).
[[noreturn]] void runMenu(ProgramState& state, Platform& platform);

// Writes the menu screen for the current settings.
void writeMenuScreen(const Settings& settings, ConsoleSink& console);

}  // namespace korvel
