/*
 * Checks how a station file is read and prepared, with texts held in memory as input. readStation
 * takes an identification line and two numeric records into a StationHeader, and checkStation
 * accepts or rejects its codes and degrees. deriveStation adds the values in kilometres and
 * returns the station's frame, or nothing at a pole. readStationGrid takes the grid lines that may
 * follow a station from the same source. Each reader has to leave the source at the first line it
 * does not need, because the next read carries on from there. Rows of the case tables do not share
 * a source or a header.
 */
#include "run/StationReader.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/StringLineSource.hpp"
#include "tests/support/MemoryFileSystem.hpp"

namespace korvel {
namespace {

// The line is passed without its line end, so an empty one repeated 11 times gives 11 blank lines.
// A count of 0 gives an empty text.
std::string repeatLine(const std::string& line, int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line + "\n";
    return text;
}

// Puts a status into failure messages as a word. The switch has no default, so a compiler can warn
// when an enumerator is added without a name here; "?" is left for a value outside the
// enumeration.
const char* statusName(StationReadStatus status) {
    switch (status) {
        case StationReadStatus::Station:
            return "Station";
        case StationReadStatus::EndOfFile:
            return "EndOfFile";
        case StationReadStatus::EndInsideStation:
            return "EndInsideStation";
        case StationReadStatus::ReadError:
            return "ReadError";
    }
    return "?";
}

// ---------------------------------------------------------------- readStation

struct ReadCase {
    // Printed when the row fails, to tell which one it was.
    const char* what;
    // The whole file, line ends included, since several rows differ only in where the text breaks
    // off.
    const char* text;
    StationReadStatus expected;
};

// A complete station is one identification line, six numbers (record 2) and three numbers (record
// 3). The end of the file counts as EndOfFile only before the identification line; once that line
// is read, running out of text is EndInsideStation. A field that is present but unusable is a
// ReadError.
TEST(ReadStation, TellsAStationTheEndOfTheFileAndAReadErrorApart) {
    const ReadCase cases[] = {
        {"empty file", "", StationReadStatus::EndOfFile},
        {"end after the identification line", "ID\n", StationReadStatus::EndInsideStation},
        {"end inside record 2", "ID\n0 0 100\n", StationReadStatus::EndInsideStation},
        {"end after record 2", "ID\n0 0 100 10 4 1\n", StationReadStatus::EndInsideStation},
        {"end inside record 3", "ID\n0 0 100 10 4 1\n0 5.0\n", StationReadStatus::EndInsideStation},
        {"complete", "ID\n0 0 100 10 4 1\n0 0 0\n", StationReadStatus::Station},
        {"complete without a final line end", "ID\n0 0 100 10 4 1\n0 0 0",
         StationReadStatus::Station},
        {"letter in record 2", "ID\n0 0 A 10 4 1\n0 0 0\n", StationReadStatus::ReadError},
        {"letter in record 3", "ID\n0 0 100 10 4 1\n0 X 0\n", StationReadStatus::ReadError},
        {"real fraction in unitCode", "ID\n0 0 100 10 1.5 1\n0 0 0\n",
         StationReadStatus::ReadError},
        {"real fraction in gridType", "ID\n0 0 100 10 4 1\n1.5 0 0\n",
         StationReadStatus::ReadError},
        {"zero fractions in the integer fields", "ID\n0 0 100 10 4.0 1.0\n0.0 0 0\n",
         StationReadStatus::Station},
        // Values a double cannot hold are read errors, not values.
        {"overflow in record 2", "ID\n1e999 0 100 10 4 1\n0 0 0\n", StationReadStatus::ReadError},
        {"NaN in record 2", "ID\n0 0 NaN 10 4 1\n0 0 0\n", StationReadStatus::ReadError},
        {"infinity in record 3", "ID\n0 0 100 10 4 1\n0 -Infinity 0\n",
         StationReadStatus::ReadError},
        {"unit code beyond a double", "ID\n0 0 100 10 1D400 1\n0 0 0\n",
         StationReadStatus::ReadError},
    };
    // The check does not abort the test, so one run reports each row that fails.
    for (const ReadCase& c : cases) {
        StringLineSource file(c.text);
        StationHeader station;
        const StationReadStatus status = readStation(file, station);
        EXPECT_EQ(status, c.expected) << c.what << ": got " << statusName(status);
    }
}

// With 0 lines delivered the failure comes where an empty file would end, so this also shows that
// a failed first read is not taken for EndOfFile.
TEST(ReadStation, AFailingInputIsAReadError) {
    for (int failAfter : {0, 1, 2}) {  // in record 1, 2 and 3
        test::MemoryInputFile file("ID\n0 0 100 10 4 1\n0 0 0\n", failAfter);
        StationHeader station;
        EXPECT_EQ(readStation(file, station), StationReadStatus::ReadError) << failAfter;
    }
}

// All three reads share one source. If the first took a line too many or too few, the second
// station's identification and numbers would be shifted.
TEST(ReadStation, ReadsRecordsOverSeveralLinesAndTheNextStationFollowsDirectly) {
    // Record 2 over two lines, three values on each; the rest of the last line
    // of records 2 and 3 is ignored; a grid type 0 station has no grid lines.
    StringLineSource file(
        "FIRST STATION\n"
        "1000.5 -2000 350\n"
        "12.5 1 2 trailing words\n"
        "0 1.5D+01 -3 ignored, too\n"
        "SECOND STATION\n"
        "49.5 95.25 1200 7.5 3 2\n"
        "1 49.53 95.3\n");

    StationHeader first;
    ASSERT_EQ(readStation(file, first), StationReadStatus::Station);
    // The identification is padded to 80 characters: 13 of text and 67 blanks here, 14 and 66 for
    // the second station.
    EXPECT_EQ(first.stationId, std::string("FIRST STATION") + std::string(67, ' '));
    EXPECT_EQ(first.x, 1000.5);
    EXPECT_EQ(first.y, -2000.0);
    EXPECT_EQ(first.elevation, 350.0);
    // The first value of the continuation line. Record 2 is x, y, elevation, radius, unit code and
    // elevation unit code, so the three numbers before the line break fill x to elevation.
    EXPECT_EQ(first.maxRadius, 12.5);
    EXPECT_EQ(first.unitCode, 1);
    EXPECT_EQ(first.elevationUnitCode, 2);
    EXPECT_EQ(first.gridType, 0);
    // Written as 1.5D+01: the letter D introduces an exponent just as E does.
    EXPECT_EQ(first.gridX, 15.0);
    EXPECT_EQ(first.gridY, -3.0);

    // A second header, so that a field the reader failed to set could not pass with a value left
    // from the first station.
    StationHeader second;
    ASSERT_EQ(readStation(file, second), StationReadStatus::Station);
    EXPECT_EQ(second.stationId, std::string("SECOND STATION") + std::string(66, ' '));
    EXPECT_EQ(second.x, 49.5);
    EXPECT_EQ(second.y, 95.25);
    EXPECT_EQ(second.elevation, 1200.0);
    EXPECT_EQ(second.maxRadius, 7.5);
    EXPECT_EQ(second.unitCode, 3);
    EXPECT_EQ(second.elevationUnitCode, 2);
    EXPECT_EQ(second.gridType, 1);
    EXPECT_EQ(second.gridX, 49.53);
    EXPECT_EQ(second.gridY, 95.3);

    // No line is left after the second station's record 3, so this read meets the end before any
    // identification line.
    StationHeader none;
    EXPECT_EQ(readStation(file, none), StationReadStatus::EndOfFile);
}

// The three spellings are a zero fraction, a bare decimal point and an exponent. What counts is
// the value, not the form: 4.0 is taken as 4, whereas 1.5 in such a field is a read error in the
// table above.
TEST(ReadStation, IntegerFieldsWithAZeroFractionAreTakenAsTheInteger) {
    StringLineSource file("ID\n0 0 100 10 4.0 2.\n1.0E0 0 0\n");
    StationHeader station;
    ASSERT_EQ(readStation(file, station), StationReadStatus::Station);
    EXPECT_EQ(station.unitCode, 4);
    EXPECT_EQ(station.elevationUnitCode, 2);
    EXPECT_EQ(station.gridType, 1);
}

TEST(ReadStation, TheIdentificationIsTheFirst80CharactersBlankPadded) {
    // Grows to 100 characters, 20 more than are kept. The last row cuts it to exactly 80, where
    // nothing is padded or dropped.
    std::string longLine;
    for (int i = 0; i < 10; ++i)
        longLine += "1234567890";
    const struct {
        std::string line;
        std::string id;
    } cases[] = {
        {"", std::string(80, ' ')},
        {"  LEADING BLANKS KEPT", "  LEADING BLANKS KEPT" + std::string(59, ' ')},
        {longLine, longLine.substr(0, 80)},
        {longLine.substr(0, 80), longLine.substr(0, 80)},
    };
    // The first row starts the file with an empty line. That is still a station, with 80 blanks as
    // its identification, and not the end of the file.
    for (const auto& c : cases) {
        StringLineSource file(c.line + "\n0 0 100 10 4 1\n0 0 0\n");
        StationHeader station;
        ASSERT_EQ(readStation(file, station), StationReadStatus::Station) << c.line;
        EXPECT_EQ(station.stationId, c.id) << c.line;
    }
}

// --------------------------------------------------------------- checkStation

StationHeader validStation() {
    // A header that checkStation accepts, used as the base for the tests below, which change just
    // the fields they are about. The grid corner keeps its defaults.
    StationHeader station;
    station.x = 1000.0;
    station.y = 2000.0;
    station.elevation = 100.0;
    // In the units of unitCode, so 10 m here. deriveStation would raise the resulting 0.01 km to
    // 0.5 km, which is why the radius tests set their own value.
    station.maxRadius = 10.0;
    station.unitCode = 1;
    station.elevationUnitCode = 1;
    station.gridType = 0;
    return station;
}

// With unit code 3 the plane coordinates are read as degrees: latitude goes into x and longitude
// into y, for the station and for the grid corner alike. The radius of 10 taken over from
// validStation then means kilometres.
StationHeader geographicStation(double latitude, double longitude, double gridLatitude,
                                double gridLongitude) {
    StationHeader station = validStation();
    station.unitCode = 3;
    station.x = latitude;
    station.y = longitude;
    station.gridX = gridLatitude;
    station.gridY = gridLongitude;
    return station;
}

TEST(CheckStation, AcceptsOnlyKnownCodesAndGeographicPositionsInRange) {
    // Applies one change to a fresh valid header and returns it. Each row built this way differs
    // from an accepted station in a single field, so a rejection can only come from that field.
    auto with = [](auto change) {
        StationHeader station = validStation();
        change(station);
        return station;
    };
    // Accepted are grid types 0 to 2, unit codes 1 to 6 and elevation unit codes 1 and 2. The
    // degree limits themselves, 90 and 180 with either sign, are still valid.
    const struct {
        const char* what;
        StationHeader station;
        bool valid;
    } cases[] = {
        {"valid metres station", validStation(), true},
        {"gridType 1", with([](StationHeader& s) { s.gridType = 1; }), true},
        {"gridType 2", with([](StationHeader& s) { s.gridType = 2; }), true},
        {"gridType 3", with([](StationHeader& s) { s.gridType = 3; }), false},
        {"gridType -1", with([](StationHeader& s) { s.gridType = -1; }), false},
        {"unitCode 0", with([](StationHeader& s) { s.unitCode = 0; }), false},
        {"unitCode 6", with([](StationHeader& s) { s.unitCode = 6; }), true},
        {"unitCode 7", with([](StationHeader& s) { s.unitCode = 7; }), false},
        {"elevationUnitCode 0", with([](StationHeader& s) { s.elevationUnitCode = 0; }), false},
        {"elevationUnitCode 2", with([](StationHeader& s) { s.elevationUnitCode = 2; }), true},
        {"elevationUnitCode 3", with([](StationHeader& s) { s.elevationUnitCode = 3; }), false},
        // Latitude and longitude ranges apply to geographic stations only.
        {"x 91 in metres", with([](StationHeader& s) { s.x = 91.0; }), true},
        {"grid x 95 in metres", with([](StationHeader& s) { s.gridX = 95.0; }), true},
        {"geographic, all in range", geographicStation(49.0, 92.0, 49.03, 92.05), true},
        {"geographic, the limits", geographicStation(-90.0, 180.0, 90.0, -180.0), true},
        {"geographic latitude 91", geographicStation(91.0, 92.0, 49.03, 92.05), false},
        {"geographic latitude -90.5", geographicStation(-90.5, 92.0, 49.03, 92.05), false},
        {"geographic longitude 180.5", geographicStation(49.0, 180.5, 49.03, 92.05), false},
        {"geographic longitude -181", geographicStation(49.0, -181.0, 49.03, 92.05), false},
        // The grid corner is checked even when the station has no grid.
        {"geographic grid latitude 95, gridType 0", geographicStation(49.0, 92.0, 95.0, 92.05),
         false},
        {"geographic grid longitude -181", geographicStation(49.0, 92.0, 49.03, -181.0), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkStation(c.station), c.valid) << c.what;
    }
}

// Reading and checking are separate: readStation reports a station for any number that fits its
// field, so a caller has to call checkStation before relying on the codes.
TEST(CheckStation, RejectsCodesOutOfRangeWrittenInTheFile) {
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"gridType 3", "ID\n0 0 100 10 4 1\n3 0 0\n"},
        {"elevationUnitCode 3", "ID\n0 0 100 10 4 3\n0 0 0\n"},
        {"latitude 91, geographic", "ID\n91 92 100 10 3 1\n0 49 92\n"},
    };
    for (const auto& c : cases) {
        StringLineSource file(c.text);
        StationHeader station;
        // Must hold before the check below means anything, since a header that was only partly
        // read could be rejected for another reason.
        ASSERT_EQ(readStation(file, station), StationReadStatus::Station) << c.what;
        EXPECT_FALSE(checkStation(station)) << c.what;
    }
}

