/*
 * Checks the search for outputs that would overwrite an input or another output of a batch of
 * runs. Each test builds run directories in memory, passes them with the further outputs to
 * findOutputClashes, and compares the messages it returns. The search reads each run's DEFAULT.CFG
 * to learn its file names, so the helper has to write that file first.
 */
#include "batch/OutputClashes.hpp"

#include <gtest/gtest.h>

#include "common/Settings.hpp"
#include "defaults/DefaultsFile.hpp"
#include "tests/support/MemoryFileSystem.hpp"

namespace korvel {
namespace {

using test::MemoryFileSystem;

// A run directory whose DEFAULT.CFG names these files.
void addRun(MemoryFileSystem& files, const std::string& dir, const std::string& summary,
            const std::string& stations = "STATION.DAT") {
    // Starts from the built-in settings so that formatDefaults gets a full set of values; the
    // three file names are the ones that matter here.
    Settings settings = builtInSettings();
    settings.stationFileName = padName(stations);
    settings.elevationFileName = padName("ELEV.DAT");
    settings.summaryFileName = padName(summary);
    files.files[dir + "/DEFAULT.CFG"] = formatDefaults(settings);
}

// A message names the output first and then the file it meets. Clashes of summary files come
// before those of the other outputs, so the order of the expected list matters.
TEST(OutputClashes, AnOutputOnAnInputOrAnotherOutputIsNamedWithIt) {
    const struct {
        std::string summaryOfB;
        std::vector<NamedFile> outputs;
        std::vector<std::string> clashes;
    } cases[] = {
        {"SUMMARY.LST", {{"a/results.csv", "the results table of a"}}, {}},
        {"STATION.DAT",
         {},
         {"b/STATION.DAT (the summary file of b) is the same file as b/STATION.DAT (the "
          "station file of b); nothing was run"}},
        {"DEFAULT.CFG",
         {},
         {"b/DEFAULT.CFG (the summary file of b) is the same file as b/DEFAULT.CFG (the "
          "defaults file of b); nothing was run"}},
        // Another run's files: a's summary, then a's elevation file.
        {"/runs/a/SUMMARY.LST",
         {{"/runs/a/ELEV.DAT", "the map"}},
         {"/runs/a/SUMMARY.LST (the summary file of b) is the same file as /runs/a/SUMMARY.LST "
          "(the summary file of /runs/a); nothing was run",
          "/runs/a/ELEV.DAT (the map) is the same file as /runs/a/ELEV.DAT (the elevation file "
          "of /runs/a); nothing was run"}},
        // A table among the outputs that follow the summaries.
        {"SUMMARY.LST",
         {{"all.csv", "the --csv table"}, {"b/SUMMARY.LST", "the map"}},
         {"b/SUMMARY.LST (the map) is the same file as b/SUMMARY.LST (the summary file of b); "
          "nothing was run"}},
        // A device is no file of the run.
        {"LPT1", {{"b/LPT1", "the map"}}, {}},
    };
    for (const auto& c : cases) {
        MemoryFileSystem files;
        addRun(files, "/runs/a", "SUMMARY.LST");
        addRun(files, "b", c.summaryOfB);
        // Run b is searched after /runs/a, so a summary shared by both is reported as b's clash
        // with a's.
        EXPECT_EQ(findOutputClashes({"/runs/a", "b"}, c.outputs, files), c.clashes) << c.summaryOfB;
    }
}

TEST(OutputClashes, ARunWithoutDefaultsFileStillGuardsThatName) {
    MemoryFileSystem files;
    addRun(files, "a", "SUMMARY.LST");
    // The directory "empty" has no file in the base, yet its defaults file name is still guarded
    // against the table.
    const std::vector<std::string> clashes =
        findOutputClashes({"a", "empty"}, {{"empty/DEFAULT.CFG", "the --csv table"}}, files);
    EXPECT_EQ(clashes, std::vector<std::string>{
                           "empty/DEFAULT.CFG (the --csv table) is the same file as "
                           "empty/DEFAULT.CFG (the defaults file of empty); nothing was run"});
}

}  // namespace
}  // namespace korvel
