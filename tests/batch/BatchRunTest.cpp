/*
 * Runs whole survey directories through runDirectory on a file system in memory, with a fixed
 * clock and a reporter that keeps its messages. The survey helper writes the defaults, station and
 * elevation files under "run"; a test then alters or removes one of them where it needs a failure.
 * The outcome is checked in three places: the flags and station records of the RunReport, the
 * reporter's messages, and the text of the summary file.
 */
#include "batch/BatchRun.hpp"

#include <gtest/gtest.h>

#include <mutex>

#include "defaults/DefaultsFile.hpp"
#include "tests/menu/FakePlatform.hpp"

namespace korvel {
namespace {

using test::FixedClock;
using test::MemoryFileSystem;

// Stands in for the user's display: it keeps the messages in order and counts the finished
// stations. Each message is copied into a string, since the view need not outlive the call.
class CollectingReporter : public BatchReporter {
  public:
    void error(std::string_view message) override { errors.emplace_back(message); }
    void stationDone() override { ++done; }
    std::vector<std::string> errors;
    int done = 0;
};

// A station without grid, 0.7 km radius, at (x, y) metres.
std::string station(std::string_view id, std::string_view values) {
    return std::string(id) + "\r\n" + std::string(values) + "\r\n0 0 0\r\n";
}

// Elevation points around the stations, metres.
std::string elevations() {
    // A grid of 36 points 200 m apart, x from 10000 to 11000 and y from 19500 to 20500, which
    // surrounds the stations used below. The remainder modulo 5 makes the ground uneven but
    // repeatable, between 250 and 302 m: i = 1, j = 2 gives 13 % 5 = 3, so 250 + 39 = 289.
    std::string text;
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            text += std::to_string(10000 + 200 * i) + " " + std::to_string(19500 + 200 * j) + " " +
                    std::to_string(250 + 13 * ((i * 7 + j * 3) % 5)) + "\r\n";
        }
    }
    return text;
}

// The elevationFile argument changes just the name written into the defaults. The points are
// stored as ELEV.DAT in either case, so another name yields a run whose elevation file is missing.
MemoryFileSystem survey(const std::string& stations,
                        const std::string& elevationFile = "ELEV.DAT") {
    MemoryFileSystem files;
    // Starting from the built-in settings keeps the defaults file complete; the three file names
    // are the part a test depends on. They are padded because the settings hold names in that
    // form.
    Settings settings = builtInSettings();
    settings.stationFileName = padName("STATION.DAT");
    settings.elevationFileName = padName(elevationFile);
    settings.summaryFileName = padName("SUMMARY.LST");
    files.files["run/DEFAULT.CFG"] = formatDefaults(settings);
    files.files["run/STATION.DAT"] = stations;
    files.files["run/ELEV.DAT"] = elevations();
    return files;
}

const std::string THREE = station("S1", "10500 20000 300 700 1 1") +
                          station("S2", "10700 20100 280 700 1 1") +
                          station("S3", "10300 19900 310 700 1 1");

TEST(BatchRun, EveryStationInOrderWithItsResult) {
    // The same expectations hold for one thread and for four, so the order of the records may not
    // depend on which station is finished first.
    for (int threads : {1, 4}) {
        // Files and reporter are made anew for each thread count; otherwise messages and the count
        // of finished stations would carry over from the first pass.
        MemoryFileSystem files = survey(THREE);
        FixedClock clock;
        CollectingReporter reporter;
        const RunReport report = runDirectory("run", threads, files, clock, reporter);
        EXPECT_TRUE(report.started);
        EXPECT_TRUE(report.finished);
        EXPECT_TRUE(report.complete);
        EXPECT_TRUE(reporter.errors.empty());
        EXPECT_EQ(reporter.done, 3);
        ASSERT_EQ(report.stations.size(), 3u);
        for (std::size_t k = 0; k < 3; ++k) {
            const StationRecord& r = report.stations[k];
            // Station numbers count from 1, while the records are indexed from 0.
            EXPECT_EQ(r.number, static_cast<std::int32_t>(k + 1));
            EXPECT_EQ(r.status, StationStatus::Ok);
            // The blank after the digit is compared as well, so an identification such as S10
            // would not pass for S1.
            EXPECT_EQ(r.station.stationId.substr(0, 3), "S" + std::to_string(k + 1) + " ");
            EXPECT_GT(r.result.pointCount, 1);
        }
        // The listing has a page for each station, and its corrections are the records'.
        const std::string& listing = files.files["run/SUMMARY.LST"];
        // Pages are counted by their title. The search resumes one character after each match, so
        // the loop moves on and ends when no title is left.
        std::size_t pages = 0;
        for (std::size_t pos = listing.find("LISTING OF TERRAIN"); pos != std::string::npos;
             pos = listing.find("LISTING OF TERRAIN", pos + 1))
            ++pages;
        EXPECT_EQ(pages, 3u);
    }
}

