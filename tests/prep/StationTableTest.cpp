/*
 * Feeds small literal tables through the station table reader and compares the outcome field by
 * field. A read yields a variant holding either a StationTable or a TableError with a line and a
 * message, so a test asserts which one it holds before taking it out with std::get. CSV text
 * enters through readStationTable, while stationTableOf starts from records already split into
 * cells plus one optional point per station. A table with x and y columns can afterwards be turned
 * into a geographic one by asGeographic. The expected messages are compared in full, so rewording
 * one in the reader breaks these tests.
 */
#include "prep/StationTable.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace korvel::prep {
namespace {

// The header puts Lat before Lon and mixes upper and lower case, so the test passes only if
// columns are found by name without regard to case. The comma inside the quoted id must not split
// the cell.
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
    // Comparing an optional with a number also checks that it is set, because an empty optional
    // equals no number. Exact equality is right here, since the cell and the literal should round
    // to the same double.
    EXPECT_EQ(t.rows[0].radiusKm, 12.0);
    EXPECT_EQ(t.rows[1].line, 3);
    EXPECT_FALSE(t.rows[1].elevation);  // empty: from the DEM
    // An empty radius cell leaves the optional unset instead of giving 0. A radius that is given
    // has to be positive.
    EXPECT_FALSE(t.rows[1].radiusKm);

    // The blanks around 500000.5 must not stop it from being read as a number. The size of the
    // value also shows that the degree limits are not applied to projected positions.
    const auto xy = readStationTable("id,x,y,elevation\nP1, 500000.5 ,6200000,12\n");
    ASSERT_TRUE(std::holds_alternative<StationTable>(xy));
    EXPECT_EQ(std::get<StationTable>(xy).columns, PositionColumns::Projected);
    EXPECT_EQ(std::get<StationTable>(xy).rows[0].first, 500000.5);
}

// The observed gravity is optional: a cell without a number stops nothing
// (the station has no anomaly then), and a table without the column has
// none.
TEST(StationTable, ReadsTheOptionalGravityColumn) {
    // The three rows give the three states of a gravity cell: a number, text that is no number,
    // and nothing. In all of them gravityCell keeps the text with the outer blanks removed, which
    // lets a caller tell "n/a" from an empty cell although gravityMgal is unset for both.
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

    // Without the column gravityMgal is unset just as for an empty cell, so only hasGravity tells
    // the two situations apart.
    const auto without = readStationTable("id,x,y,elevation\nA,1,2,3\n");
    ASSERT_TRUE(std::holds_alternative<StationTable>(without));
    EXPECT_FALSE(std::get<StationTable>(without).hasGravity);
    EXPECT_FALSE(std::get<StationTable>(without).rows[0].gravityMgal);

    // Names that differ only in case count as the same column, and the message gives the name in
    // lower case.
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
        {"no id column", "label,lon,lat,elevation\nA,1,2,3\n", 1, "the header has no column 'id'"},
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
        // The assertion has to stop the test here, since std::get on the other alternative throws.
        // The case name is printed because the loop gives no other hint of which table failed.
        ASSERT_TRUE(std::holds_alternative<TableError>(result)) << c.name;
        EXPECT_EQ(std::get<TableError>(result).line, c.line) << c.name;
        EXPECT_EQ(std::get<TableError>(result).message, c.message) << c.name;
    }
}

// The names users write for the columns, in any case; of two names of one
// column the first in the list is the column and the other one of the
// table's own.
TEST(StationTable, ColumnsGoByTheNamesUsersWrite) {
    // Preference among names does not depend on their order in the header: in "station,id,..." the
    // later id is the station's id, and station with its cell "7" becomes an own column. Two
    // different names such as lon and Longitude may therefore stand together, whereas the same
    // name twice is an error. An own column keeps the spelling of the header.
    const struct {
        std::string text;
        PositionColumns columns;
        std::vector<std::string> own;
        std::vector<std::string> ownCells;
    } cases[] = {
        {"Station,Longitude,Latitude,Height\nS,1.5,2.5,3\n", PositionColumns::Geographic, {}, {}},
        {"NAME,long,LAT,elev\nS,1.5,2.5,3\n", PositionColumns::Geographic, {}, {}},
        {"id,name,lon,lat,elevation\nS,Hill top,1.5,2.5,3\n", PositionColumns::Geographic,
         {"name"}, {"Hill top"}},
        {"station,id,x,y,elevation,height\n7,S,1.5,2.5,3,1.2\n", PositionColumns::Projected,
         {"station", "height"}, {"7", "1.2"}},
        {"id,lon,Longitude,lat,elevation\nS,1.5,9,2.5,3\n", PositionColumns::Geographic,
         {"Longitude"}, {"9"}},
    };
    for (const auto& c : cases) {
        const auto result = readStationTable(c.text);
        ASSERT_TRUE(std::holds_alternative<StationTable>(result)) << c.text;
        const StationTable& t = std::get<StationTable>(result);
        EXPECT_EQ(t.columns, c.columns) << c.text;
        EXPECT_EQ(t.ownColumns, c.own) << c.text;
        ASSERT_EQ(t.rows.size(), 1u);
        // The cells of the passed-over columns hold other values (7, 9, 1.2), so choosing the
        // wrong column shows up in one of these comparisons.
        EXPECT_EQ(t.rows[0].id, "S") << c.text;
        EXPECT_EQ(t.rows[0].first, 1.5) << c.text;
        EXPECT_EQ(t.rows[0].second, 2.5) << c.text;
        EXPECT_EQ(t.rows[0].elevation, 3.0) << c.text;
        EXPECT_EQ(t.rows[0].own, c.ownCells) << c.text;
    }
}

