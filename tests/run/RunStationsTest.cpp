// The station loop without the menu: how it ends, and what its observer hears.
#include <gtest/gtest.h>

#include <cmath>

#include "common/FieldFormat.hpp"

#include "run/RunDriver.hpp"
#include "tests/menu/FakePlatform.hpp"

namespace korvel {
namespace {

using test::ScriptedSession;

struct Event {
    std::string what;
    std::int32_t number;
    friend bool operator==(const Event&, const Event&) = default;
};

class LoggingObserver : public RunObserver {
  public:
    void stationWritten(std::int32_t number, const StationHeader& station,
                        const StationResult* result, GridPlacement) override {
        events.push_back(
            {(result ? "computed " : "not computed ") + station.stationId.substr(0, 2), number});
    }
    void runStopped(RunStop stop, std::int32_t number, const StationHeader&) override {
        events.push_back({"stopped " + std::to_string(static_cast<int>(stop)), number});
    }
    std::vector<Event> events;
};

// Accepts `writes` writes, then fails every one.
class FailingStream : public OutputStream {
  public:
    explicit FailingStream(int writes) : writes_(writes) {}
    bool write(std::string_view) override { return writes_-- > 0; }
    bool flush() override { return true; }
    bool close() override { return true; }

  private:
    int writes_;
};

std::string plainStation(std::string_view id) {
    return std::string(id) + "\r\n10500 20000 300 700 1 1\r\n0 0 0\r\n";
}

struct Fixture {
    ScriptedSession session;
    LoggingObserver observer;
    Fixture() {
        session.state.settings.stationFileName = padName("STATION.DAT");
        session.state.flags.noElevationFile = true;
        session.state.settings.elevationFileName = padName(NOT_USED);
        session.state.runOptions.threads = 2;
    }
    RunStop run(const std::string& stations, std::unique_ptr<OutputStream>& summary) {
        return runStations(session.state, session.platform,
                           std::make_unique<test::MemoryInputFile>(stations), summary, &observer);
    }
};

TEST(RunStations, FinishesWithTheSummaryClosedAndTheProgramGoingOn) {
    Fixture f;
    std::string listing;
    std::unique_ptr<OutputStream> summary =
        std::make_unique<test::MemoryStream>(listing, "SUMMARY.LST", f.session.files.log);
    const RunStop stop = f.run(plainStation("S1") + plainStation("S2"), summary);
    EXPECT_EQ(stop, RunStop::None);
    EXPECT_EQ(summary, nullptr);
    EXPECT_EQ(f.session.files.log, (test::EventLog{"close SUMMARY.LST"}));
    EXPECT_EQ(f.observer.events, (std::vector<Event>{{"computed S1", 1}, {"computed S2", 2}}));
    // The closing screen belongs to item X, not to the station loop.
    EXPECT_EQ(f.session.terminal.count("CALCULATED T.C. FOR STATION"), 2);
    EXPECT_EQ(f.session.terminal.count("PROCESSING FINISHED"), 0);
    EXPECT_EQ(f.session.state.context.pageNumber, 3);
}

TEST(RunStations, AStopIsTheLastEventAndLeavesTheSummaryOpen) {
    Fixture f;
    std::string listing;
    std::unique_ptr<OutputStream> summary =
        std::make_unique<test::MemoryStream>(listing, "SUMMARY.LST", f.session.files.log);
    const RunStop stop = f.run(
        plainStation("S1") + "S2\r\n1 2 3O 700 1 1\r\n0 0 0\r\n" + plainStation("S3"), summary);
    EXPECT_EQ(stop, RunStop::HeaderError);
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(f.session.files.log.empty());
    EXPECT_EQ(f.observer.events,
              (std::vector<Event>{
                  {"computed S1", 1},
                  {"stopped " + std::to_string(static_cast<int>(RunStop::HeaderError)), 2}}));
    EXPECT_EQ(f.session.terminal.count("PLEASE CHECK STATION HEADER"), 1);
}

TEST(RunStations, AFailedPageWriteReleasesTheSummary) {
    Fixture f;
    f.session.state.flags.summaryOpen = true;
    // The header and the first page are written; the second page fails.
    std::unique_ptr<OutputStream> summary = std::make_unique<FailingStream>(2);
    const RunStop stop =
        f.run(plainStation("S1") + plainStation("S2") + plainStation("S3"), summary);
    EXPECT_EQ(stop, RunStop::SummaryWriteError);
    EXPECT_EQ(summary, nullptr);
    EXPECT_FALSE(f.session.state.flags.summaryOpen);
    EXPECT_EQ(f.observer.events, (std::vector<Event>{{"computed S1", 1}}));
}

// An elevation file in metres around (10000, 20000) m: hills to the west and
// a sea floor falling away to the east of x = 11000 m, 20 by 20 records.
std::string coastElevations() {
    std::string text;
    for (int i = 0; i < 20; ++i) {
        for (int j = 0; j < 20; ++j) {
            const double x = 8000.0 + 210.0 * i;
            const double y = 18000.0 + 205.0 * j;
            const double z =
                x < 11000.0 ? 150.0 + 0.02 * (11000.0 - x) + 3.0 * j : -0.05 * (x - 11000.0);
            text += std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\r\n";
        }
    }
    return text;
}

// A station on the shore, one below sea level, one on the hills and one whose
// grid corner lies too far away, with a radius that reaches the sea.
std::string coastStations() {
    std::string grid;
    for (int row = 0; row < 12; ++row) {
        for (int k = 0; k < 12; ++k)
            grid += " 200";
        grid += "\r\n";
    }
    return "C1 SHORE\r\n10900 20000 5 2500 1 1\r\n0 0 0\r\n"
           "C2 BELOW SEA LEVEL\r\n11800 20100 -30 2000 1 1\r\n0 0 0\r\n"
           "C3 GRID CORNER TOO FAR\r\n10000 20000 250 2000 1 1\r\n1 7000 23000\r\n" +
           grid + "C4 HILLS\r\n9200 19800 210 3000 1 1\r\n0 0 0\r\n";
}

// Records every correction and the page numbers of the listing.
class ResultObserver : public RunObserver {
  public:
    void stationWritten(std::int32_t, const StationHeader&, const StationResult* result,
                        GridPlacement) override {
        corrections.push_back(result ? result->terrainCorrection : NAN);
    }
    void runStopped(RunStop, std::int32_t, const StationHeader&) override {}
    std::vector<double> corrections;
};

struct CoastRun {
    std::vector<double> corrections;
    std::string listing;
};

CoastRun runCoast(double rock, double water, int threads, bool readOnce = true) {
    ScriptedSession session;
    session.state.settings.stationFileName = padName("STATION.DAT");
    session.state.settings.elevationFileName = padName("ELEV.DAT");
    session.state.settings.rockDensity = rock;
    session.state.settings.waterDensity = water;
    session.state.runOptions.threads = threads;
    session.state.runOptions.readElevationsOnce = readOnce;
    session.files.files["ELEV.DAT"] = coastElevations();
    CoastRun run;
    std::unique_ptr<OutputStream> summary =
        std::make_unique<test::MemoryStream>(run.listing, "SUMMARY.LST", session.files.log);
    ResultObserver observer;
    const RunStop stop =
        runStations(session.state, session.platform,
                    std::make_unique<test::MemoryInputFile>(coastStations()), summary, &observer);
    EXPECT_EQ(stop, RunStop::None);
    run.corrections = observer.corrections;
    return run;
}

// Attraction is linear in density: every correction is rock * R + water * W,
// with R the correction at rock 1 and water 0 and W the one at rock 0 and
// water 1. A density that is lost on the way (the built-in value used, or
// the rock density for the water) breaks the combination.
TEST(RunStations, TheCorrectionsFollowTheDensitiesSet) {
    const CoastRun rockOnly = runCoast(1.0, 0.0, 3);
    const CoastRun waterOnly = runCoast(0.0, 1.0, 3);
    ASSERT_EQ(rockOnly.corrections.size(), 4u);
    ASSERT_EQ(waterOnly.corrections.size(), 4u);
    EXPECT_TRUE(std::isnan(rockOnly.corrections[2]));  // the grid error page
    // The stations near the coast see water; the one on the hills sees none.
    EXPECT_GT(std::abs(waterOnly.corrections[0]), 1e-3);
    EXPECT_GT(std::abs(waterOnly.corrections[1]), 1e-3);
    const struct {
        double rock, water;
    } pairs[] = {
        {2.20, 1.00}, {2.20, 0.0}, {BUILT_IN_ROCK_DENSITY, BUILT_IN_WATER_DENSITY}, {1.0, 2.5}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(testing::Message() << "rock " << pair.rock << ", water " << pair.water);
        const CoastRun run = runCoast(pair.rock, pair.water, 3);
        ASSERT_EQ(run.corrections.size(), 4u);
        for (std::size_t k : {0u, 1u, 3u}) {
            const double expected =
                pair.rock * rockOnly.corrections[k] + pair.water * waterOnly.corrections[k];
            EXPECT_NEAR(run.corrections[k], expected, 1e-12 * (1.0 + std::abs(expected)))
                << "station " << k + 1;
        }
        EXPECT_NE(
            run.listing.find("ROCK DENSITY USED (gm/cc)..........:" + formatF(pair.rock, 10, 3)),
            std::string::npos);
        EXPECT_NE(
            run.listing.find("WATER DENSITY USED (gm/cc).........:" + formatF(pair.water, 10, 3)),
            std::string::npos);
    }
}

// The grid error page takes a page number like any other: four pages, 1 to 4,
// the same with one worker, with several, and read the straightforward way.
TEST(RunStations, TheGridErrorPageIsNumberedInSequence) {
    for (const auto& [threads, readOnce] : {std::pair{1, true}, {4, true}, {1, false}}) {
        SCOPED_TRACE(testing::Message() << threads << " threads, read once " << readOnce);
        const CoastRun run = runCoast(2.2, 1.0, threads, readOnce);
        std::vector<std::string> numbers;
        for (std::size_t at = run.listing.find("PAGE "); at != std::string::npos;
             at = run.listing.find("PAGE ", at + 1))
            numbers.push_back(run.listing.substr(at, 9));
        EXPECT_EQ(numbers,
                  (std::vector<std::string>{"PAGE    1", "PAGE    2", "PAGE    3", "PAGE    4"}));
        // Page 3 is the grid error page of station 3.
        const std::size_t page3 = run.listing.find("PAGE    3");
        const std::size_t page4 = run.listing.find("PAGE    4");
        const std::size_t station3 = run.listing.find("C3 GRID CORNER TOO FAR");
        EXPECT_TRUE(page3 < station3 && station3 < page4);
    }
}

// A stop in the middle of a run with several workers: the stations before it
// are written in order, none after it, whatever the workers had begun.
TEST(RunStations, AStopWithSeveralWorkersEndsTheRunThere) {
    for (int threads : {2, 4, 8}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        Fixture f;
        f.session.state.runOptions.threads = threads;
        std::string listing;
        std::unique_ptr<OutputStream> summary =
            std::make_unique<test::MemoryStream>(listing, "SUMMARY.LST", f.session.files.log);
        std::string stations;
        for (const char* id : {"S1", "S2", "S3", "S4", "S5"})
            stations += plainStation(id);
        stations += "S6\r\n1 2 3O 700 1 1\r\n0 0 0\r\n";
        for (const char* id : {"S7", "S8", "S9"})
            stations += plainStation(id);
        EXPECT_EQ(f.run(stations, summary), RunStop::HeaderError);
        EXPECT_EQ(f.observer.events,
                  (std::vector<Event>{
                      {"computed S1", 1},
                      {"computed S2", 2},
                      {"computed S3", 3},
                      {"computed S4", 4},
                      {"computed S5", 5},
                      {"stopped " + std::to_string(static_cast<int>(RunStop::HeaderError)), 6}}));
        EXPECT_EQ(f.session.terminal.count("CALCULATED T.C. FOR STATION"), 5);
        EXPECT_EQ(f.session.terminal.count("PLEASE CHECK STATION HEADER"), 1);
        EXPECT_EQ(listing.find("S7"), std::string::npos);
        EXPECT_EQ(f.session.state.context.pageNumber, 6);
    }
}

}  // namespace
}  // namespace korvel