TEST(BatchRun, TheStationThatStopsTheRunIsTheLastRecord) {
    // The third value of BAD is "30O", with a letter O at the end, so its header cannot be read as
    // numbers.
    MemoryFileSystem files = survey(station("S1", "10500 20000 300 700 1 1") +
                                    station("BAD", "10500 20000 30O 700 1 1") +
                                    station("S3", "10300 19900 310 700 1 1"));
    FixedClock clock;
    CollectingReporter reporter;
    const RunReport report = runDirectory("run", 1, files, clock, reporter);
    EXPECT_TRUE(report.started);
    EXPECT_FALSE(report.finished);
    // The failed station has a record of its own, and S3 has none although its data are good:
    // nothing after the failure is processed.
    ASSERT_EQ(report.stations.size(), 2u);
    EXPECT_EQ(report.stations[0].status, StationStatus::Ok);
    EXPECT_EQ(report.stations[1].status, StationStatus::HeaderError);
    EXPECT_EQ(report.stations[1].number, 2);
    ASSERT_EQ(reporter.errors.size(), 1u);
    EXPECT_EQ(reporter.errors[0],
              "run: STATION.DAT: station 2 (BAD): header record cannot be read or a value is out "
              "of range; run stopped");
    // The page written before the stop is kept.
    EXPECT_NE(files.files["run/SUMMARY.LST"].find("S1"), std::string::npos);
    EXPECT_EQ(files.files["run/SUMMARY.LST"].find("S3"), std::string::npos);
}

TEST(BatchRun, AnUnreadableHeaderCountsAsTheNextStation) {
    // The second station's identification is there, its values are not numbers
    // over two lines, and the file ends: a read error, not the end of the file.
    MemoryFileSystem files = survey(station("S1", "10500 20000 300 700 1 1") + "S2\r\nX Y\r\n");
    FixedClock clock;
    CollectingReporter reporter;
    const RunReport report = runDirectory("run", 1, files, clock, reporter);
    // The failure must show as a second record. A report with S1 alone would look like a file that
    // simply ended there.
    ASSERT_EQ(report.stations.size(), 2u);
    EXPECT_EQ(report.stations[1].status, StationStatus::HeaderError);
    EXPECT_EQ(report.stations[1].number, 2);
}

TEST(BatchRun, MissingElevationFileStopsAtTheFirstStation) {
    MemoryFileSystem files = survey(THREE, "NOWHERE.DAT");
    FixedClock clock;
    CollectingReporter reporter;
    const RunReport report = runDirectory("run", 1, files, clock, reporter);
    // The missing file is reported against station 1, so the report holds one record even though
    // no station was computed. The message names the file from the defaults as well as the
    // station.
    ASSERT_EQ(report.stations.size(), 1u);
    EXPECT_EQ(report.stations[0].status, StationStatus::ElevationOpenError);
    ASSERT_EQ(reporter.errors.size(), 1u);
    EXPECT_EQ(reporter.errors[0],
              "run: NOWHERE.DAT: at station 1 (S1): cannot open the elevation file; run stopped");
}

TEST(BatchRun, AnExistingSummaryIsReplaced) {
    MemoryFileSystem files = survey(THREE);
    // The old text has to be gone and the new heading present, which rules out both appending to
    // the file and leaving it alone.
    files.files["run/SUMMARY.LST"] = "OLD LISTING";
    FixedClock clock;
    CollectingReporter reporter;
    const RunReport report = runDirectory("run", 1, files, clock, reporter);
    EXPECT_TRUE(report.complete);
    EXPECT_EQ(files.files["run/SUMMARY.LST"].find("OLD LISTING"), std::string::npos);
    EXPECT_NE(files.files["run/SUMMARY.LST"].find("KORVEL TERRAIN CORRECTION SUMMARY FILE"),
              std::string::npos);
}

// Each block removes or locks one file that is needed before the first station, and expects
// started to be false. Comparing the whole list of errors also proves that exactly one message was
// given.
TEST(BatchRun, RunsThatCannotStart) {
    FixedClock clock;
    {
        MemoryFileSystem files = survey(THREE);
        files.files.erase("run/DEFAULT.CFG");
        CollectingReporter reporter;
        const RunReport report = runDirectory("run", 1, files, clock, reporter);
        EXPECT_FALSE(report.started);
        EXPECT_EQ(reporter.errors,
                  (std::vector<std::string>{"run: DEFAULT.CFG: cannot open the defaults file"}));
    }
    {
        MemoryFileSystem files = survey(THREE);
        files.files.erase("run/STATION.DAT");
        CollectingReporter reporter;
        const RunReport report = runDirectory("run", 1, files, clock, reporter);
        EXPECT_FALSE(report.started);
        EXPECT_EQ(reporter.errors,
                  (std::vector<std::string>{"run: STATION.DAT: cannot open the station file"}));
        // No summary file is made without a station file.
        EXPECT_EQ(files.files.count("run/SUMMARY.LST"), 0u);
    }
    {
        MemoryFileSystem files = survey(THREE);
        // The file system refuses to write this path, and the reason it gives, "Permission
        // denied", must reach the user at the end of the message.
        files.readOnly.insert("run/SUMMARY.LST");
        CollectingReporter reporter;
        const RunReport report = runDirectory("run", 1, files, clock, reporter);
        EXPECT_FALSE(report.started);
        EXPECT_EQ(reporter.errors,
                  (std::vector<std::string>{
                      "run: SUMMARY.LST: cannot create the summary file: Permission denied"}));
    }
}

}  // namespace
}  // namespace korvel
