// korvel-prep's console: its exit statuses, and a preparation's reports as
// the program's lines.
#pragma once

#include <iosfwd>

#include "prep/PrepOptions.hpp"

namespace korvel::prep {

// Exit statuses.
inline constexpr int EXIT_PREPARED = 0;
inline constexpr int EXIT_BAD_INPUT = 1;
inline constexpr int EXIT_BAD_USAGE = 2;

// Prepares the run (see prepare) and tells it: the directories written and
// how to run them on `out` (unless --quiet), the --verbose notes there too,
// warnings and faults on `err`, each a line "korvel-prep: ..." ("korvel-prep:
// warning: ..."). `terminal`: whether `out` is a terminal (the progress
// lines are shown only there, and not with --quiet). The exit status.
int prepareRun(const PrepOptions& options, std::ostream& out, std::ostream& err, bool terminal);

}  // namespace korvel::prep