// -------------------------------------------------------------- deriveStation

TEST(DeriveStation, ConvertsAndClampsTheRadiusAndCountsOneBinPerStartedKilometre) {
    // Expected radii are the nominal conversions; the unit factors are held
    // single-precision values (within 5e-8 relative of the nominal ones), hence the tolerance.
    constexpr double TOLERANCE_KM = 1.0e-6;
    // The radius is converted first and limited to 0.5 to 50 km afterwards. For 10000 feet that
    // gives 3.048 km, within the limits, while 0.1 km becomes 0.5.
    const struct {
        std::int32_t unitCode;
        double radius;  // as written
        double radiusKm;
        // One more than the whole kilometres in the limited radius: 3.048 gives 4, 49.99 gives 50
        // and 50.0 gives 51.
        std::int32_t bins;
    } cases[] = {
        {4, 0.0, 0.5, 1},        // raised to the smallest radius
        {4, -3.0, 0.5, 1},       // a negative radius too
        {4, 0.5, 0.5, 1},        // the smallest radius itself
        {4, 10.0, 10.0, 11},     // a whole number of km starts a further bin
        {4, 49.99, 49.99, 50},   // just below the largest radius
        {4, 50.0, 50.0, 51},     // the largest radius itself
        {4, 120.0, 50.0, 51},    // lowered to the largest radius
        {1, 500.0, 0.5, 1},      // metres
        {1, 10000.0, 10.0, 11},  // metres
        {2, 10000.0, 3.048, 4},  // feet
        {5, 2.0, 3.218688, 4},   // miles
        {6, 1000.0, 0.9144, 1},  // yards
        {3, 7.5, 7.5, 8},        // geographic stations give km
        {3, 0.1, 0.5, 1},        // geographic, raised to the smallest radius
    };
    for (const auto& c : cases) {
        // The plane coordinates of validStation, 1000 and 2000, are no degrees, so code 3 needs a
        // header with a real latitude and longitude.
        StationHeader station =
            c.unitCode == 3 ? geographicStation(49.0, 92.0, 49.0, 92.0) : validStation();
        station.unitCode = c.unitCode;
        station.maxRadius = c.radius;
        LambertConformalConic lambert;
        deriveStation(station, lambert);
        // A relative error of 5e-8 in a factor makes at most 5e-7 km of the 10 km row in metres,
        // which is inside the tolerance.
        EXPECT_NEAR(station.radiusKm, c.radiusKm, TOLERANCE_KM) << c.unitCode << " " << c.radius;
        // The limit applies to radiusKm alone: 120 stays 120 here although radiusKm becomes 50. No
        // arithmetic touches this field, hence the exact comparison.
        EXPECT_EQ(station.maxRadius, c.radius);  // as read
        EXPECT_EQ(station.binCount, c.bins) << c.unitCode << " " << c.radius;
    }
}

