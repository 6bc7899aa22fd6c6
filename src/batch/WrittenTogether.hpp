// Files written together: every file under its temporary name first, then
// all put in place one after the other, so that tables and maps written by
// one invocation are of that invocation.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "batch/BatchProgram.hpp"

namespace korvel {

// A file to write: its path and its whole content.
struct PendingFile {
    std::string path;
    std::string bytes;
};

// Writes the files; when one cannot be written, none replaces its earlier
// version. Returns the number of files not written, each failure with its
// error line on the machine's standard error.
std::size_t writeTogether(const std::vector<PendingFile>& pending, BatchMachine& machine);

}  // namespace korvel
