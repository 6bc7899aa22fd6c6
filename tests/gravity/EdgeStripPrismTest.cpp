#include "tests/gravity/EdgeStripPrism.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

#include "gravity/PrismKernel.hpp"
#include "tests/gravity/NumericalPrism.hpp"
#include "tests/gravity/ReferencePrisms.hpp"

// The closed form edge by edge, kept as a second, independent evaluation of
// the prism attraction: its own forms checked against quadrature, and the
// program's kernel checked against it.
namespace korvel::test {
namespace {

double attraction(const Prism& p) {
    return edgeStripPrismAttraction(p.x, p.y, p.z);
}
double quadrature(const Prism& p) {
    return numericalPrismIntegral(p.x, p.y, p.z);
}

TEST(EdgeStripPrism, ReferenceValues) {
    // Reference values of the closed form to 15 digits; the quadrature of
    // NumericalPrism reproduces each to better than 1e-13.
    for (const ReferencePrism& c : REFERENCE_PRISMS) {
        const Prism p = c.prism;
        EXPECT_NEAR(attraction(p), c.expected, 1e-12 * c.expected) << p.what;
        EXPECT_NEAR(attraction(reversed(p)), c.expected, 1e-12 * c.expected)
            << p.what << ", reversed";
        EXPECT_NEAR(attraction(mirrored(p)), c.expected, 1e-12 * c.expected)
            << p.what << ", mirrored";
    }
    // The small distant prism subtracts large terms: 6 digits (quadrature:
    // 9.06574068999e-06, the closed form agrees to about 1e-10).
    const Prism distant = DISTANT_PRISM;
    EXPECT_NEAR(attraction(distant), DISTANT_PRISM_VALUE, 5e-12);
}

TEST(EdgeStripPrism, DegenerateInputGivesZero) {
    const Prism cases[] = {
        {{0, 1, 0}, {0, 0, 1}, {0, 0, 0}, "all heights zero"},
        {{-1, 2, 0.5}, {-1, -0.5, 2}, {0, 0, 0}, "all heights zero, station inside"},
        {{0, 1, 0}, {0, 0, 1}, {1e-7, 1e-7, 1e-7}, "face within the zero tolerance of the level"},
        {{0, 1, 2}, {0, 1, 2}, {0.1, 0.5, 0.2}, "three vertices on a line"},
        {{1, 2, 3}, {1, 1, 1 + 1e-7}, {0.1, 0.5, 0.2}, "plan area below the zero tolerance"},
    };
    for (const auto& p : cases)
        EXPECT_EQ(attraction(p), 0.0) << p.what;
}

// Triangles that take every form of the edge terms: faces above, below and
// across the station level; the station a vertex, inside, on an edge's line
// outside the edge, outside; edges parallel to either axis; large and tiny,
// near and distant.
const Prism TABLE[] = {
    {{0, 1, 0}, {0, 0, 1}, {0.1, 0.1, 0.1}, "flat above, station a vertex"},
    {{0, 1, 0}, {0, 0, 1}, {0, 0.2, 0.1}, "sloping, through the station at a vertex"},
    {{0, 1, 0}, {0, 0, 1}, {0.05, -0.2, 0.3}, "across the level, station a vertex"},
    {{-1, 2, 0.5}, {-1, -0.5, 2}, {0.3, 0.5, 0.1}, "above, station inside"},
    {{-1, 2, 0.5}, {-1, -0.5, 2}, {-0.3, -0.5, -0.1}, "below, station inside"},
    {{-1, 2, 0.5}, {-1, -0.5, 2}, {0.3, -0.4, 0.1}, "across the level, station inside"},
    {{-1, 2, 0.5}, {-1, -0.5, 2}, {0.25, 0.25, 0.25}, "flat, station inside"},
    {{-1, 2, 0.5}, {-1, -0.5, 2}, {-0.2, 0.2, 0.22}, "face through the station, station inside"},
    {{2, 3, 2.2}, {1, 2, 3}, {0.4, 0.2, 0.6}, "outside, north-east"},
    {{-2, -3, -2.2}, {-1, -2, -3}, {0.4, -0.2, 0.6}, "outside, south-west, across the level"},
    {{-3, -1, -2}, {0.5, 0.2, 2.5}, {-0.3, -0.1, -0.6}, "outside, west, below"},
    {{1, 3, 2}, {0, 0, 1.5}, {0.2, 0.5, 0.3}, "edge on the x axis outside the station"},
    {{-1, -3, -2}, {0, 0, -1.5}, {0.2, 0.5, 0.3}, "edge on the x axis, west of the station"},
    {{1, 2, 2.5}, {1, 2, 0.5}, {0.2, 0.4, 0.1}, "edge line through the station, east"},
    {{-1, -2, -2.5}, {-1, -2, -0.5}, {0.2, 0.4, 0.1}, "edge line through the station, west"},
    {{1, 2, 2.5}, {1, 2, 0.5}, {0.3, 0.6, 0.35}, "edge line and face through the station, east"},
    {{-1, -2, -2.5},
     {-1, -2, -0.5},
     {-0.3, -0.6, -0.35},
     "edge line and face through the station, west"},
    {{1, 2, 2.5}, {1, 2, 0.5}, {0.3, 0.3, 0.3}, "edge line through the station, flat, east"},
    {{-1, -2, -2.5}, {-1, -2, -0.5}, {0.3, 0.3, 0.3}, "edge line through the station, flat, west"},
    {{1, 1, 2.5}, {0, 2, 1}, {0.2, 0.5, 0.1}, "edge parallel to the y axis"},
    {{-1, -1, 0.5}, {-1, 2, 0.5}, {0.2, 0.5, 0.1}, "edge parallel to the y axis, station inside"},
    {{0.5, 2, 1}, {1, 1, 2.5}, {0.3, 0.1, 0.4}, "edge parallel to the x axis"},
    {{-1, 2, 0.5}, {-1, -1, 1.5}, {0.3, 0.1, 0.4}, "edge parallel to the x axis, station inside"},
    {{-1, 2, 0.5}, {1, 1, 2}, {0.3, 0.3, 0.6}, "edge parallel to x, face z = 0.3 y"},
    {{-1, 2, 0.5}, {-1, -1, 2}, {-0.3, -0.3, 0.6}, "edge parallel to x, face z = 0.3 y, across"},
    {{1, 3, 2}, {1, 1, 2.5}, {0.2, 0.6, 0.4}, "edge parallel to x, face z = 0.2 x"},
    {{-1, 3, 1}, {1, 1, 2.5}, {-0.2, 0.6, 0.2}, "edge parallel to x, face z = 0.2 x, across"},
    {{-20, 25, 5}, {-15, -10, 30}, {1.2, 0.3, 2.0}, "large, station inside"},
    {{0.001, 0.012, 0.004}, {0.002, 0.001, 0.011}, {0.01, 0.012, 0.011}, "tiny, near"},
    {{0, 0.02, 0.005}, {0, 0.003, 0.018}, {0.0, 0.004, -0.003}, "tiny, station a vertex"},
    {{10, 11, 10}, {0, 0, 1}, {0.2, 0.2, 0.2}, "small, distant, flat"},
    {{12, 13.1, 12.4}, {-7, -6.5, -5.6}, {0.8, 0.2, -0.4}, "distant, across the level"},
    {{30, 31, 30}, {40, 40, 41}, {0.5, 0.6, 0.4}, "distant, 50 km"},
    // The end angles of the edge integrals come close to +-pi/2.
    {{0.5, 2, 1.2}, {1e-4, 1e-4, 0.8}, {0.3, 0.1, 0.5}, "edge line 10 cm from the station"},
    {{-3, 3, 0.2},
     {-3e-4, -3e-4, 1.1},
     {0.4, -0.2, 0.3},
     "edge line 30 cm from the station, across"},
};

TEST(EdgeStripPrism, AgreesWithNumericalIntegration) {
    // Adaptive Gauss-Legendre quadrature of the area integral (about 1e-11);
    // the closed form must agree to better than one part in a million.
    for (const auto& p : TABLE) {
        const double expected = quadrature(p);
        EXPECT_NEAR(attraction(p), expected, 1e-6 * expected) << p.what;
    }
}

TEST(EdgeStripPrism, EdgeLogIntegralAgreesWithQuadrature) {
    // J for the three uses of the general edge form: the strip under the
    // edge (EA), the upper limit (U) and the lower limit (V) of the inner
    // integral, each against a quadrature of its integrand
    // ln(sqrt(alpha*x^2 + 2*beta*x + gamma) + lambda*x + mu).
    struct Edge {
        double m, q, a, b, c, xa, xb;
        const char* what;
    };
    const Edge EDGES[] = {
        {0.4, 0.8, 0.1, -0.2, 0.3, 0.5, 2.0, "near, east"},
        {-1.5, 0.3, -0.3, 0.25, -0.1, -2.0, -0.2, "near, west, face below"},
        {0.2, 1.0, 0.05, 0.1, 0.2, -1.5, 1.5, "ends on both sides of the station"},
        {0.7, 12.0, -0.02, 0.01, 0.4, 25.0, 25.8, "distant"},
        {3.0, 0.5, 0.6, -0.4, 0.05, 0.1, 0.4, "steep edge, steep face"},
        {0.2, 1e-4, 0.1, 0.2, 0.3, 1.0, 3.0, "edge line 10 cm from the station"},
        {-0.2, 1e-4, 0.1, 0.2, 0.3, -3.0, -1.0, "edge line 10 cm away, west"},
    };
    for (const Edge& e : EDGES) {
        const double P = 1.0 + e.b * e.b;
        const double slope = e.b * e.m + e.a;
        const double height = e.b * e.q + e.c;
        struct Use {
            double alpha, beta, gamma, lambda, mu;
            ArctangentTerm arctangent;
            const char* name;
        };
        const Use USES[] = {
            {1.0 + e.m * e.m, e.m * e.q, e.q * e.q, e.m, e.q, ArctangentTerm::None, "EA"},
            {P * (slope * slope + e.m * e.m + 1.0), P * (slope * height + e.m * e.q),
             P * (height * height + e.q * e.q), e.a * e.b + P * e.m, e.b * e.c + P * e.q,
             ArctangentTerm::IfSignificant, "U"},
            {P * (1.0 + e.a * e.a), P * e.a * e.c, P * (e.c * e.c), e.a * e.b, e.b * e.c,
             ArctangentTerm::Always, "V"},
        };
        for (const Use& u : USES) {
            const double expected = test::numericalLineIntegral(
                [&u](double x) {
                    return std::log(std::sqrt((u.alpha * x + 2.0 * u.beta) * x + u.gamma) +
                                    u.lambda * x + u.mu);
                },
                e.xa, e.xb);
            const double value =
                edgeLogIntegral(u.alpha, u.beta, u.gamma, u.lambda, u.mu, e.xa, e.xb, u.arctangent);
            EXPECT_NEAR(value, expected, 1e-12 * (std::fabs(expected) + std::fabs(e.xb - e.xa)))
                << e.what << ", " << u.name;
        }
    }
}

TEST(EdgeStripPrism, VertexOrderAndMirrorSymmetries) {
    // The integral does not depend on the order of the vertices, on the side
    // of the station level the face lies on, or on reflecting or rotating the
    // whole configuration about the station; each changes which edge forms
    // and reflections are used. Tolerance: rounding of the closed form, whose
    // terms of order x*ln(x) cancel to about 1e-14 km for distant prisms.
    for (const auto& p : TABLE) {
        const double value = attraction(p);
        const double tolerance = 1e-9 * value + 1e-13;
        for (const PrismImage& image : symmetryImages(p))
            EXPECT_NEAR(attraction(image.prism), value, tolerance) << p.what << ", " << image.how;
    }
}

TEST(EdgeStripPrism, EdgeParallelToTheYAxisAddsNothing) {
    const SlopingFace face{0.1, 0.2, 0.3};
    EXPECT_EQ(edgeTerm(1.0, 0.0, 1.0, 2.0, face), 0.0);
    EXPECT_EQ(edgeTerm(1.0, 0.0, 1.0 + 0.9e-5, 2.0, face), 0.0);  // within the vertical tolerance
    EXPECT_NE(edgeTerm(1.0, 0.0, 1.0 + 1.1e-5, 2.0, face), 0.0);
}

TEST(EdgeStripPrism, EdgeThroughTheStationBetweenItsEnds) {
    // Regression: the forms for an edge line through the station assume both
    // ends on one side of it; an edge with the station strictly between its
    // ends (the station point dropped as a replicate) gave a wrong strip.
    const Prism cases[] = {
        {{-1, 1, 1}, {-1, 1, -1}, {0.3, 0.5, 0.2}, "sloping face"},
        {{-1, 1, 1}, {-1, 1, -1}, {-0.3, 0.3, -0.1}, "face through the station"},
        {{-1, 1, 1}, {-1, 1, -1}, {0.3, 0.3, 0.3}, "flat face"},
        {{-0.5, 2, -1}, {1, -4, 3}, {0.2, 0.1, 0.6}, "steep edge, station inside the other side"},
    };
    for (const auto& p : cases) {
        const double expected = quadrature(p);
        EXPECT_NEAR(attraction(p), expected, 1e-6 * expected) << p.what;
    }
    // A square split along the diagonal through the station and along the
    // other one gives the same attraction.
    const double z = 0.4;
    const double slopeX = 0.1;
    const double slopeY = 0.05;
    auto height = [&](double x, double y) { return slopeX * x + slopeY * y + z; };
    const double cx[4] = {-1, 2, 2, -1};
    const double cy[4] = {-1, -1, 2, 2};
    auto half = [&](int i, int j, int k) {
        const double x[3] = {cx[i], cx[j], cx[k]};
        const double y[3] = {cy[i], cy[j], cy[k]};
        const double h[3] = {height(cx[i], cy[i]), height(cx[j], cy[j]), height(cx[k], cy[k])};
        return edgeStripPrismAttraction(x, y, h);
    };
    const double throughStation = half(0, 1, 2) + half(0, 2, 3);
    const double otherDiagonal = half(0, 1, 3) + half(1, 2, 3);
    EXPECT_NEAR(throughStation, otherDiagonal, 1e-9 * otherDiagonal);
}

// A random triangulation of a rectangle: its two halves, then random points,
// each splitting the triangle it falls in into three; optionally the station
// first, so that it becomes a vertex.
struct Mesh {
    std::vector<std::array<double, 2>> points;
    std::vector<std::array<int, 3>> triangles;
};

Mesh randomTriangulation(double x0, double y0, double x1, double y1, int count, bool station,
                         std::uint32_t seed) {
    Mesh mesh;
    mesh.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    mesh.triangles = {{0, 1, 2}, {0, 2, 3}};
    auto orient = [&](int a, int b, const std::array<double, 2>& p) {
        const auto& pa = mesh.points[a];
        const auto& pb = mesh.points[b];
        return (pb[0] - pa[0]) * (p[1] - pa[1]) - (pb[1] - pa[1]) * (p[0] - pa[0]);
    };
    auto insert = [&](const std::array<double, 2>& p) {
        for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
            const auto [a, b, c] = mesh.triangles[t];
            if (orient(a, b, p) > 0 && orient(b, c, p) > 0 && orient(c, a, p) > 0) {
                const int k = static_cast<int>(mesh.points.size());
                mesh.points.push_back(p);
                mesh.triangles[t] = {a, b, k};
                mesh.triangles.push_back({b, c, k});
                mesh.triangles.push_back({c, a, k});
                return;
            }
        }
    };
    if (station)
        insert({0.0, 0.0});
    std::mt19937 generator(seed);
    auto uniform = [&] { return generator() / 4294967296.0; };  // [0, 1), reproducible
    for (int i = 0; i < count; ++i) {
        insert({x0 + (x1 - x0) * uniform(), y0 + (y1 - y0) * uniform()});
    }
    return mesh;
}

TEST(EdgeStripPrism, AdditiveOverAnyTriangulation) {
    // The attraction of a sloping plane over a rectangle is the same whether
    // the rectangle is split into 2 triangles or into many: a wrong sign or
    // branch in one edge form breaks the cancellation of the inner edges.
    const struct {
        double x0, y0, x1, y1;
        double a, b, c;  // the plane z = a*x + b*y + c
        const char* what;
    } cases[] = {
        {-1.3, -0.8, 2.1, 1.7, 0.12, -0.07, 0.0, "station inside, plane through the station"},
        {-1.3, -0.8, 2.1, 1.7, 0.12, -0.07, 0.35, "station inside, plane above it"},
        {-1.3, -0.8, 2.1, 1.7, 0.12, -0.07, -0.05, "station inside, plane crossing the level"},
        {0.7, -2.4, 3.9, -0.3, -0.2, 0.15, 0.0, "station outside, plane through the station"},
        {0.7, -2.4, 3.9, -0.3, -0.2, 0.15, 0.6, "station outside, plane not through it"},
    };
    for (const auto& c : cases) {
        auto total = [&](const Mesh& mesh) {
            double sum = 0.0;
            for (const auto& t : mesh.triangles) {
                double x[3], y[3], z[3];
                for (int i = 0; i < 3; ++i) {
                    x[i] = mesh.points[t[i]][0];
                    y[i] = mesh.points[t[i]][1];
                    z[i] = c.a * x[i] + c.b * y[i] + c.c;
                }
                sum += edgeStripPrismAttraction(x, y, z);
            }
            return sum;
        };
        const double two = total(randomTriangulation(c.x0, c.y0, c.x1, c.y1, 0, false, 1));
        for (const bool station : {false, true}) {
            if (station && !(c.x0 < 0 && c.x1 > 0 && c.y0 < 0 && c.y1 > 0))
                continue;
            const Mesh mesh = randomTriangulation(c.x0, c.y0, c.x1, c.y1, 300, station, 20240611u);
            EXPECT_NEAR(total(mesh), two, 1e-9 * two)
                << c.what << (station ? ", station a vertex" : "") << ", " << mesh.triangles.size()
                << " triangles";
        }
    }
}

TEST(EdgeStripPrism, AgreesWithTheKernel) {
    // Two closed forms of one integral, by different routes: the strips under
    // the edges, and the 1/r integrals of the plan and the top triangles.
    for (const auto& p : TABLE) {
        const double strips = attraction(p);
        EXPECT_NEAR(korvel::prismAttraction(p.x, p.y, p.z), strips, 1e-6 * strips) << p.what;
    }
}

}  // namespace
}  // namespace korvel::test