TEST(DeriveStation, PlacesTheStationInThePlaneInKilometres) {
    // Non-geographic: the nominal unit conversions (tolerance for the held
    // single-precision factors). Geographic: the Lambert cone of 49 N / 77 N
    // with central meridian 92 W evaluated independently in python3, divided by
    // 1000; tolerance 1 mm.
    constexpr double TOLERANCE_KM = 1.0e-6;
    // Longitudes count positive to the west, so 95 lies west of the central meridian 92 and its x
    // is negative. y grows to the north: latitude 60 has a larger, less negative y than latitude
    // 49.
    const struct {
        std::int32_t unitCode;
        double x, y;      // as written (latitude, longitude for code 3)
        double xKm, yKm;  // expected
    } cases[] = {
        {1, 1000.0, -2000.0, 1.0, -2.0},
        {2, 1000.0, 0.0, 0.3048, 0.0},
        {4, 12.5, -7.0, 12.5, -7.0},
        {5, 2.0, 1.0, 3.218688, 1.609344},
        {6, 1000.0, -1000.0, 0.9144, -0.9144},
        {3, 49.0, 92.0, 0.0, -4654.322146378},             // on the central meridian
        {3, 49.0, 95.0, -219.441048926, -4649.146187023},  // west of it
        {3, 60.0, 100.0, -432.779817090, -3422.766409318},
    };
    for (const auto& c : cases) {
        StationHeader station = validStation();
        station.unitCode = c.unitCode;
        station.x = c.x;
        station.y = c.y;
        LambertConformalConic lambert;
        deriveStation(station, lambert);
        EXPECT_NEAR(station.stationXkm, c.xKm, TOLERANCE_KM) << c.unitCode << " " << c.x;
        EXPECT_NEAR(station.stationYkm, c.yKm, TOLERANCE_KM) << c.unitCode << " " << c.y;
    }
}

