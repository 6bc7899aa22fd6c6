/*
 * Decides clashes by file identity rather than by path text. The defaults of each run directory
 * are loaded to learn which files it names, and the inputs of all runs are entered in one map
 * before any output is tried. Outputs then claim their identities in turn, and one that finds its
 * identity taken is reported against the holder.
 */
#include "batch/OutputClashes.hpp"

#include <map>

#include "batch/DirectoryFileSystem.hpp"
#include "common/StationPlaces.hpp"
#include "defaults/DefaultsFile.hpp"
#include "run/SummaryDestination.hpp"

namespace korvel {

namespace {

struct RunFiles {
    std::vector<NamedFile> inputs;
    std::vector<NamedFile> summary;  // none when the summary is a device or blank
};

// The files a run directory reads and its summary file, as its DEFAULT.CFG names them.
RunFiles filesOfRun(const std::string& runDir, FileSystem& files) {
    RunFiles run;
    DirectoryFileSystem dirFiles(files, runDir);
    const std::string of = " of " + runDir;
    run.inputs.push_back({dirFiles.inside(DEFAULTS_FILE_NAME), "the defaults file" + of});
    // Without a defaults file no other name can be learned, so the run contributes this one input
    // and no summary.
    if (!dirFiles.openExisting(DEFAULTS_FILE_NAME))
        return run;
    Settings settings = builtInSettings();
    StateFlags flags;
    loadDefaults(settings, flags, dirFiles);
    run.inputs.push_back({dirFiles.inside(settings.stationFileName), "the station file" + of});
    run.inputs.push_back({dirFiles.inside(settings.elevationFileName), "the elevation file" + of});
    run.inputs.push_back({dirFiles.inside(STATION_PLACES_FILE_NAME), "the places file" + of});
    // A summary sent to a device is no file that could be overwritten, so it takes no part in the
    // check.
    if (!summaryDevice(settings.summaryFileName))
        run.summary.push_back({dirFiles.inside(settings.summaryFileName), "the summary file" + of});
    return run;
}

std::string described(const NamedFile& file) {
    return trimmedName(file.path) + " (" + file.role + ")";
}

}  // namespace

std::vector<std::string> findOutputClashes(const std::vector<std::string>& runDirs,
                                           const std::vector<NamedFile>& outputs,
                                           FileSystem& files) {
    std::vector<NamedFile> inputs;
    std::vector<NamedFile> written;
    for (const std::string& dir : runDirs) {
        RunFiles run = filesOfRun(dir, files);
        inputs.insert(inputs.end(), run.inputs.begin(), run.inputs.end());
        written.insert(written.end(), run.summary.begin(), run.summary.end());
    }
    written.insert(written.end(), outputs.begin(), outputs.end());

    // The map points into `inputs` and `written`, so neither vector may grow from here on.
    std::map<std::string, const NamedFile*> taken;  // identity -> the first file with it
    // Runs may share an input: a second emplace of the same identity changes nothing and is not
    // reported.
    for (const NamedFile& input : inputs) {
        if (const auto key = files.identity(input.path))
            taken.emplace(*key, &input);
    }
    std::vector<std::string> clashes;
    for (const NamedFile& output : written) {
        const auto key = files.identity(output.path);
        // An output without an identity cannot be compared and is passed over.
        if (!key)
            continue;
        // A clashing output does not replace the holder, so of three outputs on one file the
        // second and the third are both reported against the first.
        const auto [it, added] = taken.emplace(*key, &output);
        if (!added) {
            clashes.push_back(described(output) + " is the same file as " + described(*it->second) +
                              "; nothing was run");
        }
    }
    return clashes;
}

}  // namespace korvel
