#include "gravity/TerrainCorrection.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "common/Settings.hpp"
#include "tests/gravity/NumericalPrism.hpp"
#include "tests/support/RecordedEvents.hpp"

namespace korvel {
namespace {

using test::numericalPrismIntegral;

constexpr double RHO = BUILT_IN_ROCK_DENSITY;
constexpr double RHO_W = BUILT_IN_WATER_DENSITY;
constexpr double G = GRAVITY_FACTOR;

// Builds a triangulation table by hand: vertices 1-3 are the corners of a
// large enclosing triangle, added vertices are numbered from 4, triangles get
// their vertex numbers in ascending order and their true circumcircle, and the
// extent is the larger of the x and y ranges of the added vertices.
class SurfaceBuilder {
  public:
    SurfaceBuilder() {
        surface_.vertices[1] = {-1000.0, -1000.0, 0.0};
        surface_.vertices[2] = {1000.0, -1000.0, 0.0};
        surface_.vertices[3] = {0.0, 1000.0, 0.0};
    }

    int vertex(double x, double y, double z) {
        ++vertexCount_;
        surface_.vertices.at(vertexCount_) = {x, y, z};  // at(): a test beyond the capacity fails
        xMin_ = std::min(xMin_, x);
        xMax_ = std::max(xMax_, x);
        yMin_ = std::min(yMin_, y);
        yMax_ = std::max(yMax_, y);
        surface_.extent = std::max(xMax_ - xMin_, yMax_ - yMin_);
        return vertexCount_;
    }

    int triangle(int a, int b, int c) {
        int v[3] = {a, b, c};
        std::sort(v, v + 3);
        const int slot = ++surface_.triangleCount;
        surface_.triangles.at(slot) = {v[0], v[1], v[2]};
        surface_.circles.at(slot) = circumcircle(v[0], v[1], v[2]);
        return slot;
    }

    Triangulation& surface() { return surface_; }

  private:
    Circumcircle circumcircle(int a, int b, int c) const {
        const ElevationPoint& p = surface_.vertices[a];
        const double bx = surface_.vertices[b].x - p.x, by = surface_.vertices[b].y - p.y;
        const double cx = surface_.vertices[c].x - p.x, cy = surface_.vertices[c].y - p.y;
        const double d = 2.0 * (bx * cy - by * cx);
        const double ux = (cy * (bx * bx + by * by) - by * (cx * cx + cy * cy)) / d;
        const double uy = (bx * (cx * cx + cy * cy) - cx * (bx * bx + by * by)) / d;
        return {p.x + ux, p.y + uy, ux * ux + uy * uy};
    }

    Triangulation surface_;
    int vertexCount_ = 3;
    double xMin_ = std::numeric_limits<double>::infinity();
    double xMax_ = -std::numeric_limits<double>::infinity();
    double yMin_ = std::numeric_limits<double>::infinity();
    double yMax_ = -std::numeric_limits<double>::infinity();
};

struct Summation {
    double terrainCorrection = 0.0;
    RadialHistogram histogram;
    test::RecordedEvents events;

