// The raster model on the curved Earth against an exact integration on the
// sphere: Newton's kernel over the volume of a cylinder of terrain in
// spherical coordinates (no prisms, no plane), by Gauss-Legendre quadrature.
#include "terrain/CurvedEarth.hpp"
#include "terrain/RasterTerrain.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "gravity/TrianglePrisms.hpp"

namespace korvel::terrain {
namespace {

constexpr double PI = std::numbers::pi;
constexpr double RHO = 2.67;
// The Gaussian radius at 45 degrees, km (a round value for the tests).
constexpr double EARTH_KM = 6378.0;

// Gauss-Legendre nodes and weights on [-1, 1] (Newton on P_n).
struct GaussLegendre {
    std::vector<double> x, w;
    explicit GaussLegendre(int n) {
        for (int i = 0; i < n; ++i) {
            double z = std::cos(PI * (i + 0.75) / (n + 0.5));
            double dp = 0.0;
            for (int it = 0; it < 100; ++it) {
                double p0 = 1.0, p1 = z;
                for (int k = 2; k <= n; ++k) {
                    const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
                    p0 = p1;
                    p1 = p2;
                }
                dp = n * (z * p1 - p0) / (z * z - 1.0);
                const double dz = p1 / dp;
                z -= dz;
                if (std::fabs(dz) < 1e-16)
                    break;
            }
            x.push_back(z);
            w.push_back(2.0 / ((1.0 - z * z) * dp * dp));
        }
    }
    // The integral of f over [a, b] in `pieces` equal pieces.
    double integrate(const std::function<double(double)>& f, double a, double b,
                     int pieces = 1) const {
        double sum = 0.0;
        const double h = (b - a) / pieces;
        for (int p = 0; p < pieces; ++p) {
            const double lo = a + p * h;
            for (std::size_t k = 0; k < x.size(); ++k)
                sum += w[k] * f(lo + 0.5 * h * (x[k] + 1.0));
        }
        return sum * 0.5 * h;
    }
};

// The profile of a cylinder with a smooth wall: 1 out to wall - half, 0
// from wall + half, cos^2 between (so that a raster's cells resolve it).
double wallProfile(double q, double wallKm, double halfKm) {
    if (q <= wallKm - halfKm)
        return 1.0;
    if (q >= wallKm + halfKm)
        return 0.0;
    const double c = std::cos(PI * (q - wallKm + halfKm) / (4.0 * halfKm));
    return c * c;
}

// The exact terrain correction (mGal) at a station at elevation stationKm on
// a sphere of radius earthKm, of a cylinder of rock standing on the sphere
// of the station's elevation about the point distanceKm along the sphere
// from it: at the angular distance q / earth from its axis its top lies
// (top - station) * wallProfile(q) above that sphere. G rho times the
// volume integral of the upward component of Newton's kernel, dz / |d|^3,
// in spherical coordinates about the cylinder's axis (radius, angle from the
// axis, bearing round it); a pit (top below the station) with its sign.
double exactCylinder(double earthKm, double stationKm, double topKm, double distanceKm,
                     double wallKm, double halfKm) {
    const GaussLegendre gl(20);
    const double theta0 = distanceKm / earthKm;
    const double sz = earthKm + stationKm;
    // The axis c and two directions across it.
    const double c[3] = {std::sin(theta0), 0.0, std::cos(theta0)};
    const double e1[3] = {std::cos(theta0), 0.0, -std::sin(theta0)};
    const double e2[3] = {0.0, 1.0, 0.0};
    auto column = [&](double beta, double gamma) {
        const double cb = std::cos(beta), sb = std::sin(beta);
        const double cg = std::cos(gamma), sg = std::sin(gamma);
        double u[3];
        for (int k = 0; k < 3; ++k)
            u[k] = cb * c[k] + sb * (cg * e1[k] + sg * e2[k]);
        const double top =
            stationKm + (topKm - stationKm) * wallProfile(beta * earthKm, wallKm, halfKm);
        return gl.integrate(
            [&](double r) {
                const double d[3] = {r * u[0], r * u[1], r * u[2] - sz};
                const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                return d[2] / (d2 * std::sqrt(d2)) * r * r;
            },
            earthKm + stationKm, earthKm + top, 2);
    };
    auto ring = [&](double beta) {
        return std::sin(beta) *
               gl.integrate([&](double gamma) { return column(beta, gamma); }, 0.0, 2.0 * PI, 4);
    };
    const double volume = gl.integrate(ring, 0.0, (wallKm - halfKm) / earthKm, 4) +
                          gl.integrate(ring, (wallKm - halfKm) / earthKm,
                                       (wallKm + halfKm) / earthKm, 4);
    return volume * RHO * GRAVITY_FACTOR;
}

// A plane frame: node (c, r) at (c * cell, -r * cell) km from node (0, 0),
// the station.
class StationAtOrigin : public NodeFrame {
  public:
    explicit StationAtOrigin(double cellKm) : cell_(cellKm) {}
    void place(std::int64_t column, std::int64_t row, double& east, double& north) const override {
        east = static_cast<double>(column) * cell_;
        north = -static_cast<double>(row) * cell_;
    }

