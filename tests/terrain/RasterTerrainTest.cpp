#include "terrain/RasterTerrain.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "gravity/TrianglePrisms.hpp"

namespace korvel::terrain {
namespace {

constexpr double PI = std::numbers::pi;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double RHO = 2.67;

// A plane raster: node (c, r) at (c * cell, -r * cell) km, rows running south.
class PlaneFrame : public NodeFrame {
  public:
    PlaneFrame(double cellKm, double stationColumn, double stationRow)
        : cell_(cellKm), column_(stationColumn), row_(stationRow) {}
    void place(std::int64_t column, std::int64_t row, double& east, double& north) const override {
        east = (static_cast<double>(column) - column_) * cell_;
        north = -(static_cast<double>(row) - row_) * cell_;
    }

  private:
    double cell_, column_, row_;
};

// A window of `half` nodes either side of node (centre, centre), elevations
// from a function of the position (km east and north of the station).
DemWindow windowOf(const NodeFrame& frame, std::int64_t centre, std::int64_t half,
                   const std::function<double(double, double)>& z) {
    DemWindow w;
    w.firstColumn = centre - half;
    w.firstRow = centre - half;
    w.columns = w.rows = 2 * half + 1;
    w.elevationKm.resize(static_cast<std::size_t>(w.columns * w.rows));
    for (std::int64_t r = 0; r < w.rows; ++r) {
        for (std::int64_t c = 0; c < w.columns; ++c) {
            double e, n;
            frame.place(w.firstColumn + c, w.firstRow + r, e, n);
            w.elevationKm[static_cast<std::size_t>(r * w.columns + c)] = z(e, n);
        }
    }
    return w;
}

RasterStation stationAt(double column, double row, double elevationKm, double radiusKm) {
    RasterStation s;
    s.column = column;
    s.row = row;
    s.elevationKm = elevationKm;
    s.radiusKm = radiusKm;
    s.rockDensity = RHO;
    s.waterDensity = 1.03;
    return s;
}

// Within 0.5 % or 0.002 mGal, whichever is larger.
void expectClose(double got, double expected, const char* what) {
    EXPECT_NEAR(got, expected, std::max(0.005 * std::fabs(expected), 0.002)) << what;
}

// The periodic trapezoid rule of n points over a full turn (exponentially
// convergent for smooth periodic integrands).
double aroundTheCircle(const std::function<double(double)>& f, int n = 4096) {
    double sum = 0.0;
    for (int k = 0; k < n; ++k)
        sum += f(2.0 * PI * k / n);
    return sum * 2.0 * PI / n;
}

// Closed forms of terrain about a station on its surface, as vertical
// columns out to the radius R: a surface with h = r g(theta) gives
// G rho R integral of (1 - 1/sqrt(1 + g^2)) dtheta.
TEST(RasterTerrain, AnalyticTerrainWithinHalfAPercent) {
    const double radius = 10.0;
    struct Case {
        const char* name;
        double cell;  // km: a cone's apex needs the finer cells to be drawn as well as a slope
        double stationColumn, stationRow;
        std::function<double(double, double)> relief;  // height above the station, km
        std::function<double(double)> slopeAlong;      // g(theta): h = r g(theta)
    };
    const double sx = 0.12, sy = -0.05;
    const double cone = 0.3;
    const Case cases[] = {
        {"uniform slope, station on a node", 0.09, 1000.0, 1000.0,
         [&](double e, double n) { return sx * e + sy * n; },
         [&](double t) { return sx * std::cos(t) + sy * std::sin(t); }},
        {"uniform slope, station inside a cell", 0.09, 1000.37, 999.81,
         [&](double e, double n) { return sx * e + sy * n; },
         [&](double t) { return sx * std::cos(t) + sy * std::sin(t); }},
        {"cone with the station at its apex", 0.045, 1000.0, 1000.0,
         [&](double e, double n) { return -cone * std::hypot(e, n); },
         [&](double) { return -cone; }},
        // (an apex between nodes is not on the DEM, whose cells cut it off)
        {"steep cone, slope 1.2", 0.045, 1000.0, 1000.0,
         [&](double e, double n) { return -1.2 * std::hypot(e, n); }, [&](double) { return -1.2; }},
    };
    for (const Case& c : cases) {
        const PlaneFrame frame(c.cell, c.stationColumn, c.stationRow);
        // High enough that no terrain within the radius lies below sea level.
        const double base = 15.0;
        const auto half = static_cast<std::int64_t>(std::ceil(radius / c.cell)) + 2;
        const DemWindow w =
            windowOf(frame, 1000, half, [&](double e, double n) { return base + c.relief(e, n); });
        RasterWorkspace room;
        const RasterCorrection got = rasterTerrainCorrection(
            w, frame, stationAt(c.stationColumn, c.stationRow, base, radius), Grading{}, room);
        ASSERT_EQ(got.status, RasterStatus::Computed) << c.name;
        const double expected = GRAVITY_FACTOR * RHO * radius * aroundTheCircle([&](double t) {
                                    const double g = c.slopeAlong(t);
                                    return 1.0 - 1.0 / std::sqrt(1.0 + g * g);
                                });
        expectClose(got.terrainCorrection, expected, c.name);
        EXPECT_NEAR(got.demElevationKm, base, 1e-12) << c.name;
        EXPECT_EQ(got.missingFraction, 0.0) << c.name;
    }
}

// A flat sea floor D below a station at sea level, everywhere within R: the
// space between sea floor and sea level holds water, so the correction is
// that of a disk of rock less water, 2 pi G (rho - rhoW) (R - sqrt(R^2 + D^2) + D).
TEST(RasterTerrain, FlatSeaFloorIsADiskOfRockLessWater) {
    const double cell = 0.1, radius = 5.0, depth = 0.2;
    const PlaneFrame frame(cell, 500.0, 500.0);
    const DemWindow w = windowOf(frame, 500, 60, [&](double, double) { return -depth; });
    RasterWorkspace room;
    RasterStation s = stationAt(500.0, 500.0, 0.0, radius);
    const RasterCorrection got = rasterTerrainCorrection(w, frame, s, Grading{}, room);
    const double expected = 2.0 * PI * GRAVITY_FACTOR * (RHO - s.waterDensity) *
                            (radius - std::sqrt(radius * radius + depth * depth) + depth);
    expectClose(got.terrainCorrection, expected, "sea floor");
}

// Rugged terrain: the graded model against every cell at full resolution
// (a block ratio so large that no block is merged).
TEST(RasterTerrain, GradingKeepsTheCorrectionOfEveryCell) {
    const double cell = 0.09, radius = 10.0;
    const PlaneFrame frame(cell, 1000.3, 1000.6);
    auto relief = [](double e, double n) {
        return 1.2 + 0.35 * std::sin(0.9 * e) * std::cos(0.7 * n) +
               0.2 * std::sin(2.3 * e + 1.1 * n) + 0.08 * std::cos(5.1 * n - 3.0 * e) + 0.02 * e;
    };
    const DemWindow w = windowOf(frame, 1000, 120, relief);
    const RasterStation s = stationAt(1000.3, 1000.6, relief(0.0, 0.0), radius);
    RasterWorkspace room;
    Grading every;
    every.blockDistanceRatio = 1e9;
    const RasterCorrection full = rasterTerrainCorrection(w, frame, s, every, room);
    const RasterCorrection graded = rasterTerrainCorrection(w, frame, s, Grading{}, room);
    expectClose(graded.terrainCorrection, full.terrainCorrection, "graded against full");
    EXPECT_LT(graded.prisms * 4, full.prisms) << "the grading merges most of the cells";
    EXPECT_EQ(graded.cells, full.cells) << "every cell is counted once";
    // The merging error stays within its target of 0.1 %.
    EXPECT_NEAR(graded.terrainCorrection, full.terrainCorrection, 1e-3 * full.terrainCorrection);
    double bins = 0.0;
    for (double b : graded.histogram.binContribution)
        bins += b;
    EXPECT_NEAR(bins, graded.terrainCorrection, 1e-12 * graded.terrainCorrection);
}

// The value depends on the raster and the station alone: not on how far the
// window reaches beyond the circle (nor on whether it starts at a negative
// row and column, as a window at the raster's edge does), nor on the
// instruction set.
TEST(RasterTerrain, SameBitsForAnyWindowAndKernelPath) {
    const double cell = 0.09, radius = 4.0;
    auto relief = [](double e, double n) { return 0.9 + 0.3 * std::sin(e) * std::cos(1.3 * n); };
    RasterWorkspace room;
    for (const std::int64_t centre : {1000, 10}) {
        const double column = static_cast<double>(centre) + 0.3;
        const double row = static_cast<double>(centre) + 0.6;
        const PlaneFrame frame(cell, column, row);
        const RasterStation s = stationAt(column, row, 0.95, radius);
        const RasterCorrection a =
            rasterTerrainCorrection(windowOf(frame, centre, 50, relief), frame, s, Grading{}, room);
        const RasterCorrection b = rasterTerrainCorrection(windowOf(frame, centre + 3, 77, relief),
                                                           frame, s, Grading{}, room);
        EXPECT_EQ(a.terrainCorrection, b.terrainCorrection) << centre;
        EXPECT_EQ(a.prisms, b.prisms) << centre;
        for (KernelPath path : {KernelPath::Scalar, KernelPath::Avx2, KernelPath::Avx512}) {
            if (!kernelPathAvailable(path))
                continue;
            Grading g;
            g.kernelPath = path;
            const RasterCorrection c =
                rasterTerrainCorrection(windowOf(frame, centre, 50, relief), frame, s, g, room);
            EXPECT_EQ(c.terrainCorrection, a.terrainCorrection) << kernelPathName(path);
        }
    }
}

// Missing data: a strip without data inside the circle is left out and its
// share of the circle reported; a station whose cell has no data is not
// computed.
TEST(RasterTerrain, MissingDataIsReportedNotTakenAsZero) {
    const double cell = 0.1, radius = 3.0;
    const PlaneFrame frame(cell, 300.5, 300.5);
    auto withHole = [](double e, double) { return e > 1.0 && e < 2.0 ? NaN : 0.5 + 0.05 * e; };
    const DemWindow w = windowOf(frame, 300, 40, withHole);
    RasterWorkspace room;
    const RasterCorrection got =
        rasterTerrainCorrection(w, frame, stationAt(300.5, 300.5, 0.5, radius), Grading{}, room);
    ASSERT_EQ(got.status, RasterStatus::Computed);
    // The cells with a corner in the strip: centres from 1.05 to 1.95 km east
    // (ten columns of cells), within the circle: the strip's area of the
    // disk, by the centre rule, to within the cells' raggedness.
    auto chord = [&](double e) { return 2.0 * std::sqrt(radius * radius - e * e); };
    double area = 0.0;
    for (int k = 0; k < 11; ++k)
        area += cell * chord(0.95 + cell * k + 0.05);
    EXPECT_NEAR(got.missingFraction, area / (PI * radius * radius), 0.01);

    auto holeAtStation = [](double e, double n) { return std::hypot(e, n) < 0.2 ? NaN : 0.5; };
    const RasterCorrection none =
        rasterTerrainCorrection(windowOf(frame, 300, 40, holeAtStation), frame,
                                stationAt(300.5, 300.5, 0.5, radius), Grading{}, room);
    EXPECT_EQ(none.status, RasterStatus::NoDemAtStation);
    EXPECT_TRUE(std::isnan(none.demElevationKm));
}

}  // namespace
}  // namespace korvel::terrain
