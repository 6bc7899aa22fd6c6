// The check, before anything runs, that no file the invocation writes is a
// file it reads or a file it writes for another purpose: a summary listing
// named like the run's station file, two run directories naming one summary
// file, --csv naming another run's summary and so on. Names reach files as
// the runs reach them (regardless of case, through links, ../ and absolute
// names alike).
#pragma once

#include <string>
#include <vector>

#include "platform/FileSystem.hpp"

namespace korvel {

// A file of the invocation and what it is, for the messages:
// "the results table of RUN_DIR", "the map" and so on.
struct NamedFile {
    std::string path;  // as the file system takes it
    std::string role;
};

// Each output, the summary files of the runs first and then `outputs`, that
// is the same file as an input of any run (its DEFAULT.CFG, station file or
// elevation file, and the places file korvel-prep writes beside them) or
// as an output before it: one line for each (without the
// program's name), naming both. Empty when nothing clashes.
std::vector<std::string> findOutputClashes(const std::vector<std::string>& runDirs,
                                           const std::vector<NamedFile>& outputs,
                                           FileSystem& files);

}  // namespace korvel
