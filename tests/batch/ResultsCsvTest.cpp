/*
 * Checks the text of the two CSV tables of a batch: one row per station, and one row per distance
 * bin. The tests fill a StationRecord by hand, append it to a string and compare the row byte by
 * byte, including the CRLF at its end. What a row holds depends on the record's status, since
 * columns without a value stay empty but keep their commas. The field and number helpers are
 * tested first because the rows are built of such text.
 */
#include "batch/ResultsCsv.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "common/Settings.hpp"
#include "common/Units.hpp"
#include "projection/Utm.hpp"

namespace korvel {
namespace {

// A comma, a quote, a CR or an LF makes a field quoted, and a quote inside is doubled, so a lone
// quote becomes four. Blanks, semicolons and apostrophes leave the text as it is.
TEST(ResultsCsv, FieldsQuotedAsRfc4180Writes) {
    const struct {
        std::string_view text;
        std::string_view field;
    } cases[] = {
        {"", ""},
        {"GEO-01  HILL", "GEO-01  HILL"},
        {"A, B", "\"A, B\""},
        {"SAY \"HI\"", "\"SAY \"\"HI\"\"\""},
        {"\"", "\"\"\"\""},
        {"LINE\nBREAK", "\"LINE\nBREAK\""},
        {"CR\rONLY", "\"CR\rONLY\""},
        {"semi;colon 'quote'", "semi;colon 'quote'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(csvField(c.text), c.field) << c.text;
}

TEST(ResultsCsv, ShortestTextReadsBackToTheSameDouble) {
    for (double v : {45.423909, 75.630085, 512345000.0, -0.1, 1e-300, 123456.789, 0.0}) {
        const std::string text = shortestText(v);
        // An exact comparison on purpose: a text one digit too short would read back as a
        // neighbouring double and lose the value.
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    }
    EXPECT_EQ(shortestText(45.423909), "45.423909");
    // A whole number gets no decimal point.
    EXPECT_EQ(shortestText(10500.0), "10500");
}

StationHeader geographicStation() {
    StationHeader s;
    // The padding and the forty further blanks must not reach the table, while the comma and
    // quotes force the field to be quoted.
    s.stationId = padName("GEO, \"ONE\"") + std::string(40, ' ');
    s.x = 45.423909;  // latitude
    s.y = 75.630085;  // longitude, positive west
    s.unitCode = UNIT_GEOGRAPHIC;
    s.elevationKm = 0.782;
    s.radiusKm = 8.0;
    s.binCount = 3;
    return s;
}

TEST(ResultsCsv, ComputedGeographicStation) {
    StationRecord record;
    record.number = 1;
    record.station = geographicStation();
    record.result.pointCount = 822;
    record.result.terrainCorrection = 3.3174844;
    record.result.histogram.binTriangles[1] = 54;
    record.result.histogram.binTriangles[2] = 125;
    record.result.histogram.binTriangles[3] = 200;
    record.result.histogram.binTriangles[4] = 999;  // beyond binCount: not counted
    std::string table;
    appendResultRecord(table, "run a", record);
    // Longitude east positive; the UTM position is the listing's, in
    // millimetres (zone 18 for 75.63 W, west of its central meridian 75 W).
    const UtmPosition utm = geographicToUtm(45.423909, 75.630085);
    // The expected position below is built from this conversion, so the zone and the side of the
    // central meridian are pinned first; a wrong sign of the longitude would show here.
    ASSERT_EQ(utm.zone, 18);
    ASSERT_LT(utm.easting, UTM_FALSE_EASTING);
    char position[64];
    std::snprintf(position, sizeof position, "%.3f,%.3f", utm.northing, utm.easting);
    // 379 prisms are 54 + 125 + 200 from bins 1 to 3, and 0.782 km is written as 782.000 m. With
    // no place passed, the last two columns repeat the station's own position with east positive.
    EXPECT_EQ(table, std::string("run a,1,\"GEO, \"\"ONE\"\"\",3,45.423909,75.630085,45.423909,"
                                 "-75.630085,18,") +
                         position + ",782.000,8.000000,822,379,3.317484,ok,-75.630085,45.423909\r\n");

    // A place in WGS 84 of its own (a station file in another datum) and
    // the table's own columns after it.
    StationPlace place;
    place.longitude = -75.6312;
    place.latitude = 45.4241;
    const std::vector<std::string> own = {"9.80612, gal", ""};
    table.clear();
    // The place passed here replaces the station's own position in the WGS 84 columns. The empty
    // second column of the table still gets its comma, so the row ends in one.
    appendResultRecord(table, "run a", record, &place, own);
    EXPECT_EQ(table.substr(table.find(",ok,")),
              ",ok,-75.6312,45.4241,\"9.80612, gal\",\r\n");
}

TEST(ResultsCsv, StationsNotComputed) {
    StationRecord grid;
    grid.number = 6;
    grid.station.stationId = padName("M-06");
    grid.station.x = 5.15e8;
    grid.station.y = 5.03e9;
    grid.station.unitCode = UNIT_METERS;
    grid.station.elevationKm = 0.5;
    grid.station.radiusKm = 1.5;
    grid.status = StationStatus::GridLocationError;
    std::string table;
    appendResultRecord(table, "d", grid);
    // A station in metres leaves latitude, longitude and the three UTM columns empty. Its
    // elevation and radius are given although nothing was computed, and x takes the exponent form
    // because 5.15e+08 is shorter than 515000000.
    EXPECT_EQ(table,
              "d,6,M-06,1,5.15e+08,5.03e+09,,,,,,500.000,1.500000,,,,grid_location_error,,\r\n");

    // Nothing of a header that stopped the run is given but its identification.
    StationRecord header = grid;
    header.number = 3;
    // The copy keeps its coordinates, elevation and radius, so the empty columns below come from
    // the status and not from missing values.
    header.status = StationStatus::HeaderError;
    table.clear();
    appendResultRecord(table, "d", header);
    EXPECT_EQ(table, "d,3,M-06,,,,,,,,,,,,,,header_error,,\r\n");

    std::string bins;
    appendBinRecords(bins, "d", grid);
    // A station that was not computed adds no bin rows.
    EXPECT_EQ(bins, "");
}

// elevation_m was cut by a 64-byte buffer: a large value lost its digits.
TEST(ResultsCsv, NumbersOfAnyLengthWhole) {
    StationRecord record;
    record.number = 1;
    record.station.stationId = padName("FAR");
    record.station.unitCode = UNIT_METERS;
    record.station.elevationKm = 1e297;  // 1e300 m
    record.station.radiusKm = 1.5;
    record.status = StationStatus::ElevationTooFar;
    std::string table;
    appendResultRecord(table, "d", record);
    // The exact decimal expansion of the double, independently by to_chars.
    const double metres = record.station.elevationKm * METRES_PER_KM;
    // Room for about 300 digits before the point, the point itself and three decimals.
    char digits[400];
    const auto written =
        std::to_chars(digits, digits + sizeof digits, metres, std::chars_format::fixed, 3);
    // The end pointer marks the whole number only if the conversion succeeded, so this must hold
    // before it is used.
    ASSERT_EQ(written.ec, std::errc());
    const std::string expected = "d,1,FAR,1,0,0,,,,,," + std::string(digits, written.ptr) +
                                 ",1.500000,,,,elevation_out_of_range,,\r\n";
    // Makes sure that the case really is a long row; a smaller elevation would let the test pass
    // without trying the length.
    EXPECT_GT(expected.size(), 300u);
    EXPECT_EQ(table, expected);
}

TEST(ResultsCsv, HeadersAndBins) {
    EXPECT_EQ(resultsHeader(),
              "run_dir,station,identification,unit_code,x,y,latitude,longitude,utm_zone,"
              "utm_northing,utm_easting,elevation_m,radius_km,points,prisms,"
              "terrain_correction_mgal,status,wgs84_longitude,wgs84_latitude\r\n");
    // A table's own column named as a column of the results is renamed.
    const std::vector<std::string> own = {"gravity", "Status", "table_status", "x"};
    // Names are compared without regard to case, so "Status" meets "status". "table_status" is
    // renamed as well; left alone it would differ from "table_Status" only in case.
    EXPECT_EQ(extraColumnNames(own),
              (std::vector<std::string>{"gravity", "table_Status", "table_table_status", "table_x"}));
    EXPECT_EQ(binsHeader(), "run_dir,station,from_km,to_km,triangles,contribution_mgal\r\n");
    StationRecord record;
    record.number = 2;
    record.station = geographicStation();
    record.station.binCount = 2;
    record.result.histogram.binTriangles[1] = 54;
    record.result.histogram.binContribution[1] = 0.1286901;
    record.result.histogram.binTriangles[2] = 125;
    record.result.histogram.binContribution[2] = -0.0000004;
    std::string bins;
    appendBinRecords(bins, "d", record);
    // Bin k covers k-1 to k km, and binCount, not the radius of 8 km, sets the two rows. A
    // contribution of -0.0000004 rounds to zero at six decimals but keeps its minus sign.
    EXPECT_EQ(bins, "d,2,0,1,54,0.128690\r\nd,2,1,2,125,-0.000000\r\n");
}

TEST(ResultsCsv, StatusWords) {
    EXPECT_EQ(statusName(StationStatus::Ok), "ok");
    EXPECT_EQ(statusName(StationStatus::GridRotated), "grid_rotated");
    EXPECT_EQ(statusName(StationStatus::GridReadError), "grid_read_error");
    EXPECT_EQ(statusName(StationStatus::ElevationOpenError), "elevation_open_error");
    EXPECT_EQ(statusName(StationStatus::ElevationTooFar), "elevation_out_of_range");
    EXPECT_EQ(statusName(StationStatus::NotFinite), "not_finite");
    // A station whose result is not finite, or whose grid location is wrong, lets the run go on to
    // the next one; an elevation error ends it.
    EXPECT_FALSE(stopsRun(StationStatus::NotFinite));
    EXPECT_FALSE(stopsRun(StationStatus::GridLocationError));
    EXPECT_TRUE(stopsRun(StationStatus::ElevationError));
}

}  // namespace
}  // namespace korvel
