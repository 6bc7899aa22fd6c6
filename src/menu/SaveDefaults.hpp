// The menu's closing question: whether the settings become the new defaults.
#pragma once

#include "common/Settings.hpp"
#include "platform/FileSystem.hpp"

namespace korvel {

class Console;

// Asks whether to save the settings and, on Y, writes the defaults file.
// A file that cannot be written ends the program with an error report.
void saveDefaults(const Settings& settings, Console& console, FileSystem& files);

}  // namespace korvel
