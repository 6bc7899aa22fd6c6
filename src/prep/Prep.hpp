// korvel-prep's work: from a station table and a DEM to run directories.
#pragma once

#include <iosfwd>

#include "prep/PrepOptions.hpp"

namespace korvel::prep {

// Exit statuses.
inline constexpr int EXIT_PREPARED = 0;
inline constexpr int EXIT_BAD_INPUT = 1;
inline constexpr int EXIT_BAD_USAGE = 2;

// Reads the table and the DEM, checks everything, and only then writes the
// run directory (or directories, with tiles). Reports go to `out`, faults to
// `err` as one line naming the file and the line or the cause; nothing is
// written to the run directory when a fault is found before writing.
// `terminal`: whether `out` is a terminal (the progress lines are shown only there).
int prepareRun(const PrepOptions& options, std::ostream& out, std::ostream& err, bool terminal);

}  // namespace korvel::prep
