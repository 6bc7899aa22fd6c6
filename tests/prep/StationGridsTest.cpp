#include "prep/StationGrids.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/StringLineSource.hpp"
#include "common/Units.hpp"
#include "run/StationReader.hpp"
#include "tests/prep/RecordingReporter.hpp"

namespace korvel::prep {
namespace {

using test::RecordingReporter;

// Four metric stations A-D on lines 2-5, each with a grid line written.
std::vector<PreparedStation> fourStations() {
    std::vector<PreparedStation> stations;
    for (int k = 0; k < 4; ++k) {
        PreparedStation& s = stations.emplace_back();
        s.row.id = std::string(1, static_cast<char>('A' + k));
        s.row.line = k + 2;
        s.position = {300000.0 + 1000.0 * k, 6240000.0};
        s.radiusKm = 10.0;
        s.elevation = 100.0 + k;
        // Marker texts, not real records: a station that still carries them has not been
        // rewritten.
        s.header = "header " + s.row.id + "\n";
        s.gridLines = "grid " + s.row.id + "\n";
    }
    return stations;
}

PrepOptions optionsFor(BadGrid policy, int tiles = 1) {
    PrepOptions o;
    o.stationsPath = "stations.csv";
    o.onBadGrid = policy;
    o.tiles = tiles;
    return o;
}

// The part of the message that every policy shares; only the ending after it differs.
const std::string BEYOND = ": its grid reaches beyond the DEM or onto cells without data";

TEST(SettleBadGrids, StopNamesEveryStationAndTheWayOutLast) {
    auto stations = fourStations();
    RecordingReporter reporter;
    const auto fault =
        settleBadGrids(stations, {1, 3}, optionsFor(BadGrid::Stop), UNIT_METERS, reporter);
    ASSERT_TRUE(fault);
    // The faults come in station order, and the advice is appended to the last one only.
    const std::vector<std::string> expected{
        "stations.csv:3: station 'B'" + BEYOND,
        "stations.csv:5: station 'D'" + BEYOND +
            " (a larger DEM, --grid 0, or --on-bad-grid skip or no-grid)"};
    EXPECT_EQ(fault->faults, expected);
    EXPECT_TRUE(reporter.warnings.empty());
    EXPECT_EQ(stations.size(), 4u);
}

TEST(SettleBadGrids, SkipLeavesTheStationsOutWithAWarningEach) {
    auto stations = fourStations();
    RecordingReporter reporter;
    EXPECT_FALSE(
        settleBadGrids(stations, {0, 2}, optionsFor(BadGrid::Skip), UNIT_METERS, reporter));
    // Taking out A must not shift what index 2 means: C goes as well, and B and D stay in their
    // order.
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(stations[0].row.id, "B");
    EXPECT_EQ(stations[1].row.id, "D");
    const std::vector<std::string> expected{
        "stations.csv:2: station 'A'" + BEYOND + "; left out (--on-bad-grid skip)",
        "stations.csv:4: station 'C'" + BEYOND + "; left out (--on-bad-grid skip)"};
    EXPECT_EQ(reporter.warnings, expected);
}

// The station's record is written anew as korvel reads a station without a
// grid, its position and elevation kept; the others are untouched.
TEST(SettleBadGrids, NoGridWritesTheStationWithoutAGrid) {
    auto stations = fourStations();
    RecordingReporter reporter;
    EXPECT_FALSE(
        settleBadGrids(stations, {2}, optionsFor(BadGrid::NoGrid), UNIT_METERS, reporter));
    ASSERT_EQ(stations.size(), 4u);
    EXPECT_EQ(stations[2].gridLines, "");
    // The header is parsed with korvel's own reader instead of being compared as text, so the test
    // holds the values and not their formatting.
    StringLineSource source(stations[2].header);
    StationHeader h;
    ASSERT_EQ(readStation(source, h), StationReadStatus::Station);
    EXPECT_EQ(h.gridType, 0);
    EXPECT_EQ(h.x, 302000.0);
    EXPECT_EQ(h.y, 6240000.0);
    EXPECT_EQ(h.elevation, 102.0);
    EXPECT_EQ(stations[1].header, "header B\n");
    EXPECT_EQ(stations[1].gridLines, "grid B\n");
    ASSERT_EQ(reporter.warnings.size(), 1u);
    EXPECT_EQ(reporter.warnings[0], "stations.csv:4: station 'C'" + BEYOND +
                                        "; written without a grid (--on-bad-grid no-grid)");
}

// Skipping may leave nothing, or fewer stations than tiles: the run stops.
TEST(SettleBadGrids, SkippingTooManyStopsTheRun) {
    // In the second case four stations less two leave 2, fewer than the 3 tiles asked for. In the
    // first, 0 stations are also fewer than 1 tile, yet the message about no station left is the
    // one expected.
    const struct {
        std::vector<std::size_t> bad;
        int tiles;
        std::string fault;
    } cases[] = {
        {{0, 1, 2, 3}, 1, "stations.csv: no station is left to write"},
        {{0, 1}, 3, "--tiles 3 asks for more tiles than the 2 stations left of stations.csv"},
    };
    for (const auto& c : cases) {
        auto stations = fourStations();
        RecordingReporter reporter;
        const auto fault = settleBadGrids(stations, c.bad, optionsFor(BadGrid::Skip, c.tiles),
                                          UNIT_METERS, reporter);
        ASSERT_TRUE(fault) << c.fault;
        EXPECT_EQ(fault->faults, std::vector<std::string>{c.fault});
        // The warnings for the skipped stations are given even though the run then stops.
        EXPECT_EQ(reporter.warnings.size(), c.bad.size());
    }
}

TEST(SettleBadGrids, NothingToSettleChangesNothing) {
    auto stations = fourStations();
    RecordingReporter reporter;
    // Stop is the policy that turns a bad station into a fault, so it shows best that an empty
    // list gives none.
    EXPECT_FALSE(settleBadGrids(stations, {}, optionsFor(BadGrid::Stop), UNIT_METERS, reporter));
    EXPECT_EQ(stations.size(), 4u);
    EXPECT_TRUE(reporter.warnings.empty());
}

}  // namespace
}  // namespace korvel::prep