// The cone has no scale factor at a pole: such a station gets the header stop
// (before, the north pole gave a frame-less station that was computed in the
// plane, the south pole a position that was not finite). Just off the poles,
// and for plane units, the station has its frame.
TEST(DeriveStation, AStationAtAPoleHasNoFrame) {
    // Being const, one cone can serve all the rows.
    const LambertConformalConic cone;
    const struct {
        double latitude;
        bool hasFrame;
    } cases[] = {{90.0, false}, {-90.0, false}, {89.99, true}, {-89.99, true}, {0.0, true}};
    for (const auto& c : cases) {
        // The grid corner sits on the equator, far from either pole, so only the station's own
        // latitude differs between rows.
        StationHeader station = geographicStation(c.latitude, 10.0, 0.0, 10.0);
        const std::optional<StationFrame> frame = deriveStation(station, cone);
        EXPECT_EQ(frame.has_value(), c.hasFrame) << c.latitude;
        // An absent frame must not be dereferenced. Where there is one, the header has to hold
        // exactly the same position as the frame, so no tolerance is given.
        if (frame) {
            EXPECT_EQ(station.stationXkm, frame->stationXkm()) << c.latitude;
            EXPECT_EQ(station.stationYkm, frame->stationYkm()) << c.latitude;
        }
    }
}

