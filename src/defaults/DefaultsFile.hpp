// The defaults file DEFAULT.CFG: the settings kept from one use to the next.
//
// Nine lines, each ended by CR LF: the three names (A40), the three code
// counts (3I5), the ten codes of each set (10I5, three lines), the rock and
// the water density (F10.3, g/cm3).
#pragma once

#include <string>

#include "common/Settings.hpp"
#include "platform/FileSystem.hpp"

namespace korvel {

// Name of the defaults file, in the current directory.
inline constexpr const char* DEFAULTS_FILE_NAME = "DEFAULT.CFG";

// Loads the defaults file when it exists. Reading stops at the first value
// that is missing or no number: the values read before it are in force, the
// later ones keep their previous values, and "NOT USED" is then not checked.
void loadDefaults(Settings& settings, StateFlags& flags, FileSystem& files);

// The nine lines of the defaults file for these settings.
std::string formatDefaults(const Settings& settings);

}  // namespace korvel
