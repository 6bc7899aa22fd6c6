#include "prep/PrepConsole.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <ogr_spatialref.h>

#include "common/StringLineSource.hpp"
#include "common/Units.hpp"
#include "defaults/DefaultsFile.hpp"
#include "prep/DemSettings.hpp"
#include "prep/GridPositions.hpp"
#include "prep/RunFiles.hpp"
#include "projection/GridPlacement.hpp"
#include "run/ElevationGathering.hpp"
#include "run/StationReader.hpp"
#include "prep/Prep.hpp"
#include "tests/prep/RasterFixture.hpp"
#include "tests/prep/RecordingReporter.hpp"
#include "tests/support/MemoryFileSystem.hpp"

namespace korvel::prep {
namespace {

using test::RasterLayout;
using test::writeRaster;
namespace fs = std::filesystem;

constexpr double PI = std::numbers::pi;

// A fresh directory per test, removed afterwards.
class PrepRun : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "korvel-prep-test.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void writeText(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string readText(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs korvel-prep; its output and error text are kept.
    int prepare(PrepOptions o) {
        o.stationsPath = path(o.stationsPath);
        o.demPath = path(o.demPath);
        o.outDir = path(o.outDir);
        std::ostringstream out;
        std::ostringstream err;
        const int status = prepareRun(o, out, err, false);
        out_ = out.str();
        err_ = err.str();
        return status;
    }

