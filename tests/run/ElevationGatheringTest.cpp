#include "run/ElevationGathering.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/FieldFormat.hpp"
#include "common/StringLineSource.hpp"
#include "common/Units.hpp"
#include "run/StationReader.hpp"
#include "tests/support/MemoryFileSystem.hpp"

namespace korvel {
namespace {

// The settings name of the elevation file: 40 characters, blank padded.
const std::string ELEVATION_FILE = "ELEV.DAT" + std::string(32, ' ');
const std::string NOT_USED = "NOT USED" + std::string(32, ' ');

const std::string CAPACITY_MESSAGE = " *** TO MANY USER ELEVATIONS...FIRST 2900 USED";

std::vector<std::string> countLines(int grid, int irregular, int total) {
    return {
        "",
        LineBuilder(" STATION GRID ELEVATION POINTS USED       : ").I(grid, 5).str(),
        LineBuilder(" IRREGULARLY SPACED ELEVATION POINTS USED : ").I(irregular, 5).str(),
        LineBuilder(" TOTAL ELEVATION POINTS USED              : ").I(total, 5).str(),
        "",
    };
}

std::string progressLine(int read, int kept) {
    return LineBuilder("+IRREGULARY SPACED ELEVATIONS READ :")
        .I(read, 8)
        .lit(" KEPT :")
        .I(kept, 4)
        .str();
}

// The program's cone, for the frames of the stations of these tests.
const LambertConformalConic& programCone() {
    static const LambertConformalConic cone;
    return cone;
}

// The frame of a station as the station reader derives it.
StationFrame frameOf(const StationHeader& station) {
    return *StationFrame::forStation(station, programCone());
}

// A station with positions in kilometres and elevations in metres, its derived
// values set directly.
StationHeader kilometreStation(double xKm, double yKm, double radiusKm) {
    StationHeader station;
    station.unitCode = UNIT_KILOMETERS;
    station.elevationUnitCode = UNIT_METERS;
    station.x = xKm;
    station.y = yKm;
    station.stationXkm = xKm;
    station.stationYkm = yKm;
    station.radiusKm = radiusKm;
    station.elevationKm = 0.25;
    return station;
}

class GatherElevations : public ::testing::Test {
  protected:
    GatherStatus gather(const StationHeader& station, bool noElevationFile = false) {
        return gatherElevations(station, frameOf(station),
                                noElevationFile ? NOT_USED : ELEVATION_FILE, noElevationFile,
                                points, files, console);
    }

