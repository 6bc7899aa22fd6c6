/*
 * Turns the command line into a BatchOptions or a single error text, stopping at the first fault.
 * parseBatchOptions walks the arguments once, left to right: directories are collected in order,
 * flags set a bool, and an option with a value takes it from after its '=' or from the next
 * argument. An empty result from parseJobs or onOrOff becomes an error message. Nothing here
 * touches the file system; runBatchProgram checks the paths afterwards. A repeated option keeps
 * its last value.
 */
#include "batch/BatchOptions.hpp"

#include <charconv>

namespace korvel {

namespace {

std::optional<int> parseJobs(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars skips no leading space and stops at the first character that does not fit, so ptr
    // must reach the end: "8x" is refused, as are "", "+8", "0", "1025" and numbers too large for
    // int.
    if (ec != std::errc() || ptr != end || value < 1 || value > MAX_JOBS)
        return std::nullopt;
    return value;
}

}  // namespace

// The match is exact: "ON" and an empty text give nothing.
std::optional<bool> onOrOff(std::string_view text) {
    if (text == "on")
        return true;
    if (text == "off")
        return false;
    return std::nullopt;
}

ParsedOptions parseBatchOptions(std::span<const std::string_view> args) {
    BatchOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone "-" and an empty argument count as directories; the size test also keeps front()
        // from an empty view.
        if (optionsEnded || arg.size() < 2 || arg.front() != '-') {
            options.runDirs.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--version") {
            options.version = true;
            continue;
        }
        if (arg == "--quiet" || arg == "-q") {
            options.quiet = true;
            continue;
        }
        // Options with a value: "--name=value" or "--name value".
        std::string_view name = arg;
        std::optional<std::string_view> value;
        // Only the first '=' splits, so "--csv=a=b.csv" names the file a=b.csv. The flags were
        // matched whole before this, so "--quiet=1" ends as an unknown option.
        if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        if (name == "-j")
            name = "--jobs";
        // Each name let through here needs its own branch below, since the last else stores
        // whatever remains as the map file.
        if (name != "--jobs" && name != "--csv" && name != "--map" && name != "--map-labels" &&
            name != "--map-outline" && name != "--gpkg" && name != "--geojson")
            return {std::nullopt, "unknown option " + std::string(arg)};
        // "--csv=" has a value, though an empty one, so it does not take the next argument; the
        // branches below refuse it.
        if (!value) {
            if (i + 1 >= args.size())
                return {std::nullopt, std::string(name) + " needs a value"};
            // Moving i on keeps the loop from reading the value again as a directory or option.
            value = args[++i];
        }
        if (name == "--map-labels" || name == "--map-outline") {
            const std::optional<bool> on = onOrOff(*value);
            if (!on)
                return {std::nullopt,
                        std::string(name) + " needs on or off, not '" + std::string(*value) + "'"};
            (name == "--map-labels" ? options.mapLabels : options.mapOutline) = *on;
        } else if (name == "--jobs") {
            const auto jobs = parseJobs(*value);
            if (!jobs) {
                return {std::nullopt, "--jobs needs a whole number from 1 to " +
                                          std::to_string(MAX_JOBS) + ", not '" +
                                          std::string(*value) + "'"};
            }
            options.jobs = *jobs;
        } else if (value->empty()) {
            return {std::nullopt, std::string(name) + " needs a file name"};
        } else if (value->back() == '/') {
            // back() is reached only for a non-empty value, as the branch before has returned
            // otherwise.
            return {std::nullopt, std::string(name) + " needs a file name, not the directory " +
                                      std::string(*value)};
        } else if (name == "--csv") {
            const std::size_t slash = value->find_last_of('/');
            const std::string_view base =
                slash == std::string_view::npos ? *value : value->substr(slash + 1);
            // runBatchProgram puts the bins table under this name in the --csv file's directory,
            // so "out/bins.csv" would be the path of both tables.
            if (base == "bins.csv")
                return {std::nullopt, "--csv cannot name bins.csv: the bins table goes there"};
            options.csvFile = std::string(*value);
        } else if (name == "--gpkg") {
            options.gpkgFile = std::string(*value);
        } else if (name == "--geojson") {
            options.geojsonFile = std::string(*value);
        } else {
            options.mapFile = std::string(*value);
        }
    }
    // Tested after the loop, so --help and --version excuse a missing directory wherever they
    // stand, but a faulty option still wins over them.
    if (!options.help && !options.version && options.runDirs.empty())
        return {std::nullopt, "no run directory given"};
    return {options, {}};
}

// runBatchProgram also prints this after the error on bad usage. The defaults named here repeat
// those in BatchOptions and must change with them.
std::string batchUsage() {
    return "usage: korvel-batch RUN_DIR... [--jobs N] [--csv FILE] [--map FILE.svg]\n"
           "                    [--map-labels on|off] [--map-outline on|off]\n"
           "                    [--gpkg FILE] [--geojson FILE] [--quiet]\n"
           "\n"
           "Runs the terrain corrections of each RUN_DIR as korvel's X does, without the menu:\n"
           "the settings come from RUN_DIR/DEFAULT.CFG and the summary listing goes to the\n"
           "disk file it names, in RUN_DIR.\n"
           "\n"
           "An existing listing, table or map is replaced without asking, unless it is a\n"
           "file the runs read (a DEFAULT.CFG, station or elevation file) or another\n"
           "output: that is refused before anything runs. Each output is written beside\n"
           "its target and renamed over it when whole; a link is followed, a device or\n"
           "named pipe is written in place.\n"
           "\n"
           "  --jobs N        run N directories at the same time (default 1; a single\n"
           "                  directory uses every core)\n"
           "  --csv FILE      all stations in FILE and their bins in bins.csv beside it,\n"
           "                  instead of results.csv and bins.csv in each RUN_DIR\n"
           "  --map FILE.svg  a map of the stations coloured by terrain correction, true to\n"
           "                  north and to scale (geographic stations in an azimuthal\n"
           "                  equidistant projection about the survey's centre)\n"
           "  --map-labels on|off   the stations' labels on the map (default on)\n"
           "  --map-outline on|off  a dark outline around each station's disc (default on)\n"
           "  --gpkg FILE     the stations of all directories as points in WGS 84\n"
           "                  (EPSG:4326) with every column of the results, GeoPackage\n"
           "  --geojson FILE  the same as GeoJSON\n"
           "  --quiet         no summary line at the end\n"
           "  --help          this text\n"
           "  --version       the program's version\n"
           "\n"
           "Exit status: 0 when every station of every directory was computed, 1 when a\n"
           "station was not computed or a run stopped on bad input or a file could not be\n"
           "written, 2 on bad usage (unknown option, missing directory, an output on an\n"
           "input or on another output).\n";
}

}  // namespace korvel