    fs::path dir_;
    std::string out_;
    std::string err_;
};

// One station of a written station file, as korvel reads it, with its grid
// elevations in file order.
struct ReadBack {
    StationHeader header;
    std::string record;  // records 1-3
    std::vector<double> grid;
};

std::vector<ReadBack> readStationFile(const std::string& text) {
    std::vector<ReadBack> stations;
    StringLineSource source(text);
    for (;;) {
        ReadBack s;
        if (readStation(source, s.header) != StationReadStatus::Station)
            break;
        PointSet points;
        EXPECT_TRUE(readStationGrid(source, s.header, points));
        for (int k = 1; k <= points.gridPointCount; ++k)
            s.grid.push_back(points.z[k]);
        stations.push_back(s);
    }
    // The records 1-3 of each station, as written.
    std::istringstream lines(text);
    std::string line;
    for (ReadBack& s : stations) {
        for (int k = 0; k < 3 && std::getline(lines, line); ++k)
            s.record += line + "\n";
        const int gridLines = s.header.gridType == 1 ? 12 : s.header.gridType == 2 ? 32 : 0;
        for (int k = 0; k < gridLines; ++k)
            std::getline(lines, line);
    }
    return stations;
}

std::vector<ElevationRecord> readElevationFile(const std::string& text) {
    std::vector<ElevationRecord> records;
    StringLineSource source(text);
    ElevationRecord r;
    while (readElevationRecord(source, r) == ReadStatus::Ok)
        records.push_back(r);
    return records;
}

// UTM zone 34 S: a 20 km square of 100 m cells whose elevation is a plane.
RasterLayout utmSquare() {
    RasterLayout layout;
    layout.crs = "EPSG:32734";
    layout.originX = 300000.0;
    layout.originY = 6250000.0;
    layout.cellX = layout.cellY = 100.0;
    layout.columns = layout.rows = 200;
    return layout;
}
double utmPlane(double x, double y) {
    return 500.0 + 0.02 * (x - 300000.0) - 0.01 * (y - 6240000.0);
}

// The offsets of a type 1 grid's points from the station, km east and north,
// in file order: rows from north to south, columns from west to east.
std::vector<std::pair<double, double>> outerLattice() {
    std::vector<std::pair<double, double>> p;
    for (int j = 1; j <= 12; ++j)
        for (int i = 1; i <= 12; ++i)
            p.push_back({-2.75 + 0.5 * (i - 1), 2.75 - 0.5 * (j - 1)});
    return p;
}

// A bilinear interpolation is exact on a plane: the grid elevations sampled
// are the plane's values at the lattice around the station, in metres and in
// feet of the DEM's own CRS.
TEST_F(PrepRun, GridsOfMetricAndFeetStationsSampleThePlaneAtTheLattice) {
    ASSERT_TRUE(writeRaster(path("dem.tif"), utmSquare(), utmPlane));
    for (const int unit : {UNIT_METERS, UNIT_FEET}) {
        const double perUnit = unit == UNIT_METERS ? 1.0 : 0.3048;  // metres
        std::ostringstream csv;
        csv.precision(12);
        csv << "id,x,y,elevation\n";
        csv << "A," << 308000.0 / perUnit << "," << 6241000.0 / perUnit << ",\n";
        csv << "B," << 312345.6 / perUnit << "," << 6238765.4 / perUnit << ",321.5\n";
        writeText("stations.csv", csv.str());
        PrepOptions o;
        o.stationsPath = "stations.csv";
        o.demPath = "dem.tif";
        o.outDir = unit == UNIT_METERS ? "metres" : "feet";
        o.gridType = 1;
        o.unitCode = unit;
        ASSERT_EQ(prepare(o), EXIT_PREPARED) << err_;
        const auto stations = readStationFile(readText(o.outDir + "/" + STATION_FILE_NAME));
        ASSERT_EQ(stations.size(), 2u);
        // The station elevation left empty is the plane's value (3 decimals).
        EXPECT_NEAR(stations[0].header.elevation, utmPlane(308000.0, 6241000.0), 0.0005);
        EXPECT_EQ(stations[1].header.elevation, 321.5);
        for (const ReadBack& s : stations) {
            EXPECT_EQ(s.header.unitCode, unit);
            const auto lattice = outerLattice();
            ASSERT_EQ(s.grid.size(), lattice.size());
            for (std::size_t k = 0; k < lattice.size(); ++k) {
                const double x = s.header.x * perUnit + lattice[k].first * 1000.0;
                const double y = s.header.y * perUnit + lattice[k].second * 1000.0;
                // One decimal in the station file.
                EXPECT_NEAR(s.grid[k], utmPlane(x, y), 0.051) << s.header.stationId << " " << k;
            }
        }
    }
}

// WGS 84 at 30 arc-seconds, east longitudes: the elevation records hold
// latitude and longitude positive west, every cell within reach and no other,
// and the grid samples the DEM where korvel places the grid.
TEST_F(PrepRun, GeographicRasterGivesPositiveWestRecords) {
    RasterLayout layout;
    layout.crs = "EPSG:4326";
    layout.originX = 150.0;  // east
    layout.originY = -33.0;
    layout.cellX = layout.cellY = 1.0 / 120.0;
    layout.columns = 60;
    layout.rows = 60;
    auto plane = [](double lon, double lat) {
        return 100.0 + 300.0 * (lon - 150.0) + 200.0 * (lat + 33.0);
    };
    ASSERT_TRUE(writeRaster(path("dem.tif"), layout, plane));
    writeText("stations.csv", "id,lat,lon,elevation,radius\nSYD,-33.25,150.25,,6\n");
    PrepOptions o;
    o.stationsPath = "stations.csv";
    o.demPath = "dem.tif";
    o.outDir = "run";
    ASSERT_EQ(prepare(o), EXIT_PREPARED) << err_;
    const auto stations = readStationFile(readText(std::string("run/") + STATION_FILE_NAME));
    ASSERT_EQ(stations.size(), 1u);
    const ReadBack& s = stations[0];
    EXPECT_EQ(s.header.unitCode, UNIT_GEOGRAPHIC);
    EXPECT_DOUBLE_EQ(s.header.x, -33.25);
    EXPECT_DOUBLE_EQ(s.header.y, -150.25);  // positive west
    EXPECT_EQ(s.header.maxRadius, 6.0);     // km
    EXPECT_NEAR(s.header.elevation, plane(150.25, -33.25), 0.0005);

    const LambertConformalConic cone;
    const auto positions = gridSamplePositions(s.record, cone);
    ASSERT_TRUE(positions);
    ASSERT_EQ(positions->size(), s.grid.size());
    for (std::size_t k = 0; k < s.grid.size(); ++k)
        EXPECT_NEAR(s.grid[k], plane(-(*positions)[k].y, (*positions)[k].x), 0.051) << k;

    // Every record is a cell centre, positive west, with the DEM's value, and
    // every cell centre within 6 km of the station (by the geodesic on a
    // sphere) is there.
    const auto records = readElevationFile(readText(std::string("run/") + ELEVATION_FILE_NAME));
    std::set<std::pair<long, long>> cells;
    for (const ElevationRecord& r : records) {
        ASSERT_LT(r.y, -150.0);
        const double column = (-r.y - layout.originX) / layout.cellX - 0.5;
        const double row = (layout.originY - r.x) / layout.cellY - 0.5;
        EXPECT_NEAR(column, std::round(column), 1e-6);
        EXPECT_NEAR(row, std::round(row), 1e-6);
        EXPECT_NEAR(r.z, plane(-r.y, r.x), 0.0006);
        cells.insert({std::lround(row), std::lround(column)});
    }
    EXPECT_EQ(cells.size(), records.size()) << "a cell written twice";
    int within = 0;
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
            const double lat = layout.originY - (row + 0.5) * layout.cellY;
            const double lon = layout.originX + (column + 0.5) * layout.cellX;
            const double dn = (lat + 33.25) * PI / 180.0 * 6371.0;
            const double de = (lon - 150.25) * PI / 180.0 * 6371.0 * std::cos(33.25 * PI / 180.0);
            if (std::hypot(de, dn) <= 6.0) {
                ++within;
                EXPECT_TRUE(cells.count({row, column})) << "cell " << row << " " << column;
            }
        }
    }
    EXPECT_GT(within, 100);
    EXPECT_LT(records.size(), 1.5 * within) << "the margin takes too much";
}

