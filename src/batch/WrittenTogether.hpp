// Files written together: every file under its temporary name first, then
// all put in place one after the other, so that tables and maps written by
// one invocation are of that invocation.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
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

// Adds the GIS files of a results table that are asked for (a GeoPackage, a
// GeoJSON file) to `pending`. Returns the number that could not be made,
// each with its error line; then nothing should be written.
std::size_t addGisFiles(const std::optional<std::string>& gpkgFile,
                        const std::optional<std::string>& geojsonFile, std::string_view resultsCsv,
                        BatchMachine& machine, std::vector<PendingFile>& pending);

}  // namespace korvel