    PointSet points;
    test::MemoryFileSystem files;
    RecordingConsole console;
};

TEST_F(GatherElevations, WithoutFileAndGridTheSetHoldsOnlyTheStationPoint) {
    files.addFile("ELEV.DAT", "0 0 100\n");  // present, but not to be opened
    ASSERT_EQ(gather(kilometreStation(12.0, -7.0, 10.0), true), GatherStatus::Done);
    EXPECT_TRUE(files.opened.empty());
    EXPECT_EQ(points.pointCount, 1);
    EXPECT_EQ(points.gridPointCount, 1);
    EXPECT_EQ(points.x[1], 0.0);
    EXPECT_EQ(points.y[1], 0.0);
    EXPECT_EQ(points.z[1], 0.25);
    EXPECT_EQ(console.texts(), countLines(1, 0, 1));
}

TEST_F(GatherElevations, KeepsPointsWithinTheRadiusInFileOrderRelativeToTheStation) {
    // Station at (3, 4) km, radius 5 km: (0, 0), (6, 8) and (8, 4) lie exactly
    // on the circle (distances exact in binary); the others just beyond it.
    files.addFile("ELEV.DAT",
                  "0 0 100\n"
                  "8.000001 4 999\n"  // read, not kept
                  "6 8\n"             // a record over two lines
                  "200 trailing text\n"
                  "3 -1.000001 999\n"  // read, not kept
                  "8, 4, 300\n"
                  "3 4 -50\n");                       // at the station itself
    points.pointCount = points.gridPointCount = 144;  // a placed grid
    points.z[144] = 0.5;
    ASSERT_EQ(gather(kilometreStation(3.0, 4.0, 5.0)), GatherStatus::Done);

    EXPECT_EQ(points.gridPointCount, 145);
    EXPECT_EQ(points.pointCount, 149);
    EXPECT_EQ(points.z[144], 0.5);  // the grid is left alone
    EXPECT_EQ(points.point(145).z, 0.25);
    // Expected elevations: metres / 1000 (held single-precision factor within 5e-8 relative; 1 mm).
    const ElevationPoint expected[] = {{-3, -4, 0.1}, {3, 4, 0.2}, {5, 0, 0.3}, {0, 0, -0.05}};
    for (int i = 0; i < 4; ++i) {
        const ElevationPoint p = points.point(146 + i);
        EXPECT_EQ(p.x, expected[i].x) << i;
        EXPECT_EQ(p.y, expected[i].y) << i;
        EXPECT_NEAR(p.z, expected[i].z, 1.0e-6) << i;
    }
    EXPECT_EQ(console.texts(), countLines(145, 4, 149));
    EXPECT_EQ(files.opened, std::vector<std::string>{ELEVATION_FILE});
}

TEST_F(GatherElevations, ConvertsPositionsAndElevationsWithTheStationsUnits) {
    // Nominal conversions; tolerance for the held single-precision factors.
    constexpr double TOLERANCE_KM = 1.0e-6;
    const struct {
        std::int32_t unitCode;
        std::int32_t elevationUnitCode;
        const char* record;
        ElevationPoint expected;  // km, relative to the station at (1, 2) km
    } cases[] = {
        {UNIT_METERS, UNIT_METERS, "3000 -1000 1000", {2.0, -3.0, 1.0}},
        {UNIT_FEET, UNIT_FEET, "10000 0 1000", {2.048, -2.0, 0.3048}},
        {UNIT_KILOMETERS, UNIT_FEET, "1.5 2.5 100", {0.5, 0.5, 0.03048}},
        {UNIT_MILES, UNIT_METERS, "1 1 10", {0.609344, -0.390656, 0.01}},
        {UNIT_YARDS, UNIT_METERS, "1000 0 10", {-0.0856, -2.0, 0.01}},
    };
    for (const auto& c : cases) {
        test::MemoryFileSystem caseFiles;
        caseFiles.addFile("ELEV.DAT", c.record);
        PointSet casePoints;
        StationHeader station = kilometreStation(1.0, 2.0, 50.0);
        station.unitCode = c.unitCode;
        station.elevationUnitCode = c.elevationUnitCode;
        station.x = 1.0 / KM_PER_UNIT[c.unitCode];  // (1, 2) km in the unit
        station.y = 2.0 / KM_PER_UNIT[c.unitCode];
        ASSERT_EQ(gatherElevations(station, frameOf(station), ELEVATION_FILE, false, casePoints,
                                   caseFiles, console),
                  GatherStatus::Done)
            << c.record;
        ASSERT_EQ(casePoints.pointCount, 2) << c.record;
        EXPECT_NEAR(casePoints.x[2], c.expected.x, TOLERANCE_KM) << c.record;
        EXPECT_NEAR(casePoints.y[2], c.expected.y, TOLERANCE_KM) << c.record;
        EXPECT_NEAR(casePoints.z[2], c.expected.z, TOLERANCE_KM) << c.record;
    }
}

TEST_F(GatherElevations, ProjectsGeographicRecordsIntoTheStationsPlane) {
    StationHeader station;
    station.unitCode = UNIT_GEOGRAPHIC;
    station.elevationUnitCode = UNIT_METERS;
    station.x = 49.0;  // latitude
    station.y = 92.0;  // longitude, west
    station.elevation = 300.0;
    station.maxRadius = 50.0;  // km
    deriveStation(station, programCone());

    files.addFile("ELEV.DAT",
                  "49.2 92.3\n"  // one record over two lines
                  "500\n"
                  "49 95 100\n"  // 219 km west: read, not kept
                  "48.9 91.8 250 anything after the third number\n");
    ASSERT_EQ(gather(station), GatherStatus::Done);

    // Expected: the Lambert cone of 49 N / 77 N, central meridian 92 W,
    // evaluated independently in python3 for the point and the station, the
    // difference in km; tolerance 1 mm. On the first standard parallel and the
    // central meridian the station's frame is the Lambert plane itself (scale 1,
    // no rotation).
    constexpr double TOLERANCE_KM = 1.0e-6;
    ASSERT_EQ(points.pointCount, 3);
    EXPECT_NEAR(points.x[2], -21.847295890, TOLERANCE_KM);
    EXPECT_NEAR(points.y[2], 22.285273756, TOLERANCE_KM);
    EXPECT_NEAR(points.z[2], 0.5, 1.0e-6);
    EXPECT_NEAR(points.x[3], 14.669779238, TOLERANCE_KM);
    EXPECT_NEAR(points.y[3], -11.099969216, TOLERANCE_KM);
    EXPECT_NEAR(points.z[3], 0.25, 1.0e-6);
    EXPECT_EQ(console.texts(), countLines(1, 2, 3));
}

TEST_F(GatherElevations, UnreadableOrOutOfRangeRecordsStopTheRun) {
    const struct {
        const char* what;
        std::int32_t unitCode;
        const char* text;
        GatherStatus expected;
    } cases[] = {
        {"longitude 181 far outside the radius", UNIT_GEOGRAPHIC, "49 92 0\n10 181 0\n",
         GatherStatus::ElevationError},
        {"longitude -180.5", UNIT_GEOGRAPHIC, "49 -180.5 0\n", GatherStatus::ElevationError},
        {"latitude 91", UNIT_GEOGRAPHIC, "91 92 0\n", GatherStatus::ElevationError},
        {"latitude -90.001", UNIT_GEOGRAPHIC, "-90.001 92 0\n", GatherStatus::ElevationError},
        {"the limits are valid", UNIT_GEOGRAPHIC, "90 180 0\n-90 -180 0\n", GatherStatus::Done},
        {"181 is a valid position in km", UNIT_KILOMETERS, "10 181 0\n", GatherStatus::Done},
        {"a letter", UNIT_KILOMETERS, "0 0 100\n1 2 X\n", GatherStatus::ElevationError},
        {"a letter in a record's second line", UNIT_KILOMETERS, "1 2\nABC\n",
         GatherStatus::ElevationError},
        // Values a double cannot hold stop the run like letters.
        {"an elevation beyond a double", UNIT_KILOMETERS, "0 0 100\n1 2 1e999\n",
         GatherStatus::ElevationError},
        {"a position beyond a double far outside the radius", UNIT_KILOMETERS, "-1D309 2 3\n",
         GatherStatus::ElevationError},
        {"NaN", UNIT_KILOMETERS, "1 nan 3\n", GatherStatus::ElevationError},
        {"infinity", UNIT_GEOGRAPHIC, "49 92 inf\n", GatherStatus::ElevationError},
        // The end of the file inside a record ends the file; the partial record is unused.
        {"incomplete last record", UNIT_KILOMETERS, "0 0 100\n1 2\n", GatherStatus::Done},
        {"empty file", UNIT_KILOMETERS, "", GatherStatus::Done},
    };
    for (const auto& c : cases) {
        test::MemoryFileSystem caseFiles;
        caseFiles.addFile("ELEV.DAT", c.text);
        PointSet casePoints;
        RecordingConsole caseConsole;
        StationHeader station;
        station.unitCode = c.unitCode;
        station.elevationUnitCode = UNIT_METERS;
        station.x = 49.0;
        station.y = 92.0;
        station.maxRadius = 5.0;
        deriveStation(station, programCone());
        EXPECT_EQ(gatherElevations(station, frameOf(station), ELEVATION_FILE, false, casePoints,
                                   caseFiles, caseConsole),
                  c.expected)
            << c.what;
        // A stop writes no counts.
        EXPECT_EQ(caseConsole.empty(), c.expected != GatherStatus::Done) << c.what;
    }

    files.addFile("ELEV.DAT", "0 0 100\n0 0 100\n", 1);  // an input error at line 2
    EXPECT_EQ(gather(kilometreStation(0, 0, 5)), GatherStatus::ElevationError);
}

TEST_F(GatherElevations, AMissingFileIsTheOpenStop) {
    files.addFile("OTHER.DAT", "0 0 100\n");
    EXPECT_EQ(gather(kilometreStation(0, 0, 5)), GatherStatus::ElevationOpenError);
    EXPECT_EQ(files.opened, std::vector<std::string>{ELEVATION_FILE});
    EXPECT_TRUE(console.empty());
}

// `count` records at the station; the even-numbered ones inside the radius.
std::string alternatingRecords(int count) {
    std::string text;
    for (int r = 1; r <= count; ++r)
        text += r % 2 == 0 ? "0 0 100\n" : "100 0 100\n";
    return text;
}

TEST_F(GatherElevations, ShowsProgressEveryHundredRecordsOnOneConsoleLine) {
    const struct {
        int records;
        std::vector<std::string> progress;
    } cases[] = {
        {99, {}},
        {100, {progressLine(100, 49)}},
        // KEPT counts the points stored before the record just read.
        {250, {progressLine(100, 49), progressLine(200, 99)}},
    };
    for (const auto& c : cases) {
        test::MemoryFileSystem caseFiles;
        caseFiles.addFile("ELEV.DAT", alternatingRecords(c.records));
        PointSet casePoints;
        RecordingConsole caseConsole;
        const StationHeader station = kilometreStation(0, 0, 5);
        ASSERT_EQ(gatherElevations(station, frameOf(station), ELEVATION_FILE, false, casePoints,
                                   caseFiles, caseConsole),
                  GatherStatus::Done);
        std::vector<std::string> expected = c.progress;
        const int kept = c.records / 2;
        for (const std::string& line : countLines(1, kept, 1 + kept))
            expected.push_back(line);
        EXPECT_EQ(caseConsole.texts(), expected) << c.records;
    }
}

// The progress lines of a whole read, counted on in one line, are those
// written one by one: through carries (999,900 to 1,000,000), with the kept
// count changing and not, with nothing read yet, and beyond the fields.
TEST(ElevationProgressLines, AsWrittenOneByOne) {
    struct Case {
        std::int64_t lastRead;
        std::vector<std::uint32_t> found;
    };
    std::vector<std::uint32_t> many;
    for (std::uint32_t r = 7; r < 1200000; r += 97)
        many.push_back(r);
    std::vector<std::uint32_t> few;
    for (std::uint32_t r = 50; r < 1200000; r += 1301)
        few.push_back(r);
    const Case cases[] = {
        {0, {}},        {99, {3}},       {100, {3, 99, 100}}, {1234, {1, 150, 151, 999}},
        {1100000, few}, {1200000, many}, {100000000, {5}},
    };
    for (const Case& c : cases) {
        RecordingConsole counted;
        writeElevationProgressLines(counted, c.lastRead, c.found);
        RecordingConsole oneByOne;
        std::size_t kept = 0;
        for (std::int64_t r = ELEVATION_PROGRESS_INTERVAL; r <= c.lastRead;
             r += ELEVATION_PROGRESS_INTERVAL) {
            while (kept < c.found.size() && c.found[kept] < r)
                ++kept;
            writeElevationProgress(oneByOne, static_cast<std::int32_t>(r),
                                   static_cast<std::int32_t>(kept));
        }
        ASSERT_EQ(counted.size(), oneByOne.size()) << "read " << c.lastRead;
        EXPECT_TRUE(counted.records() == oneByOne.records()) << "read " << c.lastRead;
    }
}

TEST_F(GatherElevations, TheCapacityIsSharedWithTheGridAndTheStationPoint) {
    const struct {
        const char* what;
        int gridPoints;
        int inside;  // file records inside the radius
        int stored;
    } cases[] = {
        {"384-point grid, 3000 points", 384, 3000, 2515},
        {"384-point grid, one too many", 384, 2516, 2515},
        {"no grid, 2900 points", 0, 2900, 2899},
    };
    for (const auto& c : cases) {
        // Points at distinct positions along x, all inside the radius; after them
        // a record that would stop the run if it were read: the rest of the file
        // is not read once the set is full.
        std::string text;
        for (int i = 1; i <= c.inside; ++i)
            text += std::to_string(0.001 * i) + " 0 " + std::to_string(i) + "\n";
        text += "NOT A NUMBER\n";
        test::MemoryFileSystem caseFiles;
        caseFiles.addFile("ELEV.DAT", text);
        PointSet casePoints;
        casePoints.pointCount = casePoints.gridPointCount = c.gridPoints;
        RecordingConsole caseConsole;
        const StationHeader station = kilometreStation(0, 0, 10);
        const GatherStatus status = gatherElevations(station, frameOf(station), ELEVATION_FILE,
                                                     false, casePoints, caseFiles, caseConsole);
        ASSERT_EQ(status, GatherStatus::Done) << c.what;
        EXPECT_EQ(casePoints.gridPointCount, c.gridPoints + 1) << c.what;
        EXPECT_EQ(casePoints.pointCount, MAX_POINTS) << c.what;
        EXPECT_EQ(casePoints.pointCount - casePoints.gridPointCount, c.stored) << c.what;
        // The last entry is the last record that fitted.
        EXPECT_NEAR(casePoints.z[MAX_POINTS], 0.001 * c.stored, 1.0e-6) << c.what;

        const std::vector<std::string> texts = caseConsole.texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), CAPACITY_MESSAGE), 1) << c.what;
        // Then the counts, after the message and the progress lines.
        std::vector<std::string> tail = {CAPACITY_MESSAGE};
        for (const std::string& line : countLines(c.gridPoints + 1, c.stored, MAX_POINTS)) {
            tail.push_back(line);
        }
        ASSERT_GE(texts.size(), tail.size());
        EXPECT_EQ(std::vector<std::string>(texts.end() - tail.size(), texts.end()), tail) << c.what;
        EXPECT_EQ(texts.size(), tail.size() + (c.stored + 1) / 100) << c.what;
    }
}

