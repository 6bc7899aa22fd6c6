// The station loop without the menu: how it ends, and what its observer hears.
#include <gtest/gtest.h>

#include "../menu/FakePlatform.hpp"
#include "RunDriver.hpp"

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
                        const StationResult* result) override {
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
                           std::make_unique<FakeInputFile>(stations), summary, &observer);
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

}  // namespace
}  // namespace korvel
