#include "surface/CircleThrough.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace korvel {
namespace {

// Quadruple precision (113-bit significand): differences and products of the
// doubles below are exact in it, so the power of a point with respect to the
// exact circle through three doubles comes out to about 1e-30 relative.
using Quad = __float128;

struct ExactCircle {
    Quad centreX;
    Quad centreY;
    Quad radiusSquared;
};

ExactCircle exactCircle(const ElevationPoint& a, const ElevationPoint& b, const ElevationPoint& p) {
    const Quad d1x = Quad(a.x) - p.x, d1y = Quad(a.y) - p.y;
    const Quad d2x = Quad(b.x) - p.x, d2y = Quad(b.y) - p.y;
    const Quad l1 = d1x * d1x + d1y * d1y, l2 = d2x * d2x + d2y * d2y;
    const Quad det = 2 * (d1x * d2y - d1y * d2x);
    const Quad ux = (l1 * d2y - l2 * d1y) / det;
    const Quad uy = (d1x * l2 - d2x * l1) / det;
    return {Quad(p.x) + ux, Quad(p.y) + uy, ux * ux + uy * uy};
}

// rho^2 - |q - centre|^2 of the exact circle: positive inside.
Quad exactPower(const ExactCircle& c, double x, double y) {
    const Quad dx = Quad(x) - c.centreX, dy = Quad(y) - c.centreY;
    return c.radiusSquared - dx * dx - dy * dy;
}

Quad quadAbs(Quad v) {
    return v < 0 ? -v : v;
}

// Triangles as the insertion meets them: the halves of lattice cells (right
// angle or 45 degrees at the new point) at offsets from the station up to
// 1000 km, rotated lattices, and random triangles of every shape, down to
// slivers with kappa near 2^20.
struct BandCase {
    ElevationPoint a, b, p;
    std::vector<ElevationPoint> onCircle;  // points on or next to the exact circle
};

std::vector<BandCase> bandCases() {
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    auto unit = [&] { return uniform(rng); };
    std::vector<BandCase> cases;
    for (const double spacing : {0.01, 0.1, 0.25, 1.0}) {
        for (const double offset : {0.0, 3.9, 48.7, 1000.3}) {
            for (const double degrees : {0.0, 17.0, 90.0, 333.0}) {
                const double angle = degrees * std::numbers::pi / 180.0;
                const double c = std::cos(angle) * spacing, s = std::sin(angle) * spacing;
                const double ox = offset * (unit() - 0.5), oy = offset * (unit() - 0.5);
                auto corner = [&](int i, int j) -> ElevationPoint {
                    return {ox + i * c - j * s, oy + i * s + j * c, 0.0};
                };
                // The cell's fourth corner lies on the circle of the other three.
                cases.push_back({corner(0, 0), corner(1, 1), corner(1, 0), {corner(0, 1)}});
                cases.push_back({corner(0, 1), corner(1, 0), corner(0, 0), {corner(1, 1)}});
                cases.push_back({corner(0, 0), corner(0, 1), corner(1, 1), {corner(1, 0)}});
            }
        }
    }
    for (int k = 0; k < 3000; ++k) {
        const double scale = std::pow(10.0, -2.0 + 3.0 * unit());
        const double offset = k % 3 == 0 ? 0.0 : std::pow(10.0, 3.0 * unit());
        const double ox = offset * (unit() - 0.5), oy = offset * (unit() - 0.5);
        ElevationPoint a{ox + scale * unit(), oy + scale * unit(), 0.0};
        ElevationPoint b{ox + scale * unit(), oy + scale * unit(), 0.0};
        ElevationPoint p{ox + scale * unit(), oy + scale * unit(), 0.0};
        if (k % 4 == 1) {
            // A sliver: p close to the line through a and b.
            const double t = unit();
            const double lift = std::pow(10.0, -6.0 * unit()) * scale;
            p = {a.x + t * (b.x - a.x) + lift * (a.y - b.y) / scale,
                 a.y + t * (b.y - a.y) + lift * (b.x - a.x) / scale, 0.0};
        }
        cases.push_back({a, b, p, {}});
    }
    // Points on the exact circle (rounded to doubles), spread around it.
    for (BandCase& c : cases) {
        const ExactCircle e = exactCircle(c.a, c.b, c.p);
        const double rho = std::sqrt(double(e.radiusSquared));
        for (int k = 0; k < 8; ++k) {
            const double angle = 2.0 * std::numbers::pi * unit();
            c.onCircle.push_back({double(e.centreX + Quad(rho * std::cos(angle))),
                                  double(e.centreY + Quad(rho * std::sin(angle))), 0.0});
        }
    }
    return cases;
}

// The band covers the rounding of the circle formula as computed (its stored
// centre and squared radius) together with that of the test: for points on
// or next to the circle, the computed r differs from the exact power by no
// more than the band taken without any position uncertainty. It is not
// vacuous either: the largest error is a sizeable fraction of it.
TEST(CircleBand, CoversTheRoundingOfTheFormulaAndTheTest) {
    double worst = 0.0;
    int decided = 0;
    for (const BandCase& c : bandCases()) {
        const Circumcircle circle = circleThrough(c.a, c.b, c.p);
        const double band = circleBand(c.a, c.b, c.p, circle, 0.0);
        if (band == 0.0)
            continue;  // no band: decided as computed
        ++decided;
        const ExactCircle exact = exactCircle(c.a, c.b, c.p);
        for (const ElevationPoint& q : c.onCircle) {
            const Quad error =
                quadAbs(Quad(circleTestValue(circle, q.x, q.y)) - exactPower(exact, q.x, q.y));
            ASSERT_LE(double(error), band) << c.a.x << " " << c.a.y << " " << c.b.x << " " << c.b.y
                                           << " " << c.p.x << " " << c.p.y;
            worst = std::max(worst, double(error) / band);
        }
    }
    EXPECT_GT(decided, 2000);
    EXPECT_GT(worst, 1e-3);
}

// Moving each of the four points by up to POSITION_UNCERTAINTY in x and y
// changes the exact power by no more than what that uncertainty adds to the
// band.
TEST(CircleBand, CoversThePositionUncertainty) {
    std::mt19937_64 rng(23);
    auto jiggle = [&](const ElevationPoint& v) -> ElevationPoint {
        const double e = POSITION_UNCERTAINTY;
        return {v.x + (rng() % 2 ? e : -e), v.y + (rng() % 2 ? e : -e), 0.0};
    };
    int decided = 0;
    for (const BandCase& c : bandCases()) {
        const Circumcircle circle = circleThrough(c.a, c.b, c.p);
        const double band = circleBand(c.a, c.b, c.p, circle);
        if (band == 0.0)
            continue;
        ++decided;
        const double share = band - circleBand(c.a, c.b, c.p, circle, 0.0);
        const ExactCircle exact = exactCircle(c.a, c.b, c.p);
        for (int k = 0; k < 4; ++k) {
            const ExactCircle moved = exactCircle(jiggle(c.a), jiggle(c.b), jiggle(c.p));
            for (const ElevationPoint& q : c.onCircle) {
                const ElevationPoint q2 = jiggle(q);
                const Quad change =
                    quadAbs(exactPower(moved, q2.x, q2.y) - exactPower(exact, q.x, q.y));
                ASSERT_LE(double(change), share);
            }
        }
    }
    EXPECT_GT(decided, 2000);
}

// The band is far narrower than any real geometry: for the cells of a DEM
// 0.1 km apart and up to 50 km from the station it decides within a
// micrometre of the circle (band / 2 rho, the radial distance it spans).
// Where the vertices fix no circle it is 0: three points on one line (the
// held determinant), and the slivers beyond the condition limit.
TEST(CircleBand, NarrowAndZeroWhereNoCircleIsFixed) {
    for (const double offset : {0.0, 4.0, 50.0}) {
        const ElevationPoint a{offset, offset, 0}, b{offset + 0.1, offset + 0.1, 0},
            p{offset + 0.1, offset, 0};
        const Circumcircle circle = circleThrough(a, b, p);
        const double band = circleBand(a, b, p, circle);
        EXPECT_GT(band, 0.0) << offset;
        EXPECT_LT(band / (2.0 * std::sqrt(circle.radiusSquared)), 1e-9) << offset;
    }
    const ElevationPoint a{0, 0, 0}, b{2, 0, 0}, p{1, 0, 0};
    EXPECT_EQ(circleBand(a, b, p, circleThrough(a, b, p)), 0.0);
    const ElevationPoint sliver{1, 1e-11, 0};
    EXPECT_EQ(circleBand(a, b, sliver, circleThrough(a, b, sliver)), 0.0);
}

// Exact by hand: the right triangle (0, 0), (1, 0), (0, 1) has its circle
// centred on the hypotenuse's midpoint.
TEST(CircleThrough, RightTriangle) {
    const Circumcircle c = circleThrough({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(c.centreX, 0.5);
    EXPECT_EQ(c.centreY, 0.5);
    EXPECT_EQ(c.radiusSquared, 0.5);
}

// Reference: the circumcentre of the three points (as doubles) in exact
// rational arithmetic (Python fractions), rounded; tolerance 1e-15 km.
TEST(CircleThrough, GeneralTriangle) {
    const Circumcircle c = circleThrough({0.3, -1.2, 0}, {2.5, 0.7, 0}, {-0.4, 0.9, 0});
    EXPECT_NEAR(c.centreX, 1.0088235294117647, 1e-15);
    EXPECT_NEAR(c.centreY, 0.20294117647058826, 1e-15);
    EXPECT_NEAR(c.radiusSquared, 2.470674740484429, 1e-14);
}

// Collinear vertices: the determinant 0 becomes the held 1.0e-15 and the
// centre goes far out on one side. By hand for (0, 0), (2, 0) and p = (1, 0):
// c1 = -0.5, c2 = 1.5, so centreY = (-1 * 1.5 - 1 * -0.5) / det = -1 / det
// and radiusSquared = 1 + centreY^2.
TEST(CircleThrough, CollinearVerticesUseTheHeldDeterminant) {
    EXPECT_EQ(COLLINEAR_DETERMINANT, static_cast<double>(1.0e-15f));
    const Circumcircle c = circleThrough({0, 0, 0}, {2, 0, 0}, {1, 0, 0});
    EXPECT_EQ(c.centreX, 0.0);
    EXPECT_EQ(c.centreY, -1.0 / COLLINEAR_DETERMINANT);
    EXPECT_EQ(c.radiusSquared, 1.0 + c.centreY * c.centreY);
    EXPECT_GT(c.radiusSquared, 9.9e29);
}

// Within the band a point counts as on the circle, and so inside; the x term
// alone rejects only below -band.
TEST(CircleContains, BandDecidesTies) {
    const Circumcircle unit{0.5, 0.5, 0.5};
    const double beyond = std::nextafter(1.0, 2.0);
    EXPECT_FALSE(testCircle(unit, 0.0, 1.0, beyond).inside);
    const CircleTest tie = testCircle(unit, 1e-12, 1.0, beyond);
    EXPECT_TRUE(tie.inside);
    EXPECT_TRUE(tie.close);
    const CircleTest clear = testCircle(unit, 1e-12, 0.5, 0.5);
    EXPECT_TRUE(clear.inside);
    EXPECT_FALSE(clear.close);
    EXPECT_FALSE(testCircle(unit, 1e-12, 1.0 + 1e-9, 1.0).inside);
    EXPECT_FALSE(testCircle(unit, 1e-12, 1.0 + 1e-9, 1.0).close);
}

TEST(CircleContains, PointOnTheCircleCountsAsInside) {
    const Circumcircle unit{0.5, 0.5, 0.5};
    struct Case {
        double x, y;
        bool inside;
    };
    const Case cases[] = {
        {0.5, 0.5, true},                        // centre
        {1.0, 1.0, true},                        // on the circle: r = 0 exactly
        {0.0, 0.0, true},                        // on the circle
        {1.0, std::nextafter(1.0, 2.0), false},  // just beyond, decided by the y term
        {std::nextafter(1.0, 2.0), 1.0, false},  // just beyond
        {1.3, 0.5, false},                       // rejected on the x term alone
        {0.5, 1.3, false},                       // rejected on the y term
    };
    for (const auto& c : cases) {
        EXPECT_EQ(circleContains(unit, c.x, c.y), c.inside) << c.x << ", " << c.y;
    }
}

}  // namespace
}  // namespace korvel
