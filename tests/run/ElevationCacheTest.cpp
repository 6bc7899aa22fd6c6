// Gathering from the elevation cache against reading the file for each station
// (gatherElevations): the same point set bit for bit, the same status and the
// same console records, on files and stations chosen to reach every way the
// reading of a station can end.
#include "run/ElevationCache.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/StringLineSource.hpp"
#include "common/Units.hpp"
#include "platform/PosixFileSystem.hpp"
#include "run/StationReader.hpp"
#include "tests/support/MemoryFileSystem.hpp"

namespace korvel {
namespace {

// The settings name of the elevation file: 40 characters, blank padded.
const std::string ELEVATION_FILE = "ELEV.DAT" + std::string(32, ' ');

// What gathering left for one station.
struct Outcome {
    GatherStatus status = GatherStatus::Done;
    PointSet points;
    std::vector<RecordingConsole::Record> console;
};

// The program's cone, for the frames of the stations of these tests.
const LambertConformalConic& programCone() {
    static const LambertConformalConic cone;
    return cone;
}

// The frame of a station as the station reader derives it.
StationFrame frameOf(const StationHeader& station) {
    return *StationFrame::forStation(station, programCone());
}

// A point set as grid placement leaves it: gridPoints entries with distinct values.
PointSet placedGrid(int gridPoints) {
    PointSet points;
    points.pointCount = points.gridPointCount = gridPoints;
    for (int k = 1; k <= gridPoints; ++k)
        points.setPoint(k, {0.01 * k, -0.02 * k, 0.003 * k});
    return points;
}

Outcome byReading(const std::string& text, const StationHeader& station, int gridPoints,
                  bool noElevationFile = false, int failAfterLines = -1) {
    test::MemoryFileSystem files;
    files.addFile("ELEV.DAT", text, failAfterLines);
    RecordingConsole console;
    Outcome outcome;
    outcome.points = placedGrid(gridPoints);
    outcome.status = gatherElevations(station, frameOf(station), ELEVATION_FILE, noElevationFile,
                                      outcome.points, files, console);
    outcome.console = console.records();
    return outcome;
}

Outcome fromCache(const ElevationCache& cache, const StationHeader& station, int gridPoints) {
    RecordingConsole console;
    Outcome outcome;
    outcome.points = placedGrid(gridPoints);
    outcome.status = cache.gather(station, frameOf(station), outcome.points, console);
    outcome.console = console.records();
    return outcome;
}

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Equal status, counts, all array elements bit for bit and console records.
::testing::AssertionResult same(const Outcome& expected, const Outcome& actual) {
    if (expected.status != actual.status) {
        return ::testing::AssertionFailure() << "status " << static_cast<int>(actual.status)
                                             << ", expected " << static_cast<int>(expected.status);
    }
    const PointSet& e = expected.points;
    const PointSet& a = actual.points;
    if (e.pointCount != a.pointCount || e.gridPointCount != a.gridPointCount) {
        return ::testing::AssertionFailure()
               << "counts " << a.pointCount << "/" << a.gridPointCount << ", expected "
               << e.pointCount << "/" << e.gridPointCount;
    }
    for (int k = 0; k <= MAX_POINTS; ++k) {
        if (!sameBits(e.x[k], a.x[k]) || !sameBits(e.y[k], a.y[k]) || !sameBits(e.z[k], a.z[k])) {
            return ::testing::AssertionFailure()
                   << "entry " << k << ": " << a.x[k] << " " << a.y[k] << " " << a.z[k]
                   << ", expected " << e.x[k] << " " << e.y[k] << " " << e.z[k];
        }
    }
    const std::size_t n = std::min(expected.console.size(), actual.console.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (!(expected.console[i] == actual.console[i])) {
            return ::testing::AssertionFailure()
                   << "console record " << i << " '" << actual.console[i].text << "', expected '"
                   << expected.console[i].text << "'";
        }
    }
    if (expected.console.size() != actual.console.size()) {
        return ::testing::AssertionFailure()
               << actual.console.size() << " console records, expected " << expected.console.size();
    }
    return ::testing::AssertionSuccess();
}

// The ways of building a cache, all of which must gather alike: the in-memory
// parser with the unit's index, the line-by-line reader with the index, and the
// in-memory parser without an index (the scan over all records).
struct Caches {
    explicit Caches(const std::string& text) : parsed(ElevationCache::fromText(text)) {
        StringLineSource lines(text);
        readByLines = ElevationCache::fromLines(lines);
        unindexed = ElevationCache::fromText(text);
    }
    void prepare(std::int32_t unitCode) {
        parsed.prepareUnit(unitCode, programCone());
        // Placed in ranges of a few records on four threads at once.
        readByLines.prepareUnit(unitCode, programCone(), 4, 7);
    }

