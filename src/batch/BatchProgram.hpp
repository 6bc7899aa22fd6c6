// korvel-batch as a whole: the command line, the runs of its directories
// (several at the same time with --jobs), the CSV tables, the map, the
// progress line and the exit status. main() only supplies the machine.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/GisFormat.hpp"

#include "batch/MapPlane.hpp"
#include "platform/Clock.hpp"
#include "platform/FileSystem.hpp"

namespace korvel {

// The start of every line the program writes on its own behalf.
inline constexpr std::string_view PROGRAM_PREFIX = "korvel-batch: ";

// Exit statuses.
inline constexpr int EXIT_ALL_COMPUTED = 0;  // every station of every run computed
inline constexpr int EXIT_NOT_ALL = 1;  // a station not computed, a run stopped, a write failed
inline constexpr int EXIT_USAGE = 2;    // bad command line or missing directory

// What the program needs of the machine.
struct BatchMachine {
    FileSystem& files;
    Clock& clock;
    std::function<void(std::string_view)> writeOut;  // standard output
    std::function<void(std::string_view)> writeErr;  // standard error
    bool outIsTerminal = false;                      // progress is shown only then
    // The canonical path of a directory, or nothing when the path names none.
    std::function<std::optional<std::string>(const std::string&)> directoryPath;
    std::function<double()> seconds;  // a steady clock, for the progress line
    int cores = 1;                    // cores the program may use
    // Appended to the usage text of --help: the runs from a station table
    // and a DEM, where the program is built with them.
    std::string moreUsage;
    // The bytes of a GIS file of a results table (see gis/ResultsLayer.hpp),
    // or why it could not be made; none where the program is built without
    // GDAL.
    std::function<GisFile(GisFormat, std::string_view resultsCsv)> gisFile;
    // The plane of the map's geographic stations (PROJ, where the program
    // is built with GDAL); without it such stations cannot be mapped.
    MapPlaneMaker mapPlane;
};

// Runs the program for the arguments after its name; returns the exit status.
int runBatchProgram(std::span<const std::string_view> args, BatchMachine& machine);

}  // namespace korvel