// Stations in metres of a UTM zone against a geographic DEM: the records come
// in the stations' metres, with the DEM's values.
TEST_F(PrepRun, ProjectedStationsAgainstAGeographicDem) {
    RasterLayout layout;
    layout.crs = "EPSG:4326";
    layout.originX = 18.0;
    layout.originY = -33.5;
    layout.cellX = layout.cellY = 1.0 / 120.0;
    layout.columns = layout.rows = 60;
    ASSERT_TRUE(writeRaster(path("dem.tif"), layout, [](double lon, double lat) {
        return 1000.0 + 100.0 * lon + 10.0 * lat;
    }));
    writeText("stations.csv", "id,x,y,elevation\nP,250000,6270000,10\n");
    PrepOptions o;
    o.stationsPath = "stations.csv";
    o.demPath = "dem.tif";
    o.outDir = "run";
    o.stationsCrs = "EPSG:32734";
    o.gridType = 0;
    o.radiusKm = 5.0;
    ASSERT_EQ(prepare(o), EXIT_PREPARED) << err_;
    const auto records = readElevationFile(readText(std::string("run/") + ELEVATION_FILE_NAME));
    ASSERT_GT(records.size(), 50u);
    OGRSpatialReference utm;
    utm.SetFromUserInput("EPSG:32734");
    utm.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRSpatialReference wgs;
    wgs.SetWellKnownGeogCS("WGS84");
    wgs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRCoordinateTransformation* t = OGRCreateCoordinateTransformation(&utm, &wgs);
    for (const ElevationRecord& r : records) {
        EXPECT_LE(std::hypot(r.x - 250000.0, r.y - 6270000.0), 5600.0);
        double lon = r.x, lat = r.y;
        ASSERT_TRUE(t->Transform(1, &lon, &lat));
        EXPECT_NEAR(r.z, 1000.0 + 100.0 * lon + 10.0 * lat, 0.0006);
    }
    OGRCoordinateTransformation::DestroyCT(t);
}

// No-data cells are never written; elevations in feet are written as read,
// with the feet unit code; the ESRI ASCII grid is read like the GeoTIFF.
TEST_F(PrepRun, NoDataCellsAreSkippedAndFeetKept) {
    RasterLayout layout = utmSquare();
    layout.driver = "AAIGrid";
    layout.noData = -9999.0;
    // A lake of no data 2 km across, 4.5 km east of the station.
    auto z = [](double x, double y) {
        return std::hypot(x - 314500.0, y - 6240000.0) < 1000.0 ? std::nan("")
                                                                : 1200.0 + 0.01 * (x - 300000.0);
    };
    ASSERT_TRUE(writeRaster(path("dem.asc"), layout, z));
    writeText("stations.csv", "id,x,y,elevation\nF,310000,6240000,1300\n");
    PrepOptions o;
    o.stationsPath = "stations.csv";
    o.demPath = "dem.asc";
    o.outDir = "run";
    o.elevationUnitCode = 2;
    o.radiusKm = 6.0;
    ASSERT_EQ(prepare(o), EXIT_PREPARED) << err_;
    const auto stations = readStationFile(readText(std::string("run/") + STATION_FILE_NAME));
    ASSERT_EQ(stations.size(), 1u);
    EXPECT_EQ(stations[0].header.elevationUnitCode, 2);
    const auto records = readElevationFile(readText(std::string("run/") + ELEVATION_FILE_NAME));
    ASSERT_GT(records.size(), 1000u);
    for (const ElevationRecord& r : records) {
        EXPECT_GE(std::hypot(r.x - 314500.0, r.y - 6240000.0), 1000.0);
        EXPECT_NEAR(r.z, 1200.0 + 0.01 * (r.x - 300000.0), 0.0006);
    }
}