// The table's own columns keep their cells as written, blanks and quotes'
// content and all, in the table's order.
TEST(StationTable, KeepsTheTablesOwnColumnsAsWritten) {
    // Within a quoted cell a doubled quote stands for one quote, and the comma is plain text.
    const auto read = readStationTable(
        "gravity,id,lon,lat,elevation,note\n"
        " 979812.31 ,A,1,2,3,\"says \"\"hi\"\", twice\"\n"
        ",B,1,2,3,\n");
    ASSERT_TRUE(std::holds_alternative<StationTable>(read));
    const StationTable& t = std::get<StationTable>(read);
    // The gravity column is listed among the own columns although the reader also takes
    // gravityMgal from it. Here its cell keeps the outer blanks, unlike gravityCell.
    EXPECT_EQ(t.ownColumns, (std::vector<std::string>{"gravity", "note"}));
    EXPECT_EQ(t.rows[0].own, (std::vector<std::string>{" 979812.31 ", "says \"hi\", twice"}));
    // Empty cells stay in the list as empty strings, so own[i] keeps matching ownColumns[i].
    EXPECT_EQ(t.rows[1].own, (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(isStationColumnName(" Latitude "));
    EXPECT_FALSE(isStationColumnName("gravity"));
}

// A layer's points give the positions; its position fields are its own.
TEST(StationTable, PointsOfALayer) {
    // The first record is the header and has no point, so points[i] belongs to records[i + 1]. The
    // number in each record is its line, which errors report.
    const std::vector<CsvRecord> records = {
        {1, {"name", "lon", "elevation"}}, {2, {"A", "7", "10"}}, {3, {"B", "8", ""}}};
    const std::vector<std::optional<LayerPoint>> points = {LayerPoint{18.25, -33.5},
                                                           LayerPoint{18.5, -34.0}};
    // The kind of position is passed in because the points carry only two numbers and the header
    // is not consulted for it.
    const auto read = stationTableOf(records, &points, PositionColumns::Geographic);
    ASSERT_TRUE(std::holds_alternative<StationTable>(read));
    const StationTable& t = std::get<StationTable>(read);
    EXPECT_EQ(t.columns, PositionColumns::Geographic);
    EXPECT_EQ(t.rows[1].first, 18.5);
    EXPECT_EQ(t.rows[1].second, -34.0);
    // With points given, the lon field does not supply the position: station A lies at 18.25, and
    // its field value 7 is kept as an own cell.
    EXPECT_EQ(t.ownColumns, (std::vector<std::string>{"lon"}));
    EXPECT_EQ(t.rows[0].own, (std::vector<std::string>{"7"}));

    const std::vector<std::optional<LayerPoint>> missing = {LayerPoint{1, 2}, std::nullopt};
    const auto noPoint = stationTableOf(records, &missing, PositionColumns::Projected);
    ASSERT_TRUE(std::holds_alternative<TableError>(noPoint));
    EXPECT_EQ(std::get<TableError>(noPoint).line, 3);
    EXPECT_EQ(std::get<TableError>(noPoint).message, "the feature has no point");

    const std::vector<std::optional<LayerPoint>> far = {LayerPoint{1, 2}, LayerPoint{200, 2}};
    const auto outside = stationTableOf(records, &far, PositionColumns::Geographic);
    ASSERT_TRUE(std::holds_alternative<TableError>(outside));
    EXPECT_EQ(std::get<TableError>(outside).message, "the longitude lies outside -180..180 degrees");
}

// x and y of a geographic CRS are longitude and latitude, their ranges checked.
TEST(StationTable, XAndYAsLongitudeAndLatitude) {
    auto read = readStationTable("id,x,y,elevation\nA,-70.5,-33.4,500\nB,-70.6,-91,500\n");
    ASSERT_TRUE(std::holds_alternative<StationTable>(read));
    // asGeographic changes the table it is given, so it works on a copy taken out of the variant.
    // It returns the fault, or an empty optional on success.
    StationTable bad = std::get<StationTable>(read);
    const auto fault = asGeographic(bad);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->line, 3);
    EXPECT_EQ(fault->message, "the latitude lies outside -90..90 degrees");

    read = readStationTable("id,x,y,elevation\nA,-70.5,-33.4,500\n");
    StationTable good = std::get<StationTable>(read);
    EXPECT_FALSE(asGeographic(good));
    EXPECT_EQ(good.columns, PositionColumns::Geographic);
    EXPECT_EQ(good.rows[0].first, -70.5);  // longitude
}

// The whole cell must be one finite decimal number, apart from blanks around it. A decimal comma,
// a hexadecimal form or a second number makes the result empty, instead of yielding the part
// before it: "1,5" must not become 1.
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
