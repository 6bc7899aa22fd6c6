// The column reference against closed forms: flat-topped rings and disks, a
// cone seen from its apex and from its base, a uniform slope as a grid, flat
// rectangular prisms, and a grid with a node without data.
#include "tests/terrain/ColumnReference.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "gravity/TerrainCorrection.hpp"

namespace korvel::test {
namespace {

constexpr double PI = std::numbers::pi;
constexpr double DENSITY = 2.67;  // g/cm3
// km times g/cm3 to mGal, as korvel computes.
constexpr double MGAL_PER_KM = DENSITY * GRAVITY_FACTOR;

// A flat-topped ring of height h (km, either sign) from r1 to r2 about the station.
double ringClosedForm(double r1, double r2, double h) {
    return 2.0 * PI * MGAL_PER_KM *
           (r2 - r1 + std::sqrt(r1 * r1 + h * h) - std::sqrt(r2 * r2 + h * h));
}

// The integral from 0 to R of 1 - r / sqrt(r^2 + h^2) along a ray on which
// h = m r + e (a plane seen from a point e below it, or a cone's flank), in
// closed form: with Q = A r^2 + B r + C, A = 1 + m^2, B = 2 m e, C = e^2,
// the integral of r / sqrt(Q) is sqrt(Q) / A - B / (2 A sqrt(A)) ln(2 sqrt(A Q) + 2 A r + B).
double planeRayClosedForm(double m, double e, double radius) {
    const long double A = 1.0L + static_cast<long double>(m) * m;
    const long double B = 2.0L * m * e;
    const long double rootA = std::sqrt(A);
    auto rootQ = [&](long double r) { return std::sqrt(A * r * r + B * r + (long double)e * e); };
    auto primitive = [&](long double r) {
        const long double q = rootQ(r);
        long double value = q / A;
        if (B != 0.0L)
            value -= B / (2.0L * A * rootA) * std::log(2.0L * rootA * q + 2.0L * A * r + B);
        return value;
    };
    return static_cast<double>(radius - (primitive(radius) - primitive(0.0L)));
}

// Adaptive Simpson quadrature of f over [a, b] to an absolute tolerance.
double adaptiveSimpson(const std::function<double(double)>& f, double a, double b,
                       double tolerance) {
    std::function<double(double, double, double, double, double, double, int)> refine =
        [&](double lo, double hi, double flo, double fmid, double fhi, double whole, int depth) {
            const double mid = 0.5 * (lo + hi);
            const double left = 0.5 * (lo + mid);
            const double right = 0.5 * (mid + hi);
            const double fleft = f(left);
            const double fright = f(right);
            const double first = (mid - lo) / 6.0 * (flo + 4.0 * fleft + fmid);
            const double second = (hi - mid) / 6.0 * (fmid + 4.0 * fright + fhi);
            if (depth <= 0 || std::fabs(first + second - whole) <= 15.0 * tolerance)
                return first + second + (first + second - whole) / 15.0;
            return refine(lo, mid, flo, fleft, fmid, first, depth - 1) +
                   refine(mid, hi, fmid, fright, fhi, second, depth - 1);
        };
    const double fa = f(a);
    const double fb = f(b);
    const double fm = f(0.5 * (a + b));
    return refine(a, b, fa, fm, fb, (b - a) / 6.0 * (fa + 4.0 * fm + fb), 40);
}

// The vertical attraction (mGal) at the origin of the rectangular prism
// x1..x2, y1..y2 between the station level and h (either sign), by the
// closed form of Nagy and Plouff: the alternating sum over the eight corners
// of x ln(y + r) + y ln(x + r) - z atan(x y / (z r)), in long double.
double prismClosedForm(double x1, double x2, double y1, double y2, double h) {
    // ln(y + r) without cancellation for y < 0: ln((x^2 + z^2) / (r - y)).
    auto logSum = [](long double y, long double r, long double otherSquares) {
        return y >= 0 ? std::log(y + r) : std::log(otherSquares / (r - y));
    };
    long double total = 0.0L;
    const double xs[2] = {x1, x2};
    const double ys[2] = {y1, y2};
    const double zs[2] = {0.0, h};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k) {
                const long double x = xs[i];
                const long double y = ys[j];
                const long double z = zs[k];
                const long double r = std::sqrt(x * x + y * y + z * z);
                long double term = 0.0L;
                if (x != 0.0L)
                    term += x * logSum(y, r, x * x + z * z);
                if (y != 0.0L)
                    term += y * logSum(x, r, y * y + z * z);
                if (z != 0.0L)
                    term -= z * std::atan(x * y / (z * r));
                total += ((i + j + k) % 2 == 0 ? 1.0L : -1.0L) * term;
            }
    return std::fabs(static_cast<double>(total)) * MGAL_PER_KM;
}

// A grid of nodes round the origin, spacing dx, dy, reaching beyond `reach`
// on every side, elevations from z(x, y).
PlaneGrid gridOf(double dx, double dy, double reach, const std::function<double(double, double)>& z,
                 double shiftX = 0.0, double shiftY = 0.0) {
    PlaneGrid grid;
    const std::int64_t halfI = static_cast<std::int64_t>(std::ceil(reach / dx)) + 2;
    const std::int64_t halfJ = static_cast<std::int64_t>(std::ceil(reach / dy)) + 2;
    grid.dxKm = dx;
    grid.dyKm = dy;
    grid.x0Km = -static_cast<double>(halfI) * dx + shiftX;
    grid.y0Km = -static_cast<double>(halfJ) * dy + shiftY;
    grid.columns = 2 * halfI + 1;
    grid.rows = 2 * halfJ + 1;
    for (std::int64_t j = 0; j < grid.rows; ++j)
        for (std::int64_t i = 0; i < grid.columns; ++i)
            grid.elevationKm.push_back(z(grid.x0Km + static_cast<double>(i) * dx,
                                         grid.y0Km + static_cast<double>(j) * dy));
    return grid;
}

double relativeError(double value, double expected) {
    return std::fabs(value / expected - 1.0);
}

TEST(ColumnReference, FlatToppedRingsAndDisksMatchTheirClosedForm) {
    struct Case {
        double r1, r2, h;
    };
    // Heights from 0.5 m to 1.5 km, above and below the station, rings and disks.
    const Case cases[] = {{0.05, 1.0, 0.1},  {0.0, 10.0, 0.5}, {0.2, 5.0, -1.5},
                          {1.0, 10.0, 0.03}, {0.0, 2.0, -0.3}, {0.0, 10.0, 0.0005},
                          {0.0, 0.5, 2.0},   {3.0, 50.0, -0.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "r1 " << c.r1 << " r2 " << c.r2 << " h " << c.h);
        const double base = 0.7;
        ColumnStation station{1.5, -2.0, base, c.r2, DENSITY};
        auto surface = [&](double x, double y) {
            return std::hypot(x - 1.5, y + 2.0) < c.r1 ? base : base + c.h;
        };
        const double value = diskTerrainCorrection(surface, station, {c.r1});
        EXPECT_LT(relativeError(value, ringClosedForm(c.r1, c.r2, c.h)), 1e-11);
    }
}

TEST(ColumnReference, ConeFromItsApexAndFromItsBase) {
    struct Case {
        double slope, coneRadius, radius;
    };
    const Case cases[] = {{0.1, 10.0, 10.0}, {0.5, 2.0, 2.0}, {2.0, 0.5, 0.5}, {0.3, 4.0, 9.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "slope " << c.slope << " cone " << c.coneRadius << " radius " << c.radius);
        const double height = c.slope * c.coneRadius;
        // A cone of `height` on a plane, its apex at the origin.
        auto cone = [&](double x, double y) {
            return std::max(0.0, height - c.slope * std::hypot(x, y));
        };
        // From the apex: 2 pi G rho Rc (1 - 1 / sqrt(1 + a^2)), and beyond the
        // foot a flat ring at -height.
        const ColumnStation apex{0.0, 0.0, height, c.radius, DENSITY};
        const double fromApex = 2.0 * PI * MGAL_PER_KM * c.coneRadius *
                                    (1.0 - 1.0 / std::sqrt(1.0 + c.slope * c.slope)) +
                                ringClosedForm(c.coneRadius, c.radius, -height);
        EXPECT_LT(relativeError(diskTerrainCorrection(cone, apex, {c.coneRadius}), fromApex),
                  1e-11);
        // From the foot of its axis, at the level of its base: h = height - a r
        // out to the foot, nothing beyond. The integrand's complex poles,
        // where r^2 + h^2 = 0, come nearest to the ray on the steepest flanks
        // (2e-10 at slope 2 with the default orders).
        const ColumnStation base{0.0, 0.0, 0.0, c.radius, DENSITY};
        const double fromBase =
            2.0 * PI * MGAL_PER_KM * planeRayClosedForm(-c.slope, height, c.coneRadius);
        EXPECT_LT(relativeError(diskTerrainCorrection(cone, base, {c.coneRadius}), fromBase), 1e-9);
    }
}

// A uniform slope z = z0 + s x + t y is its own bilinear surface. Seen from
// a point e below it (e < 0: above), along the ray of direction theta
// h = m r + e with m = s cos theta + t sin theta: the ray's integral in
// closed form, the angle by adaptive quadrature.
TEST(ColumnReference, UniformSlopeAsAGridMatchesItsRayIntegrals) {
    struct Case {
        double s, t, dx, dy, radius;
        double stationX, stationY;  // km from a node
        double below;               // km, the plane above the station there
    };
    const Case cases[] = {
        {0.3, 0.1, 0.0926, 0.0735, 10.0, 0.0, 0.0, 0.0},    // at a node, on the surface
        {0.05, -0.02, 0.03, 0.03, 2.0, 0.011, 0.017, 0.0},  // inside a cell
        {1.0, 0.5, 0.926, 0.6, 10.0, 0.3, 0.0, 0.0},        // on a cell's edge
        {0.2, 0.15, 0.09, 0.09, 3.0, 0.04, 0.05, 0.025},    // 25 m below the surface
        {0.2, -0.4, 0.09, 0.07, 3.0, 0.0, 0.0, -0.002},     // 2 m above it, at a node
        {0.02, 0.01, 0.1, 0.1, 5.0, 0.05, 0.05, 0.0001},    // 0.1 m below, gentle slope
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "slope " << c.s << "," << c.t << " cell " << c.dx << "x" << c.dy
                     << " radius " << c.radius << " e " << c.below);
        const double z0 = 1.2;
        const PlaneGrid grid = gridOf(c.dx, c.dy, c.radius + 1.0,
                                      [&](double x, double y) { return z0 + c.s * x + c.t * y; });
        const double xs = c.stationX;
        const double ys = c.stationY;
        const double surface = z0 + c.s * xs + c.t * ys;
        const ColumnStation station{xs, ys, surface - c.below, c.radius, DENSITY};
        const double exact =
            MGAL_PER_KM * adaptiveSimpson(
                              [&](double theta) {
                                  const double m = c.s * std::cos(theta) + c.t * std::sin(theta);
                                  return planeRayClosedForm(m, c.below, c.radius);
                              },
                              0.0, 2.0 * PI, 1e-14);
        const ColumnCorrection value = columnTerrainCorrection(grid, station);
        EXPECT_LT(relativeError(value.terrainCorrection, exact), 1e-9) << value.terrainCorrection;
        EXPECT_EQ(value.cellsWithoutData, 0);
    }
}

