#include "prep/StationTable.hpp"

#include <gtest/gtest.h>

namespace korvel::prep {
namespace {

TEST(StationTable, ReadsGeographicAndProjectedTables) {
    const auto geo = readStationTable(
        "ID,Lat,Lon,Elevation,Radius,comment\n"
        "\"S-1, summit\",-33.9,18.4,1086.5,12,first\n"
        "S2,-33.95,18.45,,,second\n");
    ASSERT_TRUE(std::holds_alternative<StationTable>(geo));
    const StationTable& t = std::get<StationTable>(geo);
    EXPECT_EQ(t.columns, PositionColumns::Geographic);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0].id, "S-1, summit");
    EXPECT_EQ(t.rows[0].first, 18.4);  // longitude, east positive as written
    EXPECT_EQ(t.rows[0].second, -33.9);
    EXPECT_EQ(t.rows[0].elevation, 1086.5);
    EXPECT_EQ(t.rows[0].radiusKm, 12.0);
    EXPECT_EQ(t.rows[1].line, 3);
    EXPECT_FALSE(t.rows[1].elevation);  // empty: from the DEM
    EXPECT_FALSE(t.rows[1].radiusKm);

    const auto xy = readStationTable("id,x,y,elevation\nP1, 500000.5 ,6200000,12\n");
    ASSERT_TRUE(std::holds_alternative<StationTable>(xy));
    EXPECT_EQ(std::get<StationTable>(xy).columns, PositionColumns::Projected);
    EXPECT_EQ(std::get<StationTable>(xy).rows[0].first, 500000.5);
}

// The observed gravity is optional: a cell without a number stops nothing
// (the station has no anomaly then), and a table without the column has
// none.
TEST(StationTable, ReadsTheOptionalGravityColumn) {
    const auto withGravity = readStationTable(
        "id,x,y,elevation,Gravity\n"
        "A,1,2,3, 979123.456 \n"
        "B,1,2,3,n/a\n"
        "C,1,2,3,\n");
    ASSERT_TRUE(std::holds_alternative<StationTable>(withGravity));
    const StationTable& t = std::get<StationTable>(withGravity);
    EXPECT_TRUE(t.hasGravity);
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0].gravityMgal, 979123.456);
    EXPECT_EQ(t.rows[0].gravityCell, "979123.456");
    EXPECT_FALSE(t.rows[1].gravityMgal);
    EXPECT_EQ(t.rows[1].gravityCell, "n/a");
    EXPECT_FALSE(t.rows[2].gravityMgal);
    EXPECT_EQ(t.rows[2].gravityCell, "");

    const auto without = readStationTable("id,x,y,elevation\nA,1,2,3\n");
    ASSERT_TRUE(std::holds_alternative<StationTable>(without));
    EXPECT_FALSE(std::get<StationTable>(without).hasGravity);
    EXPECT_FALSE(std::get<StationTable>(without).rows[0].gravityMgal);

    const auto twice = readStationTable("id,x,y,elevation,gravity,GRAVITY\nA,1,2,3,4,5\n");
    ASSERT_TRUE(std::holds_alternative<TableError>(twice));
    EXPECT_EQ(std::get<TableError>(twice).message, "column 'gravity' appears twice in the header");
}

// Every bad table stops with the line and the cause.
TEST(StationTable, ReportsTheLineAndCauseOfABadTable) {
    const struct {
        const char* name;
        std::string text;
        int line;
        std::string message;
    } cases[] = {
        {"empty file", "", 0, "the file is empty (a header row and one row per station expected)"},
        {"only blank lines", "\n\n", 0,
         "the file is empty (a header row and one row per station expected)"},
        {"header only", "id,lon,lat,elevation\n", 1, "the file has a header row but no stations"},
        {"no id column", "name,lon,lat,elevation\nA,1,2,3\n", 1, "the header has no column 'id'"},
        {"no lat column", "id,lon,elevation\nA,1,3\n", 1, "the header has no column 'lat'"},
        {"no y column", "id,x,elevation\nA,1,3\n", 1, "the header has no column 'y'"},
        {"no position", "id,elevation\nA,3\n", 1,
         "the header has no position columns (lon and lat, or x and y)"},
        {"no elevation column", "id,lon,lat\nA,1,2\n", 1, "the header has no column 'elevation'"},
        {"both position kinds", "id,lon,lat,x,y,elevation\n", 1,
         "the header has both lon/lat and x/y columns"},
        {"column twice", "id,lon,lat,LON,elevation\n", 1,
         "column 'lon' appears twice in the header"},
        {"missing field", "id,lon,lat,elevation\nA,1,2,3\nB,1,2\n", 3,
         "the row has 3 fields where the header has 4"},
        {"non-number", "id,lon,lat,elevation\nA,1,2,3\nB,1,2a,3\n", 3,
         "the cell 'lat' holds '2a', not a number"},
        {"non-number elevation", "id,x,y,elevation\nA,1,2,high\n", 2,
         "the cell 'elevation' holds 'high', not a number"},
        {"empty position", "id,x,y,elevation\nA,,2,3\n", 2, "the cell 'x' is empty"},
        {"not finite", "id,x,y,elevation\nA,inf,2,3\n", 2,
         "the cell 'x' holds 'inf', not a number"},
        {"duplicate id", "id,lon,lat,elevation\nA,1,2,3\nB,1,2,3\nA,1,2,3\n", 4,
         "the id 'A' is already used on line 2"},
        {"empty id", "id,lon,lat,elevation\n,1,2,3\n", 2, "the station has no id"},
        {"long id", "id,x,y,elevation\n" + std::string(81, 'S') + ",1,2,3\n", 2,
         "the id '" + std::string(81, 'S') + "' is longer than 80 characters"},
        {"line end in id", "id,x,y,elevation\n\"A\nB\",1,2,3\n", 2,
         "the id 'A\nB' holds a control character"},
        {"longitude out of range", "id,lon,lat,elevation\nA,181,2,3\n", 2,
         "the longitude lies outside -180..180 degrees"},
        {"latitude out of range", "id,lon,lat,elevation\nA,1,-91,3\n", 2,
         "the latitude lies outside -90..90 degrees"},
        {"negative radius", "id,x,y,elevation,radius\nA,1,2,3,-4\n", 2,
         "the radius must be a positive number of km"},
        {"quoting fault", "id,x,y,elevation\n\"A,1,2,3\n", 2, "a quoted field is never closed"},
    };
    for (const auto& c : cases) {
        const auto result = readStationTable(c.text);
        ASSERT_TRUE(std::holds_alternative<TableError>(result)) << c.name;
        EXPECT_EQ(std::get<TableError>(result).line, c.line) << c.name;
        EXPECT_EQ(std::get<TableError>(result).message, c.message) << c.name;
    }
}

TEST(StationTable, CellNumbers) {
    EXPECT_EQ(parseCellNumber(" 12.5 "), 12.5);
    EXPECT_EQ(parseCellNumber("+3"), 3.0);
    EXPECT_EQ(parseCellNumber("-1e3"), -1000.0);
    EXPECT_FALSE(parseCellNumber(""));
    EXPECT_FALSE(parseCellNumber("1,5"));
    EXPECT_FALSE(parseCellNumber("nan"));
    EXPECT_FALSE(parseCellNumber("0x10"));
    EXPECT_FALSE(parseCellNumber("1 2"));
}

}  // namespace
}  // namespace korvel::prep
