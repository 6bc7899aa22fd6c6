// The column reference on real DEMs that Debian packages ship (fetched by
// fetch_dems.sh; skipped where they cannot be fetched): the values at a few
// stations are printed, and two quadrature orders must agree to 1e-6.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "terrain/RasterTerrain.hpp"
#include "tests/terrain/ColumnReference.hpp"
#include "tests/terrain/RasterPlaneGrid.hpp"

namespace korvel::test {
namespace {

constexpr double ROCK_DENSITY = 2.67;  // g/cm3
// Two quadrature orders of the reference agree to this, relative.
constexpr double ORDERS_AGREEMENT = 1e-6;

// Runs fetch_dems.sh once per process: the DEMs' paths by name, or why not.
class RealDems : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const std::string command =
            std::string("'") + KORVEL_FETCH_DEMS + "' '" + KORVEL_DEM_CACHE + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) {
            skipReason_ = "cannot run fetch_dems.sh";
            return;
        }
        std::string output;
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        const int status = pclose(pipe);
        const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (exitCode == 77) {
            skipReason_ = "DEMs not fetched: " + output;
            return;
        }
        if (exitCode != 0) {
            failure_ = "fetch_dems.sh failed (" + std::to_string(exitCode) + "): " + output;
            return;
        }
        std::istringstream lines(output);
        std::string name;
        std::string path;
        while (lines >> name >> path)
            paths_[name] = path;
    }

    void SetUp() override {
        if (!skipReason_.empty())
            GTEST_SKIP() << skipReason_;
        ASSERT_TRUE(failure_.empty()) << failure_;
    }

    static std::string path(const std::string& name) { return paths_.at(name); }

    static std::string skipReason_;
    static std::string failure_;
    static std::map<std::string, std::string> paths_;
};

std::string RealDems::skipReason_;
std::string RealDems::failure_;
std::map<std::string, std::string> RealDems::paths_;

struct Station {
    const char* label;
    double first;     // easting (m) or latitude (deg)
    double second;    // northing (m) or longitude (deg, east)
    double misfitKm;  // the station this far above the DEM's surface
    double radiusKm;
};

// The graded model within 0.5 % or 0.002 mGal (whichever is larger) of the
// reference, where both integrate the same surface: the station on it.
constexpr double MODEL_RELATIVE = 0.005;
constexpr double MODEL_ABSOLUTE = 0.002;  // mGal
// The merging of distant cells into blocks errs by less than this, relative.
constexpr double MERGING_RELATIVE = 0.001;

// The window's nodes placed as the reference places them: grid node (i, j)
// is raster node (firstColumn + i, lastRow - j) at (x0 + i dx, y0 + j dy).
class GridFrame : public terrain::NodeFrame {
  public:
    explicit GridFrame(const RasterPlaneGrid& w) : w_(w) {}
    void place(std::int64_t column, std::int64_t row, double& east, double& north) const override {
        east = w_.grid.x0Km + static_cast<double>(column - w_.firstColumn) * w_.grid.dxKm;
        north = w_.grid.y0Km + static_cast<double>(w_.lastRow - row) * w_.grid.dyKm;
    }

  private:
    const RasterPlaneGrid& w_;
};

// The graded model's correction of the window's DEM at the station, its
// elevation that of the DEM's surface there.
terrain::RasterCorrection modelCorrection(const RasterPlaneGrid& w, double elevationKm,
                                          double radiusKm,
                                          const terrain::Grading& grading = terrain::Grading{}) {
    terrain::DemWindow window;
    window.firstColumn = w.firstColumn;
    window.columns = w.grid.columns;
    window.rows = w.grid.rows;
    window.firstRow = w.lastRow - (w.grid.rows - 1);
    window.elevationKm.resize(static_cast<std::size_t>(window.columns * window.rows));
    for (std::int64_t r = 0; r < window.rows; ++r) {
        for (std::int64_t c = 0; c < window.columns; ++c)
            window.elevationKm[static_cast<std::size_t>(r * window.columns + c)] =
                w.grid.at(c, w.lastRow - (window.firstRow + r));
    }
    const GridFrame frame(w);
    terrain::RasterStation s;
    s.column = w.stationColumn;
    s.row = w.stationRow;
    s.elevationKm = elevationKm;
    s.radiusKm = radiusKm;
    s.rockDensity = ROCK_DENSITY;
    s.waterDensity = 1.03;
    terrain::RasterWorkspace room;
    return terrain::rasterTerrainCorrection(window, frame, s, grading, room);
}