TEST(ColumnReference, FlatGridIsADiskClippedExactlyAtTheCircle) {
    struct Case {
        double dx, dy, radius, stationX, stationY, h;
    };
    // The circle cuts cells at every angle; the station at a node, inside a
    // cell and on an edge.
    const Case cases[] = {{0.09, 0.075, 2.345, 0.0, 0.0, 0.3},
                          {0.09, 0.075, 2.345, 0.031, 0.052, -0.05},
                          {0.3, 0.2, 1.0, 0.3, 0.07, 0.8},
                          {0.03, 0.03, 0.71, 0.01, 0.0, 0.002}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "cell " << c.dx << "x" << c.dy << " radius " << c.radius << " h " << c.h);
        const PlaneGrid grid =
            gridOf(c.dx, c.dy, c.radius + 0.5, [](double, double) { return 0.4; });
        const ColumnStation station{c.stationX, c.stationY, 0.4 - c.h, c.radius, DENSITY};
        const ColumnCorrection value = columnTerrainCorrection(grid, station);
        EXPECT_LT(relativeError(value.terrainCorrection, ringClosedForm(0.0, c.radius, c.h)),
                  1e-10);
    }
}

TEST(ColumnReference, FlatPrismMatchesTheClosedFormPrism) {
    struct Case {
        double x1, x2, y1, y2, h;
    };
    const Case cases[] = {
        {0.1, 0.19, 0.05, 0.125, 0.3},      // beside the station
        {-3.0, -1.5, 2.0, 3.5, -0.8},       // far, below the station
        {0.005, 0.04, -0.02, 0.03, 0.05},   // across the station's x axis
        {-0.03, 0.06, -0.02, 0.04, 0.12},   // round the station
        {0.0, 0.09, 0.0, 0.075, -0.2},      // the station at a corner
        {-0.045, 0.045, 0.0, 0.1, 0.0004},  // the station on an edge, 0.4 m high
        {20.0, 20.09, -0.05, 0.025, 1.0},   // a single far cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x1 << ".." << c.x2 << " y " << c.y1 << ".."
                                          << c.y2 << " h " << c.h);
        PlaneGrid grid;
        grid.x0Km = c.x1;
        grid.y0Km = c.y1;
        grid.dxKm = c.x2 - c.x1;
        grid.dyKm = c.y2 - c.y1;
        grid.columns = 2;
        grid.rows = 2;
        grid.elevationKm.assign(4, 0.5 + c.h);
        const ColumnStation station{0.0, 0.0, 0.5, 100.0, DENSITY};
        const double expected = prismClosedForm(c.x1, c.x2, c.y1, c.y2, c.h);
        const ColumnCorrection value = columnTerrainCorrection(grid, station);
        EXPECT_LT(relativeError(value.terrainCorrection, expected), 1e-10)
            << value.terrainCorrection << " against " << expected;
        EXPECT_EQ(value.cells, 1);
    }
}

