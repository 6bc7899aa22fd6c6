// korvel-batch: runs KORVEL run directories without the menu.
// main only supplies the machine's services to the batch program.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "batch/BatchProgram.hpp"
#ifdef KORVEL_DEM_RUN
#include "demrun/DemRun.hpp"
#include "demrun/DemRunOptions.hpp"
#include "gis/ResultsLayer.hpp"
#include "demrun/OsrMapPlane.hpp"
#endif
#include "common/ConsoleText.hpp"
#include "platform/Cores.hpp"
#include "platform/PosixFileSystem.hpp"
#include "platform/SystemClock.hpp"

int main(int argc, char** argv) {
    using namespace korvel;
    // A pipe that goes away makes writes fail instead of killing the program.
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string_view> args(argv + 1, argv + argc);
    PosixFileSystem files;
    SystemClock clock;
    const auto start = std::chrono::steady_clock::now();
    BatchMachine machine{
        files,
        clock,
        [](std::string_view bytes) {
            std::fwrite(bytes.data(), 1, bytes.size(), stdout);
            std::fflush(stdout);
        },
        // Error lines name files and stations from the run directories: their
        // control bytes are shown, not obeyed. Standard output carries only
        // the program's own text and the progress line's erase sequence.
        [](std::string_view bytes) {
            const std::string shown = consoleText(bytes);
            std::fwrite(shown.data(), 1, shown.size(), stderr);
            std::fflush(stderr);
        },
        ::isatty(STDOUT_FILENO) == 1,
        [](const std::string& path) -> std::optional<std::string> {
            std::error_code error;
            if (!std::filesystem::is_directory(path, error))
                return std::nullopt;
            const auto canonical = std::filesystem::canonical(path, error);
            return error ? path : canonical.string();
        },
        [start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        },
        availableCores(),
        {},
        {},
        {},
    };
#ifdef KORVEL_DEM_RUN
    machine.gisFile = [](GisFormat format, std::string_view csv) {
        return gis::resultsAsGis(format, csv, "stations");
    };
    machine.moreUsage = "\nor, from a station table and a DEM raster:\n" + demrun::demRunUsage();
    machine.mapPlane = demrun::wgs84MapPlanes();
    // A station table and a DEM instead of run directories.
    if (demrun::isDemRun(args))
        return demrun::runDemProgram(args, machine);
    // Run directories that korvel-prep --dem-model wrote.
    if (const auto status = demrun::runDemDirectories(args, machine))
        return *status;
#endif
    return runBatchProgram(args, machine);
}