// With tiles, every station lands in exactly one run directory of nearby
// stations, and each directory's elevation file reaches its own stations.
TEST_F(PrepRun, TilesSplitTheSurveyIntoNearbyStations) {
    ASSERT_TRUE(writeRaster(path("dem.tif"), utmSquare(), utmPlane));
    // Two clusters of three stations, 10 km apart.
    writeText("stations.csv",
              "id,x,y,elevation\nW1,305000,6240000,1\nE1,315000,6240000,1\nW2,305500,6241000,1\n"
              "E2,315500,6239000,1\nW3,304500,6239500,1\nE3,314500,6240500,1\n");
    PrepOptions o;
    o.stationsPath = "stations.csv";
    o.demPath = "dem.tif";
    o.outDir = "tiles";
    o.radiusKm = 2.0;
    o.gridType = 0;
    o.tiles = 2;
    ASSERT_EQ(prepare(o), EXIT_PREPARED) << err_;
    std::vector<std::string> ids[2];
    for (int t = 0; t < 2; ++t) {
        const std::string tile = "tiles/tile-0" + std::to_string(t + 1) + "/";
        for (const ReadBack& s : readStationFile(readText(tile + STATION_FILE_NAME)))
            ids[t].push_back(s.header.stationId.substr(0, 2));
        for (const ElevationRecord& r : readElevationFile(readText(tile + ELEVATION_FILE_NAME)))
            EXPECT_LT(std::abs(r.x - (t == 0 ? 305000.0 : 315000.0)), 4000.0);
        EXPECT_FALSE(readText(tile + DEFAULTS_FILE_NAME).empty());
    }
    EXPECT_EQ(ids[0], (std::vector<std::string>{"W1", "W2", "W3"}));
    EXPECT_EQ(ids[1], (std::vector<std::string>{"E1", "E2", "E3"}));
}

// The defaults file names the run's files and the densities, as korvel loads it.
TEST_F(PrepRun, DefaultsFileNamesTheRun) {
    ASSERT_TRUE(writeRaster(path("dem.tif"), utmSquare(), utmPlane));
    writeText("stations.csv", "id,x,y,elevation\nA,308000,6241000,1\n");
    PrepOptions o;
    o.stationsPath = "stations.csv";
    o.demPath = "dem.tif";
    o.outDir = "run";
    o.rockDensity = 2.5;
    o.waterDensity = 1.0;
    ASSERT_EQ(prepare(o), EXIT_PREPARED) << err_;
    test::MemoryFileSystem files;
    files.addFile(DEFAULTS_FILE_NAME, readText(std::string("run/") + DEFAULTS_FILE_NAME));
    Settings s = builtInSettings();
    StateFlags flags;
    loadDefaults(s, flags, files);
    EXPECT_EQ(s.stationFileName, padName(STATION_FILE_NAME));
    EXPECT_EQ(s.elevationFileName, padName(ELEVATION_FILE_NAME));
    EXPECT_EQ(s.summaryFileName, padName(SUMMARY_FILE_NAME));
    EXPECT_FALSE(flags.noElevationFile);
    EXPECT_EQ(s.rockDensity, 2.5);
    EXPECT_EQ(s.waterDensity, 1.0);
}

// A station whose circle reaches past the DEM's edge is warned of on
// standard error, --quiet or not; a station whose elevation is left to the
// DEM is noted with --verbose, and --quiet leaves standard output empty.
TEST_F(PrepRun, ReportsWhatTheDemDoesNotCoverAndWhatItGives) {
    ASSERT_TRUE(writeRaster(path("dem.tif"), utmSquare(), utmPlane));
    writeText("stations.csv",
              "id,x,y,elevation,radius\nIN,310000,6240000,1,5\nEDGE,305000,6240000,,6\n");
    const std::string warning =
        "korvel-prep: warning: station 'EDGE' (line 3): its radius reaches beyond the DEM";
    const std::string note = "station 'EDGE' (line 3): elevation taken from the DEM: 600.000 m";
    const struct {
        bool quiet, verbose, noted, reported;
    } levels[] = {
        {false, false, false, true}, {true, false, false, false}, {false, true, true, true}};
    for (const auto& level : levels) {
        PrepOptions o;
        o.stationsPath = "stations.csv";
        o.demPath = "dem.tif";
        o.outDir = "run";
        o.quiet = level.quiet;
        o.verbose = level.verbose;
        out_.clear();
        err_.clear();
        ASSERT_EQ(prepare(o), EXIT_PREPARED) << err_;
        EXPECT_EQ(err_.find("station 'IN'"), std::string::npos) << err_;
        EXPECT_NE(err_.find(warning), std::string::npos) << err_;
        EXPECT_EQ(out_.find("warning"), std::string::npos) << out_;
        EXPECT_EQ(out_.find(note) != std::string::npos, level.noted) << out_;
        EXPECT_EQ(out_.find("run with: cd ") != std::string::npos, level.reported) << out_;
        if (level.quiet) {
            EXPECT_EQ(out_, "");
        }
    }
}