TEST(DeriveStation, ConvertsTheElevationWithTheElevationUnit) {
    // 1 mm: the held single-precision factors are within 5e-8 of the nominal ones.
    constexpr double TOLERANCE_KM = 1.0e-6;
    // The elevation follows its own code, 1 for metres and 2 for feet, whatever the unit of the
    // position: with positions in miles, 100 feet still give 0.03048 km. A negative elevation
    // keeps its sign.
    const struct {
        std::int32_t unitCode;
        std::int32_t elevationUnitCode;
        double elevation;
        double elevationKm;
    } cases[] = {
        {1, 1, 1000.0, 1.0},    {1, 1, -50.0, -0.05},
        {1, 2, 1000.0, 0.3048}, {4, 1, 250.0, 0.25},  // kilometre positions, metre elevations
        {5, 2, 100.0, 0.03048}, {3, 2, 1000.0, 0.3048},
    };
    for (const auto& c : cases) {
        StationHeader station =
            c.unitCode == 3 ? geographicStation(49.0, 92.0, 49.0, 92.0) : validStation();
        station.unitCode = c.unitCode;
        station.elevationUnitCode = c.elevationUnitCode;
        station.elevation = c.elevation;
        LambertConformalConic lambert;
        deriveStation(station, lambert);
        EXPECT_NEAR(station.elevationKm, c.elevationKm, TOLERANCE_KM)
            << c.unitCode << " " << c.elevationUnitCode << " " << c.elevation;
    }
}

