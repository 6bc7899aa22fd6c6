// The command line of korvel-batch.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// Most directories run at the same time.
inline constexpr int MAX_JOBS = 1024;

struct BatchOptions {
    std::vector<std::string> runDirs;  // in the order given
    int jobs = 1;                      // directories run at the same time, 1..MAX_JOBS
    // One results file for all directories (its bins file beside it), instead
    // of results.csv and bins.csv in each directory.
    std::optional<std::string> csvFile;
    std::optional<std::string> mapFile;  // the SVG map of all stations
    // The stations of all directories as point features in WGS 84, with
    // every column of the results table.
    std::optional<std::string> gpkgFile;
    std::optional<std::string> geojsonFile;
    bool mapLabels = true;               // the stations' labels on the map
    bool mapOutline = true;              // the outline of the stations' discs on the map
    bool quiet = false;                  // no summary line at the end
    bool help = false;
    bool version = false;
};

// The options, or the reason the command line is not one.
struct ParsedOptions {
    std::optional<BatchOptions> options;
    std::string error;
};

// Reads the arguments after the program name: RUN_DIR... [--jobs N]
// [--csv FILE] [--map FILE.svg] [--gpkg FILE] [--geojson FILE] [--quiet] [--help], options before or after
// the directories, "--opt=value" or "--opt value"; "--" ends the options.
ParsedOptions parseBatchOptions(std::span<const std::string_view> args);

// "on" as true and "off" as false; nothing for any other text.
std::optional<bool> onOrOff(std::string_view text);

// The text of --help.
std::string batchUsage();

}  // namespace korvel