TEST_F(GatherElevations, ExactlyFilledCapacityWritesNoMessage) {
    std::string text;
    for (int i = 1; i <= 2515; ++i)
        text += "0 0 " + std::to_string(i) + "\n";
    files.addFile("ELEV.DAT", text);
    points.pointCount = points.gridPointCount = 384;
    ASSERT_EQ(gather(kilometreStation(0, 0, 10)), GatherStatus::Done);
    EXPECT_EQ(points.pointCount, MAX_POINTS);
    const std::vector<std::string> texts = console.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), CAPACITY_MESSAGE), 0);
    const std::vector<std::string> counts = countLines(385, 2515, 2900);
    EXPECT_EQ(std::vector<std::string>(texts.end() - counts.size(), texts.end()), counts);
}

TEST(ReadElevationRecord, ReadsThreeNumbersOverAsManyLinesAsNeeded) {
    StringLineSource file("1.5 -2\n3D2 rest ignored\n4,5,6\n7 8\n");
    ElevationRecord record;
    ASSERT_EQ(readElevationRecord(file, record), ReadStatus::Ok);
    EXPECT_EQ(record.x, 1.5);
    EXPECT_EQ(record.y, -2.0);
    EXPECT_EQ(record.z, 300.0);
    ASSERT_EQ(readElevationRecord(file, record), ReadStatus::Ok);
    EXPECT_EQ(record.x, 4.0);
    EXPECT_EQ(record.y, 5.0);
    EXPECT_EQ(record.z, 6.0);
    EXPECT_EQ(readElevationRecord(file, record), ReadStatus::EndOfFile);
}

}  // namespace
}  // namespace korvel
