#include "common/StationPlaces.hpp"

#include <gtest/gtest.h>

namespace korvel {
namespace {

// The places and the table's own cells come back as they were written:
// every digit of a degree, commas, quotes and line ends in a cell.
TEST(StationPlaces, ReadBackAsWritten) {
    StationPlaces places;
    places.ownColumns = {"gravity", "note, \"quoted\""};
    places.stations.push_back({-75.63831234567891, 45.4179891, {"979812.31", "a,\"b\"\nc"}});
    places.stations.push_back({std::nullopt, std::nullopt, {"", " blanks "}});
    const std::string text = formatStationPlaces(places);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "wgs84_longitude,wgs84_latitude,gravity,\"note, \"\"quoted\"\"\"");
    const auto read = parseStationPlaces(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->ownColumns, places.ownColumns);
    ASSERT_EQ(read->stations.size(), 2u);
    EXPECT_EQ(read->stations[0].longitude, -75.63831234567891);
    EXPECT_EQ(read->stations[0].latitude, 45.4179891);
    EXPECT_EQ(read->stations[0].own, places.stations[0].own);
    EXPECT_FALSE(read->stations[1].longitude);
    EXPECT_EQ(read->stations[1].own, places.stations[1].own);
}

// A file that is no places file is not taken for one.
TEST(StationPlaces, OtherTablesAreNone) {
    for (const char* text : {"", "id,lon,lat\n1,2,3\n", "wgs84_longitude,wgs84_latitude\n1,2,3\n",
                             "wgs84_longitude,wgs84_latitude\nwest,2\n",
                             "wgs84_longitude,wgs84_latitude\n\"1,2\n"})
        EXPECT_FALSE(parseStationPlaces(text)) << text;
}

}  // namespace
}  // namespace korvel