  private:
    double cell_;
};

// A window of nodes c0..c1, r0..r1 with elevations from a function of the
// frame position.
DemWindow windowOf(const NodeFrame& frame, std::int64_t c0, std::int64_t r0, std::int64_t c1,
                   std::int64_t r1, const std::function<double(double, double)>& z) {
    DemWindow w;
    w.firstColumn = c0;
    w.firstRow = r0;
    w.columns = c1 - c0 + 1;
    w.rows = r1 - r0 + 1;
    w.elevationKm.resize(static_cast<std::size_t>(w.columns * w.rows));
    for (std::int64_t r = 0; r < w.rows; ++r) {
        for (std::int64_t c = 0; c < w.columns; ++c) {
            double e, n;
            frame.place(c0 + c, r0 + r, e, n);
            w.elevationKm[static_cast<std::size_t>(r * w.columns + c)] = z(e, n);
        }
    }
    return w;
}

RasterStation curvedStation(double elevationKm, double innerKm, double radiusKm) {
    RasterStation s;
    s.elevationKm = elevationKm;
    s.innerRadiusKm = innerKm;
    s.radiusKm = radiusKm;
    s.rockDensity = RHO;
    s.waterDensity = 1.03;
    s.earthRadiusKm = EARTH_KM;
    return s;
}

// An isolated cylinder of terrain (radius 2 km with a wall 0.4 km wide, 2 km
// above a station at 0.3 km, on a layer at the station's elevation) due east
// of the station, 30, 80 and 150 km away: the model with every cell and
// graded as in a run, against the exact integral on the sphere. At 150 km
// it lies mostly below the station's horizon and its correction is
// negative; a plane would give it positive.
TEST(CurvedTerrain, IsolatedCylinderAgainstTheExactSphericalIntegral) {
    constexpr double CELL_KM = 0.025;
    constexpr double WALL_KM = 2.0;
    constexpr double HALF_KM = 0.2;
    constexpr double STATION_KM = 0.3;
    constexpr double TOP_KM = 2.3;
    const StationAtOrigin frame(CELL_KM);
    RasterWorkspace room;
    struct Case {
        double distanceKm;
        double everyCellPercent;  // the model with every cell: vertical prisms, not radial
        double gradedPercent;     // graded: distant blocks as layers
    };
    const Case cases[] = {{30.0, 0.05, 0.3}, {80.0, 0.05, 0.3}, {150.0, 0.05, 0.3}};
    for (const Case& k : cases) {
        const double reach = WALL_KM + HALF_KM + 0.2;
        const std::int64_t half = static_cast<std::int64_t>(std::ceil(reach / CELL_KM));
        const std::int64_t centre = static_cast<std::int64_t>(std::llround(k.distanceKm / CELL_KM));
        auto cylinder = [&](double e, double n) {
            const double q = std::hypot(e - k.distanceKm, n);
            return STATION_KM + (TOP_KM - STATION_KM) * wallProfile(q, WALL_KM, HALF_KM);
        };
        const DemWindow w = windowOf(frame, centre - half, -half, centre + half, half, cylinder);
        const double exact =
            exactCylinder(EARTH_KM, STATION_KM, TOP_KM, k.distanceKm, WALL_KM, HALF_KM);
        // The annulus that holds the window, the station beyond it.
        const RasterStation s =
            curvedStation(STATION_KM, k.distanceKm - reach, k.distanceKm + reach);
        Grading every;
        every.blockDistanceRatio = 1e9;
        const RasterCorrection full = rasterTerrainCorrection(w, frame, s, every, room);
        const RasterCorrection graded = rasterTerrainCorrection(w, frame, s, Grading{}, room);
        std::printf("%6.0f km: exact %.6e, every cell %.6e (%+.3f %%), graded %.6e (%+.3f %%)\n",
                    k.distanceKm, exact, full.terrainCorrection,
                    100.0 * (full.terrainCorrection / exact - 1.0), graded.terrainCorrection,
                    100.0 * (graded.terrainCorrection / exact - 1.0));
        EXPECT_NEAR(full.terrainCorrection, exact, std::fabs(exact) * k.everyCellPercent / 100.0)
            << k.distanceKm << " km";
        EXPECT_NEAR(graded.terrainCorrection, exact, std::fabs(exact) * k.gradedPercent / 100.0)
            << k.distanceKm << " km";
        if (k.distanceKm > 100.0) {
            EXPECT_LT(exact, 0.0) << k.distanceKm << " km: below the horizon";
        }
    }
}

// A uniform layer that follows the Earth, the station on it, gives no
// correction out to the zone O radius: every column reaches the cap.
TEST(CurvedTerrain, UniformLayerFollowingTheEarthGivesZero) {
    constexpr double CELL_KM = 0.5;
    const StationAtOrigin frame(CELL_KM);
    RasterWorkspace room;
    const std::int64_t half = static_cast<std::int64_t>(ZONE_O_RADIUS_KM / CELL_KM) + 3;
    for (double layerKm : {0.0, 1.5}) {
        const DemWindow w =
            windowOf(frame, -half, -half, half, half, [&](double, double) { return layerKm; });
        RasterStation s = curvedStation(layerKm, 0.0, ZONE_O_RADIUS_KM);
        const RasterCorrection got = rasterTerrainCorrection(w, frame, s, Grading{}, room);
        EXPECT_NEAR(got.terrainCorrection, 0.0, 1e-9) << layerKm << " km";
        EXPECT_GT(got.cells, 0);
    }
}

// The sphere of the Gaussian radius instead of the ellipsoid: along the
// meridian at 45 degrees the ellipsoid curves with the meridian's radius M,
// 0.17 % below sqrt(M N). A cylinder of radius 20 km and 2 km high, 120 km
// due north of a station at sea level, on the two spheres (exact
// integrals): 0.00005 mGal apart, below the 0.001 mGal allowed.
TEST(CurvedTerrain, GaussianSphereAgainstTheMeridiansCurvature) {
    constexpr double LAT = 45.0;
    constexpr double E2 = 0.00669438002290;  // GRS80
    const double s = std::sin(LAT * PI / 180.0);
    const double w = 1.0 - E2 * s * s;
    const double m = 6378.137 * (1.0 - E2) / (w * std::sqrt(w));
    const double n = 6378.137 / std::sqrt(w);
    EXPECT_NEAR(gaussianRadiusKm(LAT), std::sqrt(m * n), 1e-9);
    const double onSphere = exactCylinder(gaussianRadiusKm(LAT), 0.0, 2.0, 120.0, 20.0, 0.2);
    const double onMeridian = exactCylinder(m, 0.0, 2.0, 120.0, 20.0, 0.2);
    std::printf("sphere %.6f mGal, meridian %.6f mGal\n", onSphere, onMeridian);
    EXPECT_LT(std::fabs(onSphere - onMeridian), 0.001);
}

}  // namespace
}  // namespace korvel::terrain