// The preparation itself prints nothing: its warnings, notes and long steps
// go to the reporter as they happen, and the outcome holds the directories
// written (their stations and elevation points) or every fault found, here
// every station outside the DEM, each once, and no run directory.
TEST_F(PrepRun, PreparationReportsThroughItsReporterAndItsOutcome) {
    ASSERT_TRUE(writeRaster(path("dem.tif"), utmSquare(), utmPlane));
    writeText("stations.csv",
              "id,x,y,elevation,radius\nIN,310000,6240000,1,5\nEDGE,305000,6240000,,6\n");
    PrepOptions o;
    o.stationsPath = path("stations.csv");
    o.demPath = path("dem.tif");
    o.outDir = path("run");
    o.verbose = true;
    test::RecordingReporter reporter;
    const PrepOutcome outcome = korvel::prep::prepare(o, reporter);
    ASSERT_TRUE(std::holds_alternative<PreparedRun>(outcome));
    const auto& directories = std::get<PreparedRun>(outcome).directories;
    ASSERT_EQ(directories.size(), 1u);
    EXPECT_EQ(directories[0].path, path("run"));
    EXPECT_EQ(directories[0].stations, 2u);
    EXPECT_EQ(directories[0].elevationPoints,
              readElevationFile(readText("run/TERRAIN.XYZ")).size());
    EXPECT_EQ(reporter.warnings,
              std::vector<std::string>{"station 'EDGE' (line 3): its radius reaches beyond the "
                                       "DEM; the terrain there is left out"});
    EXPECT_EQ(reporter.notes, std::vector<std::string>{
                                  "station 'EDGE' (line 3): elevation taken from the DEM: "
                                  "600.000 m"});
    EXPECT_EQ(reporter.steps, (std::vector<std::string>{"reading " + path("dem.tif"),
                                                        "writing " + path("run/TERRAIN.XYZ")}));

    writeText("outside.csv",
              "id,x,y,elevation,radius\nFAR,100000,6240000,1,5\nIN,310000,6240000,1,5\n"
              "NORTH,310000,7000000,1,5\n");
    o.stationsPath = path("outside.csv");
    o.outDir = path("other");
    test::RecordingReporter second;
    const PrepOutcome stopped = korvel::prep::prepare(o, second);
    ASSERT_TRUE(std::holds_alternative<PrepFailure>(stopped));
    const std::string dem = " lies outside the DEM " + path("dem.tif");
    EXPECT_EQ(std::get<PrepFailure>(stopped).faults,
              (std::vector<std::string>{path("outside.csv") + ":2: station 'FAR'" + dem,
                                        path("outside.csv") + ":4: station 'NORTH'" + dem}));
    EXPECT_TRUE(second.warnings.empty());
    EXPECT_FALSE(fs::exists(path("other")));
}

// A run directory computed from its DEM keeps the table's observed gravity
// as written, a cell without a number too, for the anomaly of its run.
TEST_F(PrepRun, DemModelKeepsTheObservedGravity) {
    ASSERT_TRUE(writeRaster(path("dem.tif"), utmSquare(), utmPlane));
    writeText("stations.csv",
              "id,x,y,elevation,radius,gravity\nIN,310000,6240000,1,5,979812.5\n"
              "BAD,311000,6240000,,5,\"9,8\"\n");
    PrepOptions o;
    o.stationsPath = "stations.csv";
    o.demPath = "dem.tif";
    o.outDir = "run";
    o.demModel = true;
    ASSERT_EQ(prepare(o), EXIT_PREPARED) << err_;
    EXPECT_EQ(readText(std::string("run/") + DEM_STATIONS_FILE_NAME),
              "id,x,y,elevation,radius,gravity\nIN,310000,6240000,1,5,979812.5\n"
              "BAD,311000,6240000,,5,\"9,8\"\n");
}

// Regression: a station in the outer half of an edge cell passed the "inside
// the DEM" test, then "held no value" (the interpolation wanted a cell centre
// beyond it on every side). Between the edge and the edge cells' centres the
// interpolation runs along the edge: on a plane, the plane's value at the
// nearest point of the centres' lattice.
TEST_F(PrepRun, StationsInTheOuterHalfOfAnEdgeCellTakeTheEdgeCellsValues) {
    const RasterLayout layout = utmSquare();  // 300000..320000 E, 6230000..6250000 N
    ASSERT_TRUE(writeRaster(path("dem.tif"), layout, utmPlane));
    const struct {
        const char* edge;
        double x, y;    // the station
        double cx, cy;  // where the lattice of centres is nearest
    } cases[] = {
        {"west edge itself", 300000.0, 6241234.0, 300050.0, 6241234.0},
        {"west half cell", 300020.0, 6241234.0, 300050.0, 6241234.0},
        {"east half cell", 319970.0, 6238000.0, 319950.0, 6238000.0},
        {"north half cell", 310000.0, 6249990.0, 310000.0, 6249950.0},
        {"south-west corner", 300000.0, 6230000.0, 300050.0, 6230050.0},
    };
    for (const auto& c : cases) {
        std::ostringstream csv;
        csv.precision(12);
        csv << "id,x,y,elevation\nE," << c.x << "," << c.y << ",\n";
        writeText("stations.csv", csv.str());
        PrepOptions o;
        o.stationsPath = "stations.csv";
        o.demPath = "dem.tif";
        o.outDir = "run";
        o.gridType = 0;
        o.radiusKm = 1.0;
        ASSERT_EQ(prepare(o), EXIT_PREPARED) << c.edge << ": " << err_;
        const auto stations = readStationFile(readText(std::string("run/") + STATION_FILE_NAME));
        ASSERT_EQ(stations.size(), 1u) << c.edge;
        EXPECT_NEAR(stations[0].header.elevation, utmPlane(c.cx, c.cy), 0.0005) << c.edge;
    }
}