// ------------------------------------------------------------ readStationGrid

StationHeader stationWithGrid(std::int32_t gridType) {
    // Only the grid type matters to the grid tests; it decides how many lines are read.
    StationHeader station = validStation();
    station.gridType = gridType;
    return station;
}

// The source holds the following station's first line. Zero lines read shows that it is still
// there for the next readStation.
TEST(ReadStationGrid, GridTypeZeroReadsNothing) {
    StringLineSource file("NEXT STATION\n");
    PointSet points;
    EXPECT_TRUE(readStationGrid(file, stationWithGrid(0), points));
    EXPECT_EQ(points.pointCount, 0);
    EXPECT_EQ(points.gridPointCount, 0);
    EXPECT_EQ(file.linesRead(), 0);
}

// Grid lines whose fields count 1, 2, 3, ... through the grid in file order.
std::string numberedGrid(int lines) {
    std::string text;
    for (int r = 0; r < lines; ++r) {
        for (int c = 1; c <= 12; ++c) {
            // Field c of line r, with r counted from 0 and c from 1: the third field of the second
            // line is 12 * 1 + 3 = 15, written as four blanks and "15". A value may have six
            // digits at most, or the subtraction in the padding would wrap around; 32 lines reach
            // 384.
            const std::string value = std::to_string(12 * r + c);
            text += std::string(6 - value.size(), ' ') + value;
        }
        text += "\n";
    }
    return text;
}

// Twelve values a line make 144 points for type 1 and 384 for type 2. Both counters of the point
// set must show them.
TEST(ReadStationGrid, ReadsTwelveOrThirtyTwoLinesInFileOrder) {
    const struct {
        std::int32_t gridType;
        int lines;
        std::int32_t count;
    } cases[] = {{1, 12, 144}, {2, 32, 384}};
    for (const auto& c : cases) {
        StringLineSource file(numberedGrid(c.lines) + "NEXT STATION\n");
        PointSet points;
        ASSERT_TRUE(readStationGrid(file, stationWithGrid(c.gridType), points)) << c.gridType;
        EXPECT_EQ(points.pointCount, c.count);
        EXPECT_EQ(points.gridPointCount, c.count);
        // Points are counted from 1, so element 13 is the first field of the second line. Swapped
        // lines or fields would show up as a wrong number.
        for (int k = 1; k <= c.count; ++k) {
            // Stops at the first mismatch, because a single shift would otherwise fail for
            // hundreds of elements.
            ASSERT_EQ(points.z[k], k) << "grid type " << c.gridType << " element " << k;
        }
        std::string next;
        ASSERT_EQ(file.nextLine(next), ReadStatus::Ok);
        EXPECT_EQ(next, "NEXT STATION");  // the grid took exactly its lines
    }
}