// The reference at the station at two orders: printed, and checked to agree;
// the graded model against it.
void computeAndCompare(const char* dem, const Station& station, const RasterRead& read) {
    ASSERT_TRUE(read.ok) << read.error;
    const PlaneGrid& grid = read.window.grid;
    const double surface = bilinearElevation(grid, 0.0, 0.0);
    ASSERT_TRUE(std::isfinite(surface)) << station.label << ": no data at the station";
    const ColumnStation column{0.0, 0.0, surface + station.misfitKm, station.radiusKm,
                               ROCK_DENSITY};
    const auto start = std::chrono::steady_clock::now();
    const ColumnCorrection low = columnTerrainCorrection(grid, column, {8, 8});
    const auto middle = std::chrono::steady_clock::now();
    const ColumnCorrection high = columnTerrainCorrection(grid, column, {12, 12, 1.6});
    const double seconds = std::chrono::duration<double>(middle - start).count();
    std::printf(
        "%-9s %-16s z %8.3f m  +%5.1f m  R %4.1f km  %7lld cells (%6lld without data)  "
        "TC %12.8f mGal  orders 12/8 %+.1e  %.2f s\n",
        dem, station.label, surface * 1000.0, station.misfitKm * 1000.0, station.radiusKm,
        static_cast<long long>(low.cells), static_cast<long long>(low.cellsWithoutData),
        high.terrainCorrection, high.terrainCorrection / low.terrainCorrection - 1.0, seconds);
    EXPECT_EQ(low.cells, high.cells);
    EXPECT_NEAR(low.terrainCorrection, high.terrainCorrection,
                ORDERS_AGREEMENT * high.terrainCorrection)
        << station.label;

    // The model holds the station at its surveyed elevation, the reference's
    // surface runs through the DEM's: they integrate the same surface only
    // for a station on it. Water: none of these circles reaches below sea
    // level but Olinda's coast, whose water the reference takes as rock.
    if (station.misfitKm != 0.0 || high.cellsWithoutData > 0)
        return;
    const terrain::RasterCorrection model = modelCorrection(read.window, surface, station.radiusKm);
    ASSERT_EQ(model.status, terrain::RasterStatus::Computed);
    std::printf("%-9s %-16s model %12.8f mGal (%+.3f %%), %lld prisms\n", dem, station.label,
                model.terrainCorrection,
                100.0 * (model.terrainCorrection / high.terrainCorrection - 1.0),
                static_cast<long long>(model.prisms));
    EXPECT_NEAR(model.terrainCorrection, high.terrainCorrection,
                std::max(MODEL_RELATIVE * high.terrainCorrection, MODEL_ABSOLUTE))
        << station.label;

    // The grading's own share: against the model with every cell at full
    // resolution, within its target.
    terrain::Grading every;
    every.blockDistanceRatio = 1e9;
    const terrain::RasterCorrection full =
        modelCorrection(read.window, surface, station.radiusKm, every);
    std::printf("%-9s %-16s every cell %12.8f mGal, merging error %+.4f %%\n", dem, station.label,
                full.terrainCorrection,
                100.0 * (model.terrainCorrection / full.terrainCorrection - 1.0));
    EXPECT_NEAR(model.terrainCorrection, full.terrainCorrection,
                MERGING_RELATIVE * full.terrainCorrection)
        << station.label;
}

// Olinda: 90 m UTM zone 25S, 111 x 111 nodes, coastal, -1..88 m.
TEST_F(RealDems, OlindaStationsAgreeAtTwoOrders) {
    const Station stations[] = {
        {"centre", 293770.0, 9115765.0, 0.0, 3.0},
        {"north-west", 291500.0, 9118300.0, 0.0, 2.0},
        {"south-east", 296800.0, 9113000.0, 0.012, 2.5},  // at sea level, reaching the east edge
        {"beyond-edge", 290000.0, 9115000.0, 0.0, 4.0},   // the circle leaves the raster
    };
    for (const Station& station : stations) {
        SCOPED_TRACE(station.label);
        computeAndCompare(
            "olinda", station,
            readProjectedWindow(path("olinda"), station.first, station.second, station.radiusKm));
    }
}