// Regression: a station at 18 degrees west was "outside" a raster spanning
// 340 to 344 degrees east. The longitude a turn away is tried either way, and
// the records come at the station's own longitude (positive west).
TEST_F(PrepRun, RastersBeyond180DegreesHoldStationsATurnAway) {
    const struct {
        const char* name;
        double west;  // the raster's western edge, degrees east
        const char* table;
        double turn;  // added to the stations' east longitudes to reach the raster
    } cases[] = {
        {"0 to 360", 340.0, "id,lon,lat,elevation\nA,-18.0,64.0,\nB,-17.5,64.2,\n", 360.0},
        {"-360 to 0", -200.0, "id,lon,lat,elevation\nA,162.0,64.0,\nB,162.5,64.2,\n", -360.0},
    };
    for (const auto& c : cases) {
        RasterLayout layout;
        layout.crs = "EPSG:4326";
        layout.originX = c.west;
        layout.originY = 65.0;
        layout.cellX = layout.cellY = 1.0 / 60.0;
        layout.columns = 240;
        layout.rows = 120;
        auto plane = [&](double lon, double lat) {
            return 10.0 * (lon - c.west) + 5.0 * (lat - 63.0);
        };
        ASSERT_TRUE(writeRaster(path("dem.tif"), layout, plane));
        writeText("stations.csv", c.table);
        PrepOptions o;
        o.stationsPath = "stations.csv";
        o.demPath = "dem.tif";
        o.outDir = "run";
        o.gridType = 1;
        o.radiusKm = 5.0;
        ASSERT_EQ(prepare(o), EXIT_PREPARED) << c.name << ": " << err_;
        const auto stations = readStationFile(readText(std::string("run/") + STATION_FILE_NAME));
        ASSERT_EQ(stations.size(), 2u) << c.name;
        for (const ReadBack& s : stations) {
            const double east = -s.header.y;  // as given in the table
            EXPECT_NEAR(s.header.elevation, plane(east + c.turn, s.header.x), 0.0005) << c.name;
            ASSERT_EQ(s.grid.size(), 144u) << c.name;
        }
        const auto records = readElevationFile(readText(std::string("run/") + ELEVATION_FILE_NAME));
        ASSERT_GT(records.size(), 100u) << c.name;
        for (const ElevationRecord& r : records) {
            // At the stations' longitudes, not a turn away.
            ASSERT_LT(std::abs(r.y - stations[0].header.y), 1.0) << c.name << " " << r.y;
            EXPECT_NEAR(r.z, plane(-r.y + c.turn, r.x), 0.0006) << c.name;
        }
    }
}

// Regression: no-data cells within a station's radius were left out without
// a word. The warning names the station and the share of its circle's cells
// without data, counted here cell by cell.
TEST_F(PrepRun, NoDataWithinARadiusIsReportedWithItsShare) {
    RasterLayout layout = utmSquare();
    layout.noData = -9999.0;
    // A lake 1.5 km across, 2 km east of station F; station G, 7 km west of
    // F, does not reach it (its circle reaches past the DEM's west edge).
    auto lake = [](double x, double y) { return std::hypot(x - 312000.0, y - 6240000.0) < 1500.0; };
    ASSERT_TRUE(writeRaster(path("dem.tif"), layout, [&](double x, double y) {
        return lake(x, y) ? std::nan("") : utmPlane(x, y);
    }));
    writeText("stations.csv", "id,x,y,elevation\nF,310000,6240000,1\nG,303000,6240000,1\n");
    PrepOptions o;
    o.stationsPath = "stations.csv";
    o.demPath = "dem.tif";
    o.outDir = "run";
    o.gridType = 0;
    o.radiusKm = 6.0;
    ASSERT_EQ(prepare(o), EXIT_PREPARED) << err_;
    int inCircle = 0, inLake = 0;
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
            const double x = layout.originX + (column + 0.5) * layout.cellX;
            const double y = layout.originY - (row + 0.5) * layout.cellY;
            if (std::hypot(x - 310000.0, y - 6240000.0) <= 6000.0) {
                ++inCircle;
                inLake += lake(x, y) ? 1 : 0;
            }
        }
    }
    char share[32];
    std::snprintf(share, sizeof share, "%.1f %%", 100.0 * inLake / inCircle);
    // G's circle reaches past the DEM's west edge: warned of first.
    EXPECT_EQ(err_, std::string("korvel-prep: warning: station 'G' (line 3): its radius reaches "
                                "beyond the DEM; the terrain there is left out\n") +
                        "korvel-prep: warning: station 'F' (line 2): " + share +
                        " of its circle (radius 6 km) is no-data in the DEM; the terrain there "
                        "is left out\n");
}

