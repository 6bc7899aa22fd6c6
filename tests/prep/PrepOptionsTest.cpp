/*
 * Checks how command-line words become a set of options, a help or version request, or a usage
 * error, and how a long step's progress is drawn. The option tests pass a word list to
 * parseArguments and look at which alternative of the returned variant it holds before comparing
 * fields or message text. Most lists start from the same three required options, so a case differs
 * from a valid command only by what it adds. The progress test writes to a string stream, with the
 * terminal flag given by hand, so no real terminal is needed.
 */
#include "prep/PrepOptions.hpp"

#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

#include "prep/ProgressLine.hpp"

namespace korvel::prep {
namespace {

const std::vector<std::string> REQUIRED = {"--stations", "s.csv", "--dem", "d.tif", "--out", "run"};

// The extra words go last, so an option given alone there, such as --radius, really has nothing
// after it to take as its value.
std::vector<std::string> with(std::vector<std::string> extra) {
    std::vector<std::string> a = REQUIRED;
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

TEST(PrepOptions, ReadsEveryOption) {
    const auto parsed = parseArguments(
        with({"--radius", "7.5", "--grid", "1", "--units", "ft", "--elevation-units", "ft",
              "--stations-crs", "EPSG:2229", "--rock", "2.5", "--water", "1.0", "--tiles", "4"}));
    ASSERT_TRUE(std::holds_alternative<PrepOptions>(parsed));
    const PrepOptions& o = std::get<PrepOptions>(parsed);
    EXPECT_EQ(o.stationsPath, "s.csv");
    EXPECT_EQ(o.demPath, "d.tif");
    EXPECT_EQ(o.outDir, "run");
    EXPECT_EQ(o.radiusKm, 7.5);
    EXPECT_EQ(o.gridType, 1);
    EXPECT_EQ(o.unitCode, 2);
    EXPECT_EQ(o.elevationUnitCode, 2);
    EXPECT_EQ(o.stationsCrs, "EPSG:2229");
    EXPECT_EQ(o.rockDensity, 2.5);
    EXPECT_EQ(o.waterDensity, 1.0);
    EXPECT_EQ(o.tiles, 4);

    // Only the required options are given, so the fields below show the defaults. If parsing
    // failed, std::get would throw and fail the test.
    const PrepOptions d = std::get<PrepOptions>(parseArguments(REQUIRED));
    EXPECT_EQ(d.radiusKm, DEFAULT_RADIUS_KM);
    EXPECT_EQ(d.gridType, 2);
    EXPECT_FALSE(d.unitCode);
    EXPECT_EQ(d.tiles, 1);
}

TEST(PrepOptions, HelpAndUsageFaults) {
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(parseArguments({"--help"})));
    // A help request wins even when the rest of the command is complete and could run.
    EXPECT_TRUE(std::holds_alternative<HelpRequest>(parseArguments(with({"-h"}))));
    EXPECT_TRUE(std::holds_alternative<VersionRequest>(parseArguments({"--version"})));
    const PrepOptions quiet = std::get<PrepOptions>(parseArguments(with({"--quiet"})));
    EXPECT_TRUE(quiet.quiet);
    EXPECT_FALSE(quiet.verbose);
    EXPECT_TRUE(std::get<PrepOptions>(parseArguments(with({"--verbose"}))).verbose);
    EXPECT_NE(helpText().find("--tiles N"), std::string::npos);
    // Messages are compared whole, so any change of wording in the parser has to be made here too.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{}, "--stations, --dem and --out are required"},
        {with({"--grid", "3"}), "--grid takes 0, 1 or 2, not '3'"},
        {with({"--radius", "-1"}), "--radius needs a positive number of km, not '-1'"},
        {with({"--radius"}), "--radius needs a value"},
        {with({"--units", "furlong"}),
         "--units takes m, ft, km, mi, yd or geographic, not 'furlong'"},
        {with({"--elevation-units", "km"}), "--elevation-units takes m or ft, not 'km'"},
        {with({"--tiles", "2.5"}), "--tiles needs a whole number from 1 to 10000, not '2.5'"},
        {with({"--rock", "x"}), "--rock needs a positive density in g/cm3, not 'x'"},
        {with({"--gird", "1"}), "unknown option '--gird'"},
        // Regression: an unknown option given last was said to need a value.
        {with({"--gird"}), "unknown option '--gird'"},
        {with({"--quiet", "--verbose"}), "--quiet and --verbose exclude each other"},
        {with({"stray"}), "unexpected argument 'stray'"},
    };
    for (const auto& c : cases) {
        const auto parsed = parseArguments(c.args);
        // ASSERT leaves the test at the first case that is no usage error, because std::get on the
        // next line would throw; the streamed message tells which case it was.
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << c.message;
        EXPECT_EQ(std::get<UsageError>(parsed).message, c.message);
    }
}

// On a terminal one line counts in place; otherwise nothing is shown.
TEST(ProgressLine, CountsInPlaceOnlyOnATerminal) {
    for (const bool terminal : {false, true}) {
        std::ostringstream out;
        ProgressLine progress(out, terminal);
        progress.begin("reading dem.tif");
        // 400 steps give four calls per percent: 1 to 3 of 400 are still 0 whole percent and 4 of
        // 400 is 1, so most calls must draw nothing.
        for (long long done = 1; done <= 400; ++done)
            progress.count(done, 400);
        progress.end();
        if (!terminal) {
            EXPECT_EQ(out.str(), "");
            continue;
        }
        const std::string text = out.str();
        EXPECT_EQ(std::count(text.begin(), text.end(), '\r'),
                  101);  // one per whole percent, 0 to 100
        // The line is ended once, straight after the final count, so later output starts on a
        // fresh line.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
        EXPECT_NE(text.find("\rreading dem.tif: 400 of 400 (100 %)\n"), std::string::npos);
    }
}

}  // namespace
}  // namespace korvel::prep