TEST(ColumnReference, CellsTouchingANodeWithoutDataAreLeftOut) {
    const double dx = 0.1;
    const double dy = 0.08;
    const double h = 0.25;
    PlaneGrid grid = gridOf(dx, dy, 2.0, [](double, double) { return 0.0; });
    for (double& z : grid.elevationKm)
        z = h;
    // The node at (0.3, 0.4): its four cells form the rectangle 0.2..0.4 x 0.32..0.48.
    const std::int64_t i = static_cast<std::int64_t>(std::lround((0.3 - grid.x0Km) / dx));
    const std::int64_t j = static_cast<std::int64_t>(std::lround((0.4 - grid.y0Km) / dy));
    grid.elevationKm[static_cast<std::size_t>(j * grid.columns + i)] = std::nan("");
    const ColumnStation station{0.0, 0.0, 0.0, 1.5, DENSITY};
    const ColumnCorrection value = columnTerrainCorrection(grid, station);
    const double expected = ringClosedForm(0.0, 1.5, h) - prismClosedForm(0.2, 0.4, 0.32, 0.48, h);
    EXPECT_LT(relativeError(value.terrainCorrection, expected), 1e-10);
    EXPECT_EQ(value.cellsWithoutData, 4);
    EXPECT_TRUE(std::isnan(bilinearElevation(grid, 0.25, 0.35)));
    EXPECT_DOUBLE_EQ(bilinearElevation(grid, 0.05, 0.07), h);
}

TEST(ColumnReference, BilinearElevationInterpolatesTheCell) {
    PlaneGrid grid;
    grid.x0Km = 1.0;
    grid.y0Km = 2.0;
    grid.dxKm = 0.5;
    grid.dyKm = 0.25;
    grid.columns = 2;
    grid.rows = 2;
    grid.elevationKm = {1.0, 2.0, 3.0, 5.0};  // (0,0) (1,0) (0,1) (1,1)
    // At u = 0.4, v = 0.8: 1*0.6*0.2 + 2*0.4*0.2 + 3*0.6*0.8 + 5*0.4*0.8.
    EXPECT_NEAR(bilinearElevation(grid, 1.2, 2.2), 0.12 + 0.16 + 1.44 + 1.6, 1e-15);
    EXPECT_DOUBLE_EQ(bilinearElevation(grid, 1.5, 2.25), 5.0);
    EXPECT_TRUE(std::isnan(bilinearElevation(grid, 0.99, 2.1)));
}

}  // namespace
}  // namespace korvel::test