// The previous run directory is replaced whole by the new one; one that holds
// files korvel-prep did not write is refused and left as it was.
TEST_F(PrepRun, AnExistingRunDirectoryIsReplacedWholeOrLeftAlone) {
    ASSERT_TRUE(writeRaster(path("dem.tif"), utmSquare(), utmPlane));
    writeText("stations.csv", "id,x,y,elevation\nA,308000,6241000,1\n");
    PrepOptions o;
    o.stationsPath = "stations.csv";
    o.demPath = "dem.tif";
    o.outDir = "run";
    o.gridType = 0;
    o.tiles = 1;
    ASSERT_EQ(prepare(o), EXIT_PREPARED) << err_;
    writeText(std::string("run/") + SUMMARY_FILE_NAME, "an old listing\n");
    // A directory that korvel-batch has run holds its tables too, and is
    // still a run directory.
    writeText("run/results.csv", "old results\n");
    writeText("run/bins.csv", "old bins\n");
    const std::string oldTerrain = readText(std::string("run/") + ELEVATION_FILE_NAME);
    o.radiusKm = 3.0;
    ASSERT_EQ(prepare(o), EXIT_PREPARED) << err_;
    EXPECT_NE(readText(std::string("run/") + ELEVATION_FILE_NAME), oldTerrain);
    EXPECT_FALSE(fs::exists(path(std::string("run/") + SUMMARY_FILE_NAME)))
        << "the old run's listing is kept beside the new run";
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"dem.tif", "stations.csv", "run"}));

    const std::string newTerrain = readText(std::string("run/") + ELEVATION_FILE_NAME);
    writeText("run/notes.txt", "mine\n");
    o.radiusKm = 4.0;
    EXPECT_EQ(prepare(o), EXIT_BAD_INPUT);
    EXPECT_EQ(err_, "korvel-prep: " + path("run") + ": holds " + path("run/notes.txt") +
                        ", which korvel-prep did not write; the run directory is replaced "
                        "whole, so give --out a new name or move that away\n");
    EXPECT_EQ(readText(std::string("run/") + ELEVATION_FILE_NAME), newTerrain);
    EXPECT_EQ(readText("run/notes.txt"), "mine\n");
}

// A killed run leaves its temporary directory; the next run of the same
// target removes it, but not that of a run still going (its lock is held).
TEST_F(PrepRun, LeftoversOfDeadRunsAreRemovedAndLiveOnesKept) {
    ASSERT_TRUE(writeRaster(path("dem.tif"), utmSquare(), utmPlane));
    writeText("stations.csv", "id,x,y,elevation\nA,308000,6241000,1\n");
    fs::create_directories(path(".run.partial-dead01/tile-01"));
    writeText(".run.partial-dead01/TERRAIN.XYZ", "1 2 3\n");
    fs::create_directory(path(".run.partial-alive1"));
    const int live = ::open(path(".run.partial-alive1").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    fs::create_directory(path(".other.partial-dead02"));
    PrepOptions o;
    o.stationsPath = "stations.csv";
    o.demPath = "dem.tif";
    o.outDir = "run";
    o.gridType = 0;
    ASSERT_EQ(prepare(o), EXIT_PREPARED) << err_;
    ::close(live);
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"dem.tif", "stations.csv", "run", ".run.partial-alive1",
                                            ".other.partial-dead02"}));
}

// A console that keeps nothing.
class SilentConsole : public ConsoleSink {
  public:
    void line(std::string_view) override {}
    void prompt(std::string_view) override {}
};