    double countedTriangles() const {
        double sum = 0.0;
        for (double n : histogram.binTriangles)
            sum += n;
        return sum;
    }
};

TerrainParameters station(double elevationKm, double radiusKm = 50.0) {
    return {elevationKm, radiusKm, RHO, RHO_W};
}

void run(const Triangulation& surface, const TerrainParameters& parameters, Summation& result,
         const PrismOptions& options = {}) {
    PrismBatch batch;
    const TerrainCorrectionSum sum =
        sumTerrainCorrection(surface, parameters, options, result.events, batch);
    result.terrainCorrection = sum.terrainCorrection;
    result.histogram = sum.histogram;
}

// A plan triangle with one elevation per vertex, km.
struct Plan {
    double x[3];
    double y[3];
};

// The quadrature of the prism over `plan` with the given heights relative to
// the station level.
double V(const Plan& plan, double z0, double z1, double z2) {
    const double z[3] = {z0, z1, z2};
    return numericalPrismIntegral(plan.x, plan.y, z);
}

// A surface holding the station and one triangle with the given absolute elevations.
Triangulation& oneTriangle(SurfaceBuilder& builder, const Plan& plan, const double z[3],
                           double stationElevation) {
    builder.vertex(0.0, 0.0, stationElevation);
    const int a = builder.vertex(plan.x[0], plan.y[0], z[0]);
    const int b = builder.vertex(plan.x[1], plan.y[1], z[1]);
    const int c = builder.vertex(plan.x[2], plan.y[2], z[2]);
    builder.triangle(a, b, c);
    return builder.surface();
}

const Plan NEAR_TRIANGLE{{1, 2, 1}, {1, 1, 2}};  // centroid distance 1.886 km

TEST(TerrainCorrection, ReferenceTriangles) {
    // Land: about 0.161248 mGal; all under water with the station at sea
    // level, only the rock-less-water term: about 0.0990439 mGal. Independent
    // values: the quadrature times density and gravity factor (1e-9).
    const struct {
        double z;
        double about;
        double lastDigit;
        double independent;
    } cases[] = {
        {0.5, 0.161248, 1e-6, V(NEAR_TRIANGLE, 0.5, 0.5, 0.5) * RHO * G},
        {-0.5, 0.0990439, 1e-7, V(NEAR_TRIANGLE, -0.5, -0.5, -0.5) * (RHO - RHO_W) * G},
    };
    for (const auto& c : cases) {
        SurfaceBuilder builder;
        const double z[3] = {c.z, c.z, c.z};
        Summation result;
        run(oneTriangle(builder, NEAR_TRIANGLE, z, 0.0), station(0.0), result);
        const double added = result.terrainCorrection;
        EXPECT_NEAR(added, c.about, 0.5 * c.lastDigit) << c.z;
        EXPECT_NEAR(added, c.independent, 1e-9 * c.independent) << c.z;
        // The one triangle is all of the sum and all of its bin.
        EXPECT_EQ(result.histogram.binContribution[2], added) << c.z;
        EXPECT_EQ(result.histogram.binTriangles[2], 1.0) << c.z;
        EXPECT_EQ(result.countedTriangles(), 1.0) << c.z;
    }
}

TEST(TerrainCorrection, StationBelowSeaLevelHasItsPrismBasesAtSeaLevel) {
    // Station and terrain at -0.5 km: the prisms reach from sea level down to
    // the sea floor, the whole water column, not zero height from the station.
    SurfaceBuilder builder;
    const double z[3] = {-0.5, -0.5, -0.5};
    Summation result;
    run(oneTriangle(builder, NEAR_TRIANGLE, z, -0.5), station(-0.5), result);
    EXPECT_NEAR(result.terrainCorrection, 0.0990439, 5e-8);
}

TEST(TerrainCorrection, FarFieldLineElementReference) {
    // Area 0.5 km^2 (Heron's formula gives exactly 0.5), centroid 20 km away,
    // zc = 0.1 km: (1/20 - 1/sqrt(400.01)) * 0.5 * rho * G, evaluated in
    // Python: 5.565177125783926e-06 mGal, in bin 21.
    SurfaceBuilder builder;
    const Plan plan{{19.5, 20.5, 20.0}, {-1.0 / 3.0, -1.0 / 3.0, 2.0 / 3.0}};
    const double z[3] = {0.1, 0.1, 0.1};
    Summation result;
    run(oneTriangle(builder, plan, z, 0.0), station(0.0), result);
    EXPECT_NEAR(result.terrainCorrection, 5.565177125783926e-06, 1e-12 * 5.6e-06);
    EXPECT_NEAR(result.terrainCorrection, 5.56518e-06, 5e-12);
    EXPECT_EQ(result.histogram.binTriangles[21], 1.0);
}

TEST(TerrainCorrection, TriangleSelection) {
    // One triangle per case, terrain 0.3 km above a station at sea level.
    // Near-field expected values: quadrature times rho * G (1e-7: the closed
    // form loses digits 15 km away; the line element differs by more than
    // 1e-4). Far-field: the line element evaluated in Python.
    constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();
    enum class Expect { Out, Near, Far };
    using enum Expect;
    const struct {
        Plan plan;
        double maxRadius;
        Expect expect;
        int bin;
        double farValue;
        const char* what;
    } cases[] = {
        {{{2, 4, 3}, {3, 3, 6}}, 5.0, Out, 0, NAN_, "centroid exactly at the radius (5 km)"},
        {{{2, 4, 3}, {3, 3, 6}}, 5.01, Near, 6, NAN_, "centroid 5 km inside a radius of 5.01 km"},
        {{{8.5, 9.5, 9}, {11.75, 11.75, 12.5}}, 50.0, Near, 16, NAN_, "15.0 km, 0.375 km^2"},
        {{{14.51, 15.51, 15.01}, {-1.0 / 3.0, -1.0 / 3.0, 2.0 / 3.0}},
         50.0,
         Far,
         16,
         1.1845338149302373e-04,
         "15.01 km, 0.5 km^2"},
        {{{14.51, 15.51, 15.01}, {-0.34, -0.34, 0.68}},
         50.0,
         Near,
         16,
         NAN_,
         "15.01 km, 0.51 km^2"},
    };
    for (const auto& c : cases) {
        SurfaceBuilder builder;
        const double z[3] = {0.3, 0.3, 0.3};
        Summation result;
        run(oneTriangle(builder, c.plan, z, 0.0), station(0.0, c.maxRadius), result);
        if (c.expect == Out) {
            EXPECT_EQ(result.terrainCorrection, 0.0) << c.what;
            EXPECT_EQ(result.countedTriangles(), 0.0) << c.what;
            continue;
        }
        const double expected = c.expect == Far ? c.farValue : V(c.plan, 0.3, 0.3, 0.3) * RHO * G;
        EXPECT_NEAR(result.terrainCorrection, expected, 1e-7 * expected) << c.what;
        EXPECT_EQ(result.histogram.binTriangles[c.bin], 1.0) << c.what;
        EXPECT_EQ(result.countedTriangles(), 1.0) << c.what;
    }
}

TEST(TerrainCorrection, TrianglesLeftOutStillAdvanceTheProgress) {
    // Triangles that touch the enclosing triangle or whose squared
    // circumradius is not below the extent add nothing and are not counted.
    SurfaceBuilder builder;
    const int s = builder.vertex(0.0, 0.0, 0.0);
    const int a = builder.vertex(1, 1, 0.5);
    const int b = builder.vertex(2, 1, 0.5);
    const int c = builder.vertex(1, 2, 0.5);
    builder.triangle(3, a, b);                    // touches the enclosing triangle
    builder.triangle(1, 2, 3);                    // the enclosing triangle itself
    const int equal = builder.triangle(a, b, c);  // squared circumradius equal to the extent
    const int below = builder.triangle(s, a, c);  // just below it: counted
    Triangulation& surface = builder.surface();
    surface.circles[equal].radiusSquared = surface.extent;
    surface.circles[below].radiusSquared = std::nextafter(surface.extent, 0.0);
    for (int i = 0; i < 46; ++i)
        builder.triangle(1, a, c);  // slots 5-50, all touching
    Summation result;
    run(surface, station(0.0), result);
    const Plan counted{{0, 1, 1}, {0, 1, 2}};
    const double expected = V(counted, 0.0, 0.5, 0.5) * RHO * G;
    EXPECT_NEAR(result.terrainCorrection, expected, 1e-9 * expected);
    EXPECT_EQ(result.countedTriangles(), 1.0);
    EXPECT_EQ(result.events.log,
              (std::vector<std::string>{"start terrain", "terrain 50 of 50", "end terrain"}));
}

TEST(TerrainCorrection, Events) {
    // 120 slots: progress at slots 50 and 100 only, between the start and the
    // end of the phase.
    SurfaceBuilder builder;
    const int a = builder.vertex(1, 1, 0.5);
    const int b = builder.vertex(2, 1, 0.5);
    for (int i = 0; i < 120; ++i)
        builder.triangle(2, a, b);
    Summation result;
    run(builder.surface(), station(0.0), result);
    EXPECT_EQ(result.events.log, (std::vector<std::string>{"start terrain", "terrain 50 of 120",
                                                           "terrain 100 of 120", "end terrain"}));
}

TEST(TerrainCorrection, StationAloneGivesNothing) {
    // No point but the station: three slots, all touching the enclosing triangle.
    SurfaceBuilder builder;
    const int s = builder.vertex(0.0, 0.0, 0.4);
    builder.triangle(1, 2, s);
    builder.triangle(2, 3, s);
    builder.triangle(3, 1, s);
    Summation result;
    run(builder.surface(), station(0.4), result);
    EXPECT_EQ(result.terrainCorrection, 0.0);
    EXPECT_EQ(result.countedTriangles(), 0.0);
    EXPECT_EQ(result.events.log, (std::vector<std::string>{"start terrain", "end terrain"}));
}

// A point along the segment from p to q, the fraction f of the way.
double along(double p, double q, double f) {
    return p + f * (q - p);
}

TEST(TerrainCorrection, TrianglesCutBySeaLevel) {
    // Station 0.2 km above sea level; the plan (1,1), (3,1), (1,3) with one
    // vertex on one side of sea level and two on the other. Elevations -0.2
    // and 0.6 put sea level a quarter of the way from the vertex at -0.2
    // along each edge; the corner at the lone vertex is worked out by hand.
    // Expected: rock between the station level and the terrain, less water
    // between the sea floor and sea level (quadratures, 1e-9).
    const double level = 0.2;
    const Plan plan = {{1, 3, 1}, {1, 1, 3}};
    for (int lone = 0; lone < 3; ++lone) {
        for (const double loneZ : {-0.2, 0.6}) {
            const double otherZ = loneZ < 0 ? 0.6 : -0.2;
            double z[3] = {otherZ, otherZ, otherZ};
            z[lone] = loneZ;
            // The corner at the lone vertex, cut off by sea level.
            const int j = (lone + 1) % 3;
            const int k = (lone + 2) % 3;
            const double f = loneZ < 0 ? 0.25 : 0.75;
            const Plan corner{{plan.x[lone], along(plan.x[lone], plan.x[j], f),
                               along(plan.x[lone], plan.x[k], f)},
                              {plan.y[lone], along(plan.y[lone], plan.y[j], f),
                               along(plan.y[lone], plan.y[k], f)}};
            const double all = V(plan, z[0] - level, z[1] - level, z[2] - level);
            const double allSea = V(plan, -level, -level, -level);
            const double cornerFloor = V(corner, loneZ - level, -level, -level);
            const double cornerSea = V(corner, -level, -level, -level);
            // Water: under the corner when the lone vertex is below sea
            // level, under the rest of the triangle when it is above.
            const double water =
                loneZ < 0 ? cornerFloor - cornerSea : (all - cornerFloor) - (allSea - cornerSea);
            const double expected = all * RHO * G - water * RHO_W * G;

            SurfaceBuilder builder;
            Summation result;
            run(oneTriangle(builder, plan, z, level), station(level), result);
            EXPECT_NEAR(result.terrainCorrection, expected, 1e-9 * expected)
                << "lone vertex " << lone + 1 << " at " << loneZ;
        }
    }
}

TEST(TerrainCorrection, TwoBelowAndOneAtSeaLevelIsUnderWater) {
    // Regression: with two vertices below sea level and the third exactly at
    // it no edge is crossed, and the triangle was given the dry-land value.
    const double level = 0.2;
    for (int atSea = 0; atSea < 3; ++atSea) {
        double z[3] = {-0.5, -0.5, -0.5};
        z[atSea] = 0.0;
        // Rock less water down to the sea floor, plus water from the station
        // level down to sea level.
        const double expected =
            V(NEAR_TRIANGLE, z[0] - level, z[1] - level, z[2] - level) * (RHO - RHO_W) * G +
            V(NEAR_TRIANGLE, -level, -level, -level) * RHO_W * G;
        SurfaceBuilder builder;
        Summation result;
        run(oneTriangle(builder, NEAR_TRIANGLE, z, level), station(level), result);
        EXPECT_NEAR(result.terrainCorrection, expected, 1e-9 * expected)
            << "vertex " << atSea + 1 << " at sea level";
    }
}

TEST(TerrainCorrection, FarFieldSeaFormOnlyBelowSeaLevel) {
    // Regression: the far field gave water to dry land that merely lies lower
    // than the station. Area 0.5 km^2 at 20 km; values of the line element in
    // Python (land: (1/D - 1/r)*A*rho*G; sea: (1/D - 1/r)*(rho - rhoW)*A*G +
    // (1/D - 1/r0)*A*rhoW*G, r0 = sqrt(D^2 + stationLevel^2)).
    const struct {
        double stationElevation;
        double terrain;
        double expected;
        const char* what;
    } cases[] = {
        {0.5, 0.3, 2.2259456445442113e-05, "dry land below the station: land form"},
        {0.5, -0.3, 2.7216134424153115e-04, "below sea level, station above: sea form"},
        {0.0, -0.3, 3.076018663565013e-05, "below sea level, station at sea level"},
        {-0.2, -0.3, 3.076018663565013e-05, "below sea level, station below sea level"},
    };
    const Plan plan{{19.5, 20.5, 20.0}, {-1.0 / 3.0, -1.0 / 3.0, 2.0 / 3.0}};
    for (const auto& c : cases) {
        SurfaceBuilder builder;
        const double z[3] = {c.terrain, c.terrain, c.terrain};
        Summation result;
        run(oneTriangle(builder, plan, z, c.stationElevation), station(c.stationElevation), result);
        EXPECT_NEAR(result.terrainCorrection, c.expected, 1e-12 * c.expected) << c.what;
    }
}

// A polar mesh of the annulus r1..r2 around the station: `rings` + 1 circles
// of `spokes` vertices each, every cell split into two triangles, all at the
// absolute elevation z.
Triangulation& annulus(SurfaceBuilder& builder, double r1, double r2, int rings, int spokes,
                       double z) {
    std::vector<std::vector<int>> v(rings + 1, std::vector<int>(spokes));
    for (int j = 0; j <= rings; ++j) {
        const double r = r1 + (r2 - r1) * j / rings;
        for (int k = 0; k < spokes; ++k) {
            const double angle = 2.0 * std::numbers::pi * k / spokes;
            v[j][k] = builder.vertex(r * std::cos(angle), r * std::sin(angle), z);
        }
    }
    for (int j = 0; j < rings; ++j) {
        for (int k = 0; k < spokes; ++k) {
            const int next = (k + 1) % spokes;
            builder.triangle(v[j][k], v[j][next], v[j + 1][k]);
            builder.triangle(v[j][next], v[j + 1][next], v[j + 1][k]);
        }
    }
    return builder.surface();
}

// Attraction of a flat ring of height h between radii r1 and r2 around the
// station, mGal.
double ringAttraction(double r1, double r2, double h) {
    return 2.0 * std::numbers::pi * G * RHO *
           (r2 - r1 + std::sqrt(r1 * r1 + h * h) - std::sqrt(r2 * r2 + h * h));
}

TEST(TerrainCorrection, PlateauOverAnAnnulusApproachesTheRingFormula) {
    // The polygonal annulus misses the ring by a fraction of order
    // (pi/spokes)^2, so each doubling of the spokes cuts the error by about
    // four. Rows: near field; far field, where every triangle is a line
    // element whose own error is of order (size/D)^2.
    const struct {
        double r1, r2, h, stationElevation;
        int rings;
        double finestTolerance;
        const char* what;
    } cases[] = {
        {0.2, 3.0, 0.4, 1.2, 8, 1e-4, "plateau above the station, near field"},
        {0.5, 6.0, -0.3, 1.2, 8, 1e-4, "plateau below the station, near field"},
        {16.0, 20.0, 0.4, 0.0, 10, 1e-4, "far field"},
    };
    for (const auto& c : cases) {
        const double ring = ringAttraction(c.r1, c.r2, std::fabs(c.h));
        double previousError = 0.0;
        for (const int spokes : {64, 128, 256}) {
            SurfaceBuilder builder;
            Summation result;
            const Triangulation& surface =
                annulus(builder, c.r1, c.r2, c.rings, spokes, c.stationElevation + c.h);
            run(surface, station(c.stationElevation), result);
            EXPECT_EQ(result.countedTriangles(), 2.0 * c.rings * spokes) << c.what;
            const double error = std::fabs(result.terrainCorrection - ring) / ring;
            if (spokes > 64) {
                EXPECT_LT(error, previousError / 3.0) << c.what << ", " << spokes << " spokes";
            }
            if (spokes == 256) {
                EXPECT_LT(error, c.finestTolerance) << c.what;
            }
            previousError = error;
        }
    }
}

TEST(TerrainCorrection, TerrainAtStationLevelGivesZero) {
    // A 1 km grid over 40 x 40 km, near and far field, everywhere at the
    // station elevation: no attraction, but every triangle counted.
    for (const double elevation : {0.0, 0.35}) {
        SurfaceBuilder builder;
        constexpr int N = 40;
        int v[N + 1][N + 1];
        for (int i = 0; i <= N; ++i) {
            for (int j = 0; j <= N; ++j)
                v[i][j] = builder.vertex(i - N / 2, j - N / 2, elevation);
        }
        int inside = 0;
        for (int i = 0; i < N; ++i) {
            for (int j = 0; j < N; ++j) {
                builder.triangle(v[i][j], v[i + 1][j], v[i + 1][j + 1]);
                builder.triangle(v[i][j], v[i + 1][j + 1], v[i][j + 1]);
                inside += 2;
            }
        }
        Summation result;
        run(builder.surface(), station(elevation), result);
        EXPECT_EQ(result.terrainCorrection, 0.0) << elevation;
        EXPECT_EQ(result.countedTriangles(), inside) << elevation;
        for (double contribution : result.histogram.binContribution)
            EXPECT_EQ(contribution, 0.0);
    }
}

// A lattice of hills around the station, each cell split along one diagonal
// or the other, with the heights `height(x, y)` (km).
template <class Height>
void addLattice(SurfaceBuilder& builder, int cells, double spacing, const Height& height) {
    std::vector<std::vector<int>> number(cells + 1, std::vector<int>(cells + 1));
    for (int i = 0; i <= cells; ++i) {
        for (int j = 0; j <= cells; ++j) {
            const double x = (i - cells / 2) * spacing + 0.01 * std::sin(7.0 * j);
            const double y = (j - cells / 2) * spacing + 0.01 * std::cos(5.0 * i);
            number[i][j] = builder.vertex(x, y, height(x, y));
        }
    }
    for (int i = 0; i < cells; ++i) {
        for (int j = 0; j < cells; ++j) {
            if ((i + j) % 3 == 0) {
                builder.triangle(number[i][j], number[i + 1][j], number[i + 1][j + 1]);
                builder.triangle(number[i][j], number[i][j + 1], number[i + 1][j + 1]);
            } else {
                builder.triangle(number[i][j], number[i + 1][j], number[i][j + 1]);
                builder.triangle(number[i + 1][j], number[i][j + 1], number[i + 1][j + 1]);
            }
        }
    }
}

TEST(TerrainCorrection, BatchedPrismsGiveTheBitsOfEveryPrismOnItsOwn) {
    // Hills and sea around a station 0.1 km up: triangles wholly under water,
    // cut by sea level in both ways, and flat sea-level prisms, on every
    // instruction set this processor has.
    SurfaceBuilder builder;
    addLattice(builder, 14, 0.3, [](double x, double y) {
        return 0.3 * std::sin(0.9 * x) * std::cos(0.7 * y) + 0.02;
    });
    Summation b;
    run(builder.surface(), station(0.1), b, PrismOptions{.batchPrisms = false});
    EXPECT_NE(b.terrainCorrection, 0.0);
    for (const KernelPath path :
         {KernelPath::Automatic, KernelPath::Scalar, KernelPath::Avx2, KernelPath::Avx512}) {
        if (!kernelPathAvailable(path))
            continue;
        Summation a;
        run(builder.surface(), station(0.1), a, PrismOptions{.kernelPath = path});
        EXPECT_EQ(std::memcmp(&a.terrainCorrection, &b.terrainCorrection, sizeof(double)), 0)
            << kernelPathName(path);
        EXPECT_EQ(
            std::memcmp(a.histogram.binContribution.data(), b.histogram.binContribution.data(),
                        sizeof(double) * a.histogram.binContribution.size()),
            0)
            << kernelPathName(path);
    }
}

TEST(TerrainCorrection, StationTotalAndBinsAgreeWithTheExtendedPrecisionQuadrature) {
    // Land (above sea level) around, above and below a station 0.15 km up,
    // out to 4.5 km: the correction and each bin against the sums of the
    // long-double quadratures of the prisms (each about 1e-15) to 1e-12,
    // though the outer bins hold prisms some ten times wider than high at a
    // few kilometres, whose plan and top integrals cancel to a thousandth of
    // their size.
    SurfaceBuilder builder;
    addLattice(builder, 12, 0.75, [](double x, double y) {
        return 0.25 + 0.2 * std::sin(0.9 * x + 0.3) * std::cos(0.7 * y) + 0.01 * x;
    });
    const Triangulation& surface = builder.surface();
    const TerrainParameters parameters = station(0.15);
    Summation result;
    run(surface, parameters, result);

    std::vector<long double> bins(result.histogram.binContribution.size(), 0.0L);
    long double total = 0.0L;
    for (int i = 1; i <= surface.triangleCount; ++i) {
        const Triangle& t = surface.triangles[i];
        double x[3], y[3], z[3], xc = 0.0, yc = 0.0;
        const int numbers[3] = {t.v1, t.v2, t.v3};
        for (int k = 0; k < 3; ++k) {
            const ElevationPoint& v = surface.vertices[numbers[k]];
            x[k] = v.x;
            y[k] = v.y;
            z[k] = v.z - 0.15;
            xc += v.x / 3.0;
            yc += v.y / 3.0;
        }
        const long double value =
            test::extendedPrismIntegral(x, y, z) * static_cast<long double>(RHO * G);
        total += value;
        bins[static_cast<int>(std::trunc(std::sqrt(xc * xc + yc * yc)) + 1.0)] += value;
    }
    EXPECT_NEAR(result.terrainCorrection, static_cast<double>(total), 1e-12 * total);
    int used = 0;
    for (std::size_t n = 0; n < bins.size(); ++n) {
        if (bins[n] == 0.0L)
            continue;
        ++used;
        EXPECT_NEAR(result.histogram.binContribution[n], static_cast<double>(bins[n]),
                    1e-12 * std::fabs(bins[n]))
            << "bin " << n;
    }
    EXPECT_GE(used, 4);
}

}  // namespace
}  // namespace korvel