    ElevationCache parsed;
    ElevationCache readByLines;
    ElevationCache unindexed;
};

// Compares all three caches with reading the file, for one station.
::testing::AssertionResult gathersAsReading(Caches& caches, const std::string& text,
                                            const StationHeader& station, int gridPoints) {
    caches.prepare(station.unitCode);
    const Outcome expected = byReading(text, station, gridPoints);
    const ElevationCache* modes[] = {&caches.parsed, &caches.readByLines, &caches.unindexed};
    const char* names[] = {"indexed", "indexed, read by lines", "scan"};
    for (int m = 0; m < 3; ++m) {
        ::testing::AssertionResult result =
            same(expected, fromCache(*modes[m], station, gridPoints));
        if (!result)
            return result << " (" << names[m] << ")";
    }
    return ::testing::AssertionSuccess();
}

// A station with its derived values as the station reader forms them; radius in
// the unit's own measure (km for geographic stations).
StationHeader station(std::int32_t unitCode, double x, double y, double radius,
                      std::int32_t elevationUnitCode = UNIT_METERS) {
    StationHeader s;
    s.unitCode = unitCode;
    s.elevationUnitCode = elevationUnitCode;
    s.x = x;
    s.y = y;
    s.elevation = 312.5;
    s.maxRadius = radius;
    deriveStation(s, programCone());
    return s;
}

// A number in one of the ways the free format allows.
std::string written(double value, std::mt19937_64& random) {
    char text[64];
    switch (random() % 5) {
        case 0:
            std::snprintf(text, sizeof text, "%.3f", value);
            break;
        case 1:
            std::snprintf(text, sizeof text, "%.9E", value);
            break;
        case 2: {
            // Fortran's D exponent.
            std::snprintf(text, sizeof text, "%.8e", value);
            for (char* p = text; *p != '\0'; ++p) {
                if (*p == 'e')
                    *p = 'D';
            }
            break;
        }
        case 3:
            std::snprintf(text, sizeof text, "%+.6f", value);
            break;
        default:
            std::snprintf(text, sizeof text, "%.17g", value);
    }
    return text;
}

// One record, laid out in one of the ways the free format allows.
std::string writtenRecord(double x, double y, double z, std::mt19937_64& random) {
    const std::string a = written(x, random), b = written(y, random), c = written(z, random);
    switch (random() % 6) {
        case 0:
            return a + "," + b + "," + c + "\n";
        case 1:
            return a + "\n" + b + "  " + c + "\r\n";  // over two lines, CR LF ends
        case 2:
            return a + " " + b + "\n\n" + c + " anything after the third value\n";
        case 3:
            return "\t" + a + " ,\t" + b + "\n" + c + "\n";
        default:
            return "  " + a + "   " + b + "  " + c + "\n";
    }
}

// Kilometre-unit records in a square with a dense cluster and a few strays far away.
std::string randomFile(int records, double side, std::mt19937_64& random,
                       std::vector<std::pair<double, double>>* positions = nullptr) {
    std::uniform_real_distribution<double> across(0.0, side);
    std::normal_distribution<double> cluster(0.0, side / 20.0);
    std::uniform_real_distribution<double> elevation(-200.0, 3000.0);
    std::string text;
    for (int r = 1; r <= records; ++r) {
        double x = across(random), y = across(random);
        const unsigned kind = random() % 100;
        if (kind < 30) {
            x = side / 3 + cluster(random);
            y = side / 2 + cluster(random);
        } else if (kind == 99) {
            x = 1.0e5 * (across(random) - side / 2);  // far from everything
        }
        if (positions != nullptr)
            positions->push_back({x, y});
        text += writtenRecord(x, y, elevation(random), random);
    }
    return text;
}

TEST(ElevationCache, GathersAsReadingOnRandomFilesAndStations) {
    std::mt19937_64 random(20240611);
    const int grids[] = {0, 144, 384};
    for (int file = 0; file < 3; ++file) {
        const double side = file == 0 ? 10.0 : 60.0;  // km: dense (capacity) or sparse
        std::vector<std::pair<double, double>> positions;
        const std::string text = randomFile(file == 2 ? 2500 : 12000, side, random, &positions);
        Caches caches(text);
        std::uniform_real_distribution<double> place(-0.2 * side, 1.2 * side);
        std::uniform_real_distribution<double> radius(0.5, 50.0);
        for (int s = 0; s < 24; ++s) {
            StationHeader st = station(UNIT_KILOMETERS, place(random), place(random),
                                       s % 3 == 0 ? 0.5 : radius(random));
            if (s % 4 == 1) {
                // Some record lies exactly at the radius, as the distance test computes it.
                const auto [px, py] = positions[random() % positions.size()];
                const double dx = st.stationXkm - px, dy = st.stationYkm - py;
                st.radiusKm = std::sqrt(dx * dx + dy * dy);
            }
            EXPECT_TRUE(gathersAsReading(caches, text, st, grids[s % 3]))
                << "file " << file << " station " << s;
        }
    }
}

TEST(ElevationCache, PointsExactlyAtTheRadiusAreKeptAndOnesJustBeyondAreNot) {
    // Station at (3, 4) km, radius 5 km: these distances are exact in binary.
    // Each point is followed by the nearest one beyond the radius along the axis
    // of its larger offset.
    const double atRadius[][2] = {{0, 0}, {6, 8}, {8, 4}, {3, 9}, {3, -1}, {-2, 4}, {7, 1}};
    auto beyond = [](double x, double y) {
        return std::sqrt((3.0 - x) * (3.0 - x) + (4.0 - y) * (4.0 - y)) > 5.0;
    };
    std::string text;
    for (const auto& p : atRadius) {
        ASSERT_FALSE(beyond(p[0], p[1]));
        double x = p[0], y = p[1];
        const bool alongX = std::abs(x - 3.0) >= std::abs(y - 4.0);
        // Steps of one unit in the last place of the radius.
        const double step = std::nextafter(5.0, 6.0) - 5.0;
        for (int k = 1; !beyond(x, y); ++k) {
            if (alongX) {
                x = p[0] + (p[0] < 3.0 ? -k : k) * step;
            } else {
                y = p[1] + (p[1] < 4.0 ? -k : k) * step;
            }
        }
        char line[160];
        std::snprintf(line, sizeof line, "%.17g %.17g 100\n%.17g %.17g 200\n", p[0], p[1], x, y);
        text += line;
    }
    Caches caches(text);
    const StationHeader st = station(UNIT_KILOMETERS, 3.0, 4.0, 5.0);
    ASSERT_TRUE(gathersAsReading(caches, text, st, 0));
    EXPECT_EQ(fromCache(caches.parsed, st, 0).points.pointCount, 1 + 7);
}

// A file of `inside` records at the station (0, 0) km interleaved with records far
// outside, with `bad` written in place of record `badRecord`.
std::string fileWithRecordAt(int records, int badRecord, const std::string& bad) {
    std::string text;
    for (int r = 1; r <= records; ++r) {
        if (r == badRecord) {
            text += bad;
        } else if (r % 3 == 0) {
            text += "40 40 " + std::to_string(r) + "\n";  // outside every radius used
        } else {
            text += std::to_string(0.0001 * (r % 997)) + " " + std::to_string(0.0001 * (r % 991)) +
                    " " + std::to_string(r) + "\n";
        }
    }
    return text;
}

TEST(ElevationCache, ReadFailuresStopAStationOnlyWhenItReadsThatFar) {
    // With 384 grid points 2515 file points fit; two of every three records lie
    // within 1 km of the station, so the capacity is reached at record 3773.
    const struct {
        const char* what;
        int records;
        int badRecord;
        const char* bad;
    } cases[] = {
        {"a letter before the capacity", 6000, 1200, "1 X 3\n"},
        {"a letter after the capacity", 6000, 5000, "1 X 3\n"},
        {"a letter at a hundredth record", 6000, 3700, "ABC\n"},
        {"a comma without a value", 6000, 2000, ",1 2 3\n"},
        {"two commas", 6000, 2001, "1,,2 3\n"},
        {"an overflowing number", 6000, 1500, "1 1E999 0\n"},
        {"NaN", 6000, 1500, "nan 0 0\n"},
        {"an incomplete last record", 3000, 3000, "0.5 0.5"},
        {"an incomplete last record after the capacity", 5000, 5000, "0.5\n"},
        {"a bad last line, few records", 250, 250, "1 2 x\n"},
        {"no failure", 4000, 0, ""},
    };
    for (const auto& c : cases) {
        const std::string text = fileWithRecordAt(c.records, c.badRecord, c.bad);
        Caches caches(text);
        for (const int grid : {0, 384}) {
            for (const double radius : {0.5, 5.0}) {
                EXPECT_TRUE(gathersAsReading(caches, text,
                                             station(UNIT_KILOMETERS, 0.0, 0.0, radius), grid))
                    << c.what << ", grid " << grid << ", radius " << radius;
            }
        }
        // A station far from every record reads the whole file.
        EXPECT_TRUE(gathersAsReading(caches, text, station(UNIT_KILOMETERS, 500.0, 0.0, 1.0), 0))
            << c.what;
    }
}

TEST(ElevationCache, InputErrorsStopAtTheSameRecordAsReading) {
    // The file fails after `lines` lines, as a disk error would.
    std::mt19937_64 random(7);
    const std::string text = randomFile(4000, 5.0, random);
    const StationHeader st = station(UNIT_KILOMETERS, 1.7, 2.5, 3.0);
    for (const int lines : {0, 1, 150, 3000, 100000}) {
        const Outcome expected = byReading(text, st, 144, false, lines);
        // Loading through the file system reads the same failing file.
        test::MemoryFileSystem files;
        files.addFile("ELEV.DAT", text, lines);
        ElevationCache loaded = ElevationCache::load(files, ELEVATION_FILE, false);
        loaded.prepareUnit(UNIT_KILOMETERS, programCone());
        EXPECT_TRUE(same(expected, fromCache(loaded, st, 144))) << lines << " lines";

        // The bytes read before the failure, with the failure after them.
        std::size_t end = 0;
        for (int l = 0; l < lines && end != std::string::npos; ++l) {
            end = text.find('\n', end);
            if (end != std::string::npos)
                ++end;
        }
        const bool whole = end == std::string::npos;
        ElevationCache parsed = ElevationCache::fromText(
            std::string_view(text).substr(0, whole ? text.size() : end), !whole);
        parsed.prepareUnit(UNIT_KILOMETERS, programCone());
        EXPECT_TRUE(same(expected, fromCache(parsed, st, 144))) << lines << " lines, in memory";
    }
}

TEST(ElevationCache, GeographicPointsOutOfRangeStopAStationOnlyWhenItReadsThatFar) {
    // Dense records around 49 N 92 W: a 50 km station there reaches the capacity
    // after about 3000 records; one at 45 N never does.
    std::mt19937_64 random(49);
    std::uniform_real_distribution<double> latitude(48.7, 49.3);
    std::uniform_real_distribution<double> longitude(91.6, 92.4);
    auto file = [&](int outOfRangeRecord, const char* bad) {
        std::string text;
        for (int r = 1; r <= 6000; ++r) {
            text += r == outOfRangeRecord
                        ? std::string(bad)
                        : writtenRecord(latitude(random), longitude(random), 250.0, random);
        }
        return text;
    };
    const struct {
        const char* what;
        int record;
        const char* bad;
    } cases[] = {
        {"longitude 181 before the capacity", 1000, "49 181 0\n"},
        {"latitude -90.5 after the capacity", 5000, "-90.5 92 0\n"},
        {"longitude -180.01 at a hundredth record", 2900, "49 -180.01 0\n"},
        {"the limits themselves are in range", 1000, "90 180 0\n"},
        {"latitude 91, and an unreadable record later", 4000, "91 0 0\n"},
        {"none", 0, ""},
    };
    for (const auto& c : cases) {
        std::string text = file(c.record, c.bad);
        if (std::string(c.what).find("unreadable") != std::string::npos)
            text += "49 92 nonsense\n";
        Caches caches(text);
        for (const double lat : {49.0, 45.0}) {
            for (const int grid : {0, 384}) {
                EXPECT_TRUE(
                    gathersAsReading(caches, text, station(UNIT_GEOGRAPHIC, lat, 92.0, 50.0), grid))
                    << c.what << ", latitude " << lat << ", grid " << grid;
            }
        }
        // Out of range means nothing to a station in metres.
        EXPECT_TRUE(gathersAsReading(caches, text, station(UNIT_METERS, 49.0, 92.0, 200.0), 0))
            << c.what;
    }
}

// Stations whose radius crosses the 180 degree meridian see the records across
// it with their longitudes unrolled, next to them; the cache finds those
// records around the station's image a full turn away, where they lie as
// placed. Near the north pole every longitude is within the radius.
TEST(ElevationCache, GeographicStationsAcrossThe180MeridianAndAtThePoleAsReading) {
    std::mt19937_64 random(180);
    std::uniform_real_distribution<double> side(0.0, 0.5);
    std::uniform_real_distribution<double> tropical(-17.1, -16.5);
    std::uniform_real_distribution<double> polar(89.6, 90.0);
    std::uniform_real_distribution<double> anyLongitude(-180.0, 180.0);
    std::string text;
    for (int r = 0; r < 6000; ++r) {
        // West of the meridian 179.5 to 180 W, east of it 179.5 to 180 E (negative).
        const double longitude = r % 2 == 0 ? 180.0 - side(random) : -180.0 + side(random);
        text += writtenRecord(tropical(random), longitude, 120.0, random);
        if (r % 3 == 0)
            text += writtenRecord(polar(random), anyLongitude(random), 80.0, random);
    }
    Caches caches(text);
    const struct {
        double latitude, longitude, radius;
    } stations[] = {
        {-16.8, 180.0, 30.0}, {-16.8, -180.0, 30.0}, {-16.8, 179.9, 50.0},  {-16.8, -179.95, 20.0},
        {-16.8, 179.2, 40.0}, {89.9, 0.0, 30.0},     {89.95, -120.0, 50.0}, {89.7, 179.99, 45.0},
    };
    for (const auto& c : stations) {
        const StationHeader st = station(UNIT_GEOGRAPHIC, c.latitude, c.longitude, c.radius);
        for (const int grid : {0, 144}) {
            EXPECT_TRUE(gathersAsReading(caches, text, st, grid))
                << c.latitude << " " << c.longitude << ", grid " << grid;
        }
    }
    // On the meridian the station takes the records of both sides, as they lie.
    const Outcome taveuni = byReading(text, station(UNIT_GEOGRAPHIC, -16.8, -180.0, 30.0), 0);
    int west = 0;
    int east = 0;
    for (int k = 2; k <= taveuni.points.pointCount; ++k) {
        ASSERT_LE(std::hypot(taveuni.points.x[k], taveuni.points.y[k]), 30.0);
        west += taveuni.points.x[k] < -10.0;
        east += taveuni.points.x[k] > 10.0;
    }
    EXPECT_GT(west, 100);
    EXPECT_GT(east, 100);
}

TEST(ElevationCache, GathersAsReadingForEveryUnitCode) {
    // One file serves stations of every unit; each unit code has its own index.
    std::mt19937_64 random(6);
    std::uniform_real_distribution<double> value(10.0, 80.0);
    std::string text;
    for (int r = 0; r < 5000; ++r)
        text += writtenRecord(value(random), value(random), value(random), random);
    Caches caches(text);
    const double radius[] = {0.0, 30000.0, 90000.0, 50.0, 15.0, 25.0, 30000.0};  // in each unit
    for (std::int32_t unit = 1; unit <= 6; ++unit) {
        for (const std::int32_t elevationUnit : {UNIT_METERS, UNIT_FEET}) {
            const StationHeader st = station(unit, 45.0, 45.0, radius[unit], elevationUnit);
            EXPECT_TRUE(gathersAsReading(caches, text, st, 144))
                << "unit " << unit << ", elevation unit " << elevationUnit;
        }
    }
}

TEST(ElevationCache, WithoutAFileOrWithAMissingOneAsReading) {
    test::MemoryFileSystem files;
    files.addFile("ELEV.DAT", "0 0 100\n");
    const StationHeader st = station(UNIT_KILOMETERS, 0.0, 0.0, 5.0);

    // noElevationFile: nothing is opened; the station point alone.
    ElevationCache notUsed = ElevationCache::load(files, ELEVATION_FILE, true);
    EXPECT_EQ(notUsed.status(), ElevationLoadStatus::NotUsed);
    EXPECT_TRUE(files.opened.empty());
    for (const int grid : {0, 384})
        EXPECT_TRUE(same(byReading("0 0 100\n", st, grid, true), fromCache(notUsed, st, grid)));

    // A missing file: the open stop at every station, after its station point.
    ElevationCache missing = ElevationCache::load(files, "OTHER.DAT" + std::string(31, ' '), false);
    EXPECT_EQ(missing.status(), ElevationLoadStatus::OpenFailed);
    test::MemoryFileSystem none;
    RecordingConsole console;
    Outcome expected;
    expected.points = placedGrid(144);
    expected.status =
        gatherElevations(st, frameOf(st), ELEVATION_FILE, false, expected.points, none, console);
    ASSERT_EQ(expected.status, GatherStatus::ElevationOpenError);
    missing.prepareUnit(UNIT_KILOMETERS, programCone());
    EXPECT_TRUE(same(expected, fromCache(missing, st, 144)));
}

TEST(ElevationCache, StationsFarFromTheDataOrWithHugePositionsAsReading) {
    // Records up to 1e308 miles (infinite in km) and stations beyond the grid.
    const std::string text =
        "0 0 1\n1e308 0 2\n-1e308 5 3\n0.1 0.1 4\n3 1e300 5\n1e308 1e308 6\n0.2 0 7\n";
    Caches caches(text);
    const double places[][2] = {{0, 0},     {1e308, 0},  {-1e308, 5},
                                {3, 1e300}, {1e6, -1e6}, {1e308, 1e308}};
    for (const auto& p : places) {
        const StationHeader st = station(UNIT_MILES, p[0], p[1], 30.0);
        // A station without a finite position in km stops the run before gathering.
        if (!StationFrame::forStation(st, programCone()))
            continue;
        EXPECT_TRUE(gathersAsReading(caches, text, st, 0)) << p[0] << " " << p[1];
    }
    // Positions near the largest double in km: a record whose distance from
    // the station overflows (or is no number) is outside the radius in both
    // sources, one at the station's own huge position inside it.
    const std::string nearMax = "1.5e308 0 2\n-1.5e308 0 3\n1.5e308 1.5e308 4\n0 0 5\n";
    Caches huge(nearMax);
    const double stations[][2] = {{1.5e308, 0}, {-1.5e308, 0}, {1.5e308, 1.5e308}, {0, 0}};
    for (const auto& p : stations) {
        const StationHeader st = station(UNIT_KILOMETERS, p[0], p[1], 30.0);
        ASSERT_TRUE(StationFrame::forStation(st, programCone()));
        EXPECT_TRUE(gathersAsReading(huge, nearMax, st, 0)) << p[0] << " " << p[1];
    }
}

TEST(ElevationCache, ManyThreadsGatherAsOneDoes) {
    std::mt19937_64 random(15);
    const std::string text = randomFile(20000, 20.0, random);
    ElevationCache cache = ElevationCache::fromText(text);
    cache.prepareUnit(UNIT_KILOMETERS, programCone());
    std::vector<StationHeader> stations;
    std::uniform_real_distribution<double> place(0.0, 20.0);
    for (int s = 0; s < 32; ++s)
        stations.push_back(station(UNIT_KILOMETERS, place(random), place(random), 1.0 + s));
    std::vector<Outcome> alone;
    for (const StationHeader& st : stations)
        alone.push_back(fromCache(cache, st, 144));

    std::vector<Outcome> together(stations.size());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (std::size_t s = static_cast<std::size_t>(t); s < stations.size(); s += 4)
                together[s] = fromCache(cache, stations[s], 144);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t s = 0; s < stations.size(); ++s)
        EXPECT_TRUE(same(alone[s], together[s])) << s;
}

// Texts made of the pieces the free-format rules treat specially.
std::string tokenSoup(std::mt19937_64& random, int lines) {
    static const char* const PIECES[] = {
        "1",
        "-2",
        "+3",
        "4.",
        ".5",
        "-.5",
        "+.5",
        ".",
        "-",
        "+",
        "6.25",
        "1e3",
        "1E+3",
        "1e-3",
        "1D3",
        "1d-2",
        "2.5D+01",
        "1e",
        "1e+",
        "E5",
        "1.5.3",
        "--1",
        "1-",
        "0x10",
        "nan",
        "inf",
        "-Infinity",
        "1E400",
        "-1e400",
        "1e-400",
        "4.9e-324",
        "2.2250738585072011e-308",
        "123456789012345678901234567890",
        "0.1000000000000000055511151231257827",
        "00012",
        "1,2",
        ",",
        ",,",
        " , ",
        "\t",
        "  ",
        "abc",
        "3*1.0",
        "/",
        "1/2",
        "\r",
        "7\r",
        "8 9 10",
        "99999999999999999999e300",
        "1.7976931348623157e308",
        "1.7976931348623159e308",
    };
    std::string text;
    for (int l = 0; l < lines; ++l) {
        const int pieces = static_cast<int>(random() % 6);
        for (int p = 0; p < pieces; ++p) {
            // Mostly plain numbers, so that records form.
            if (random() % 3 == 0) {
                text += PIECES[random() % (sizeof PIECES / sizeof PIECES[0])];
            } else {
                text += std::to_string(static_cast<int>(random() % 2000) - 1000);
            }
            text += random() % 4 == 0 ? "," : " ";
        }
        if (random() % 5 != 0 || l + 1 < lines)
            text += random() % 7 == 0 ? "\r\n" : "\n";
    }
    return text;
}

TEST(ElevationCache, InMemoryParsingReadsAsTheFreeFormatReader) {
    std::mt19937_64 random(1966);
    for (int trial = 0; trial < 3000; ++trial) {
        const std::string text = tokenSoup(random, 1 + static_cast<int>(random() % 12));
        const ElevationCache parsed = ElevationCache::fromText(text);
        StringLineSource lines(text);
        const ElevationCache expected = ElevationCache::fromLines(lines);
        ASSERT_EQ(parsed.recordCount(), expected.recordCount()) << text;
        ASSERT_EQ(parsed.endsWithReadFailure(), expected.endsWithReadFailure()) << text;
        for (std::int32_t r = 1; r <= parsed.recordCount(); ++r) {
            const ElevationRecord& a = parsed.record(r);
            const ElevationRecord& e = expected.record(r);
            ASSERT_TRUE(sameBits(a.x, e.x) && sameBits(a.y, e.y) && sameBits(a.z, e.z))
                << "record " << r << " of\n"
                << text;
        }
    }
}

// The same records bit for bit and the same end.
::testing::AssertionResult sameRecords(const ElevationCache& expected,
                                       const ElevationCache& actual) {
    if (expected.recordCount() != actual.recordCount() ||
        expected.endsWithReadFailure() != actual.endsWithReadFailure()) {
        return ::testing::AssertionFailure()
               << actual.recordCount() << " records, failure " << actual.endsWithReadFailure()
               << "; expected " << expected.recordCount() << ", " << expected.endsWithReadFailure();
    }
    for (std::int32_t r = 1; r <= actual.recordCount(); ++r) {
        const ElevationRecord& a = actual.record(r);
        const ElevationRecord& e = expected.record(r);
        if (!sameBits(a.x, e.x) || !sameBits(a.y, e.y) || !sameBits(a.z, e.z))
            return ::testing::AssertionFailure() << "record " << r;
    }
    return ::testing::AssertionSuccess();
}

TEST(ElevationCache, PiecesReadAtTheSameTimeGiveTheRecordsOfOneReading) {
    // Pieces of a few bytes, so that their boundaries fall everywhere: between
    // records, inside records that run over several lines, before and after a
    // record that cannot be read, inside an unfinished last record, and in
    // the line where an input error ends the text.
    std::mt19937_64 random(77);
    for (int trial = 0; trial < 600; ++trial) {
        std::string text;
        switch (trial % 3) {
            case 0:  // records of every layout
                text = randomFile(40, 5.0, random);
                break;
            case 1:  // one record per line, a bad value somewhere in the middle
                for (int r = 0; r < 40; ++r)
                    text += std::to_string(r) + " " + std::to_string(2 * r) + " 3.5\n";
                text.insert(text.size() * (random() % 100) / 100, "x ");
                break;
            default:
                text = tokenSoup(random, 1 + static_cast<int>(random() % 30));
                break;
        }
        if (trial % 5 == 0)
            text += "1 2";  // unfinished
        for (const bool inputError : {false, true}) {
            const ElevationCache one = ElevationCache::fromText(text, inputError);
            const int threads = 2 + trial % 7;
            const std::size_t pieceBytes = 1 + static_cast<std::size_t>(random() % 40);
            ASSERT_TRUE(
                sameRecords(one, ElevationCache::fromText(text, inputError, threads, pieceBytes)))
                << threads << " threads, pieces of " << pieceBytes << " bytes, input error "
                << inputError << ":\n"
                << text;
        }
    }
}

TEST(ElevationCache, LoadsAFileOfTheMachinesFileSystemInOnePieceAsReadLineByLine) {
    char directory[] = "/tmp/kec-XXXXXX";
    ASSERT_NE(::mkdtemp(directory), nullptr);
    const std::string path = std::string(directory) + "/elev.dat";
    std::mt19937_64 random(3);
    const std::string text = randomFile(3000, 8.0, random) + "1 2";  // an incomplete last record
    std::ofstream(path, std::ios::binary) << text;

    PosixFileSystem files;
    // Typed in capitals, as the settings hold names; the file is found regardless of case.
    std::string name = std::string(directory) + "/ELEV.DAT";
    name.resize(40, ' ');
    const ElevationCache loaded = ElevationCache::load(files, name, false);
    StringLineSource lines(text);
    const ElevationCache expected = ElevationCache::fromLines(lines);
    EXPECT_EQ(loaded.status(), ElevationLoadStatus::Loaded);
    ASSERT_EQ(loaded.recordCount(), 3000);
    EXPECT_FALSE(loaded.endsWithReadFailure());
    for (std::int32_t r = 1; r <= loaded.recordCount(); ++r) {
        ASSERT_TRUE(sameBits(loaded.record(r).z, expected.record(r).z)) << r;
        ASSERT_TRUE(sameBits(loaded.record(r).x, expected.record(r).x)) << r;
    }
    std::string missing = std::string(directory) + "/NONE.DAT";
    missing.resize(40, ' ');
    EXPECT_EQ(ElevationCache::load(files, missing, false).status(),
              ElevationLoadStatus::OpenFailed);
    std::remove(path.c_str());
    ::rmdir(directory);
}

}  // namespace
}  // namespace korvel