// korvel keeps a station's points in file order up to its capacity. For
// stations whose radius holds some 100,000 cells of a 25 m DEM, the points
// korvel gathers from the coarse-to-fine file cover every sector of the
// circle and every ring out to the radius, each about in proportion to its
// area; from the same cells written row by row they would all lie in the
// north.
TEST_F(PrepRun, CapacityLeavesEveryStationCoveredToItsRadius) {
    RasterLayout layout = utmSquare();
    layout.cellX = layout.cellY = 25.0;
    layout.columns = layout.rows = 800;
    ASSERT_TRUE(writeRaster(path("dem.tif"), layout, utmPlane));
    writeText("stations.csv",
              "id,x,y,elevation\nC,310000,6240000,1\nN,308000,6244500,1\nSE,313100,6236900,1\n");
    PrepOptions o;
    o.stationsPath = "stations.csv";
    o.demPath = "dem.tif";
    o.outDir = "run";
    o.radiusKm = 5.0;
    ASSERT_EQ(prepare(o), EXIT_PREPARED) << err_;
    const std::string terrain = readText(std::string("run/") + ELEVATION_FILE_NAME);
    const std::string stationFile = readText(std::string("run/") + STATION_FILE_NAME);

    // The same records row by row, north to south.
    std::vector<std::string> lines;
    std::istringstream in(terrain);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_GT(lines.size(), 100000u);
    std::stable_sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return std::stod(a.substr(a.find(' '))) > std::stod(b.substr(b.find(' ')));
    });
    std::string rowOrder;
    for (const std::string& line : lines)
        rowOrder += line + "\n";

    constexpr int SECTORS = 16;
    constexpr int RINGS = 5;  // of 1 km
    const LambertConformalConic cone;
    // The file points korvel gathers for each station, km east and north of it.
    auto gather = [&](const std::string& file) {
        std::vector<std::vector<std::pair<double, double>>> gathered;
        StringLineSource source(stationFile);
        for (;;) {
            StationHeader station;
            if (readStation(source, station) != StationReadStatus::Station)
                break;
            EXPECT_TRUE(checkStation(station));
            const auto frame = deriveStation(station, cone);
            EXPECT_TRUE(frame);
            PointSet points;
            EXPECT_TRUE(readStationGrid(source, station, points));
            EXPECT_EQ(placeGrid(station, points, *frame), GridPlacement::Placed);
            test::MemoryFileSystem files;
            files.addFile(ELEVATION_FILE_NAME, file);
            SilentConsole console;
            EXPECT_EQ(gatherElevations(station, *frame, padName(ELEVATION_FILE_NAME), false, points,
                                       files, console),
                      GatherStatus::Done);
            EXPECT_EQ(points.pointCount, MAX_POINTS) << "the capacity is not reached";
            std::vector<std::pair<double, double>> kept;
            for (int k = points.gridPointCount + 1; k <= points.pointCount; ++k)
                kept.push_back({points.x[k], points.y[k]});
            gathered.push_back(kept);
        }
        return gathered;
    };
    auto cellOf = [](const std::pair<double, double>& p, int& sector, int& ring) {
        const double d = std::hypot(p.first, p.second);
        sector =
            static_cast<int>((std::atan2(p.second, p.first) + PI) / (2 * PI) * SECTORS) % SECTORS;
        ring = std::min(static_cast<int>(d), RINGS - 1);
    };

    const auto coarseToFine = gather(terrain);
    ASSERT_EQ(coarseToFine.size(), 3u);
    for (const auto& kept : coarseToFine) {
        const double room = static_cast<double>(kept.size());
        std::vector<std::vector<int>> count(SECTORS, std::vector<int>(RINGS, 0));
        std::vector<int> bySector(SECTORS, 0);
        std::vector<int> byRing(RINGS, 0);
        for (const auto& p : kept) {
            int sector = 0, ring = 0;
            cellOf(p, sector, ring);
            count[sector][ring]++;
            bySector[sector]++;
            byRing[ring]++;
        }
        for (int sector = 0; sector < SECTORS; ++sector)
            for (int ring = 0; ring < RINGS; ++ring)
                EXPECT_GT(count[sector][ring], 0) << "sector " << sector << " ring " << ring;
        for (int sector = 0; sector < SECTORS; ++sector) {
            EXPECT_GT(bySector[sector], 0.75 * room / SECTORS) << "sector " << sector;
            EXPECT_LT(bySector[sector], 1.3 * room / SECTORS) << "sector " << sector;
        }
        for (int ring = 0; ring < RINGS; ++ring) {
            // The ring's share of the circle's area.
            const double expected = (2 * ring + 1) / double(RINGS * RINGS) * room;
            EXPECT_GT(byRing[ring], 0.75 * expected) << "ring " << ring;
            EXPECT_LT(byRing[ring], 1.3 * expected) << "ring " << ring;
        }
    }
    // The fault this order mends: row by row, the south of every circle is empty.
    for (const auto& kept : gather(rowOrder))
        for (const auto& p : kept)
            EXPECT_GT(p.second, 0.0);
}

}  // namespace
}  // namespace korvel::prep
