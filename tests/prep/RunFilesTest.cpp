#include "prep/RunFiles.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <limits>
#include <string>

namespace korvel::prep {
namespace {

// The exact decimal text of a double with fixed decimals, by to_chars.
std::string exactFixed(double value, int decimals) {
    char text[400];
    const auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    EXPECT_EQ(written.ec, std::errc());
    return std::string(text, written.ptr);
}

// The elevation record of three numbers near the largest double ran past
// its 128-byte buffer, and the header's numbers were cut at 64 bytes.
TEST(RunFiles, NumbersOfAnySizeWrittenWhole) {
    constexpr double MAX = std::numeric_limits<double>::max();
    std::string records;
    appendElevationRecord(records, -MAX, MAX, -MAX, true);
    appendElevationRecord(records, 1.5, -2.25, 3.125, false);
    EXPECT_EQ(records, exactFixed(-MAX, 9) + " " + exactFixed(MAX, 9) + " " + exactFixed(-MAX, 3) +
                           "\n1.5000 -2.2500 3.125\n");

    StationRecord station;
    station.id = "FAR";
    station.elevation = 1e300;
    station.radiusKm = 10.0;
    const std::string header = formatStationHeader(station);
    EXPECT_NE(header.find(" " + exactFixed(1e300, 3) + " "), std::string::npos) << header;
}

}  // namespace
}  // namespace korvel::prep