// Trinidad: 3" geographic, 2401 x 1201 nodes, 1359..4321 m, at 10 km.
TEST_F(RealDems, TrinidadStationsAgreeAtTwoOrders) {
    const Station stations[] = {
        {"plains", 37.17, -104.51, 0.0, 10.0},
        {"foothills", 37.20, -104.93, 0.0, 10.0},
        {"range", 37.47, -105.27, 0.0, 10.0},
        {"range-misfit", 37.47, -105.27, 0.023, 10.0},
        {"valley", 37.75, -105.60, 0.0, 10.0},
        {"summit", 37.5767, -105.4858, 0.0, 10.0},  // the highest node, 4321 m
    };
    for (const Station& station : stations) {
        SCOPED_TRACE(station.label);
        computeAndCompare("trinidad", station,
                          readGeographicWindow(path("trinidad"), station.first, station.second,
                                               station.radiusKm));
    }
}

// Luxembourg: 30" geographic with no-data beyond the country's border.
TEST_F(RealDems, LuxembourgStationsAgreeAtTwoOrders) {
    const Station stations[] = {
        {"centre", 49.75, 6.10, 0.0, 10.0},
        {"border", 49.55, 6.25, 0.0, 10.0},  // about a quarter without data
    };
    for (const Station& station : stations) {
        SCOPED_TRACE(station.label);
        computeAndCompare("luxembourg", station,
                          readGeographicWindow(path("luxembourg"), station.first, station.second,
                                               station.radiusKm));
    }
}

TEST_F(RealDems, ReadsNameTheFileAndTheCause) {
    const RasterRead projected = readProjectedWindow(path("trinidad"), 0.0, 0.0, 1.0);
    EXPECT_FALSE(projected.ok);
    EXPECT_EQ(projected.error, path("trinidad") + ": the raster's CRS is not projected");
    const RasterRead geographic = readGeographicWindow(path("olinda"), 0.0, 0.0, 1.0);
    EXPECT_FALSE(geographic.ok);
    EXPECT_EQ(geographic.error, path("olinda") + ": the raster's CRS is not geographic");
    const RasterRead missing = readGeographicWindow(KORVEL_DEM_CACHE "/none.tif", 0.0, 0.0, 1.0);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, KORVEL_DEM_CACHE "/none.tif: cannot open the raster");
}

// The window's frame: the station's node coordinates and the grid's nodes
// are the raster's own, north up.
TEST_F(RealDems, WindowNodesAreTheRastersNodes) {
    // Olinda's node (0, 0) is the centre of its north-west pixel.
    const double west = 288776.250000803149305;
    const double north = 9120760.750028736889362;
    const double pixel = 89.994067349451157;
    const RasterRead read =
        readProjectedWindow(path("olinda"), west + 10.5 * pixel, north - 20.5 * pixel, 0.5);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_NEAR(read.window.stationColumn, 10.0, 1e-9);
    EXPECT_NEAR(read.window.stationRow, 20.0, 1e-9);
    EXPECT_EQ(read.window.rasterColumns, 111);
    EXPECT_EQ(read.window.rasterRows, 111);
    // The station on node (10, 20): grid node (10 - firstColumn, lastRow - 20) at (0, 0).
    const PlaneGrid& grid = read.window.grid;
    const std::int64_t i = 10 - read.window.firstColumn;
    const std::int64_t j = read.window.lastRow - 20;
    EXPECT_NEAR(grid.x0Km + static_cast<double>(i) * grid.dxKm, 0.0, 1e-12);
    EXPECT_NEAR(grid.y0Km + static_cast<double>(j) * grid.dyKm, 0.0, 1e-12);
    EXPECT_NEAR(grid.dxKm, pixel / 1000.0, 1e-15);
    // The elevation there is the raster's value at pixel (10, 20), in km.
    EXPECT_NEAR(bilinearElevation(grid, 0.0, 0.0), grid.at(i, j), 1e-12);
    // 71 m, as gdallocationinfo reads pixel (10, 20).
    EXPECT_NEAR(grid.at(i, j), 0.071, 1e-12);
}

}  // namespace
}  // namespace korvel::test