// A line is cut by column, not at blanks: twelve fields of six columns use columns 1 to 72. Fields
// that are blank or beyond the end of a short line are 0, and blanks inside a field are dropped,
// so " 1 2 3" is 123.
TEST(ReadStationGrid, ReadsEachLineAsTwelveSixColumnFields) {
    const std::vector<double> zeros(12, 0.0);
    std::string ones;  // twelve fields of 1
    for (int k = 0; k < 12; ++k)
        ones += "     1";
    const struct {
        const char* what;
        std::string line;
        std::vector<double> values;
    } cases[] = {
        {"100 and 200, nothing after column 12",
         "   100   200",
         {100, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"empty line", "", zeros},
        {"blank line", std::string(72, ' '), zeros},
        {"decimal point, blanks inside a field, sign, blank field",
         "  12.5 1 2 3   -12      ",
         {12.5, 123, -12, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"no implied decimals", "  1234", {1234, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"columns after 72 ignored", ones + "   999", std::vector<double>(12, 1.0)},
    };
    for (const auto& c : cases) {
        // The case's line first, then eleven blank lines.
        StringLineSource file(c.line + "\n" + repeatLine("", 11));
        // The eleven blank lines complete a type 1 grid. Without them the read would fail for lack
        // of lines, whatever the first line held.
        PointSet points;
        ASSERT_TRUE(readStationGrid(file, stationWithGrid(1), points)) << c.what;
        // Only the first line's elements are compared; the points count from 1 and the expected
        // values from 0.
        for (int k = 1; k <= 12; ++k) {
            EXPECT_EQ(points.z[k], c.values[k - 1]) << c.what << ", field " << k;
        }
    }
}

// The rows with a bad field have the full 12 or 32 lines, so the field alone causes the failure,
// even in the last line. Twelve lines would satisfy type 1 but not type 2, which shows that the
// grid type sets the count.
TEST(ReadStationGrid, FailsOnAnUnreadableLineOrTheEndOfTheFileInsideTheGrid) {
    const std::string blank12 = repeatLine("", 12);
    const struct {
        const char* what;
        std::int32_t gridType;
        std::string text;
    } cases[] = {
        {"type 1 ends after 11 lines", 1, repeatLine("   100", 11)},
        {"type 2 ends after 31 lines", 2, repeatLine("   100", 31)},
        {"type 2 with only 12 lines", 2, repeatLine("   100", 12)},
        {"letter in a field", 1, "   ABC\n" + repeatLine("", 11)},
        {"letter in the last line", 1, repeatLine("", 11) + "     1     X\n"},
        {"a field beyond a double", 1, " 1E999\n" + repeatLine("", 11)},
        {"NaN in a field", 2, repeatLine("", 20) + "   100   nan\n" + repeatLine("", 11)},
        {"infinity in a field", 1, repeatLine("", 5) + "   inf\n" + repeatLine("", 6)},
    };
    for (const auto& c : cases) {
        StringLineSource file(c.text);
        PointSet points;
        EXPECT_FALSE(readStationGrid(file, stationWithGrid(c.gridType), points)) << c.what;
    }

    // The text by itself is a complete type 1 grid of zeros, so only the input error can make the
    // read fail.
    test::MemoryInputFile failing(blank12, 5);  // an input error at line 6
    PointSet points;
    EXPECT_FALSE(readStationGrid(failing, stationWithGrid(1), points));
}

}  // namespace
}  // namespace korvel
