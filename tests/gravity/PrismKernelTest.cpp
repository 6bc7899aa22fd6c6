#include "gravity/PrismKernel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "gravity/PrismForm.hpp"
#include "gravity/PrismKernelBody.hpp"
#include "gravity/PrismKernelPaths.hpp"
#include "tests/gravity/NumericalPrism.hpp"
#include "tests/gravity/ReferencePrisms.hpp"

namespace korvel {
namespace {

using test::extendedPrismIntegral;

using test::DISTANT_PRISM;
using test::DISTANT_PRISM_VALUE;
using test::mirrored;
using test::Prism;
using test::PrismImage;
using test::REFERENCE_PRISMS;
using test::ReferencePrism;
using test::reversed;
using test::symmetryImages;

double attraction(const Prism& p) {
    return prismAttraction(p.x, p.y, p.z);
}
long double reference(const Prism& p) {
    return extendedPrismIntegral(p.x, p.y, p.z);
}

double relativeError(double value, long double expected) {
    return static_cast<double>(std::fabs((value - expected) / expected));
}

TEST(PrismKernel, ReferenceValues) {
    // Published reference values of this integral, to 15 digits.
    for (const ReferencePrism& c : REFERENCE_PRISMS) {
        const Prism p = c.prism;
        EXPECT_NEAR(attraction(p), c.expected, 1e-12 * c.expected) << p.what;
        EXPECT_NEAR(attraction(reversed(p)), c.expected, 1e-12 * c.expected)
            << p.what << ", reversed";
        EXPECT_NEAR(attraction(mirrored(p)), c.expected, 1e-12 * c.expected)
            << p.what << ", mirrored";
    }
    // The small distant prism, given to 6 digits (9.06574e-06), and to 12
    // against the long-double quadrature (9.0657406899885e-06): its plan and
    // top integrals would cancel to 2e-4 of their size, and it is integrated
    // without the difference.
    const Prism distant = DISTANT_PRISM;
    EXPECT_NEAR(attraction(distant), DISTANT_PRISM_VALUE, 5e-12);
    EXPECT_LT(relativeError(attraction(distant), reference(distant)), 1e-12);
}

TEST(PrismKernel, DegenerateInputGivesZero) {
    const Prism cases[] = {
        {{0, 1, 0}, {0, 0, 1}, {0, 0, 0}, "all heights zero"},
        {{-1, 2, 0.5}, {-1, -0.5, 2}, {0, 0, 0}, "all heights zero, station inside"},
        {{0, 1, 0}, {0, 0, 1}, {1e-7, 1e-7, 1e-7}, "face within the zero tolerance of the level"},
        {{0, 1, 2}, {0, 1, 2}, {0.1, 0.5, 0.2}, "three vertices on a line"},
        {{1, 2, 3}, {1, 1, 1 + 1e-7}, {0.1, 0.5, 0.2}, "plan area below the zero tolerance"},
        {{1, 1, 2}, {1, 1, 3}, {0.1, 0.1, 0.2}, "two vertices the same"},
        {{0, 0, 1}, {0, 0, 1}, {0.1, 0.3, 0.2}, "the station twice"},
    };
    for (const auto& p : cases)
        EXPECT_EQ(attraction(p), 0.0) << p.what;
}

// The cases where a closed form is most easily wrong or inaccurate: faces
// above, below and across the station level; the station a vertex, on an
// edge, on an edge's line, inside and outside; near-vertical edges and thin
// strips; tiny and distant triangles out to 50 km; the flat sea-level prisms
// of triangles cut by sea level.
const Prism TABLE[] = {
    {{0, 1, 0}, {0, 0, 1}, {0.1, 0.1, 0.1}, "flat above, station a vertex"},
    {{0, 1, 0}, {0, 0, 1}, {0, 0.2, 0.1}, "sloping, through the station at a vertex"},
    {{0, 1, 0}, {0, 0, 1}, {0.05, -0.2, 0.3}, "across the level, station a vertex"},
    {{0, 0.3, -0.2}, {0, 0.1, 0.4}, {0.0, -0.05, 0.08}, "across the level at the station vertex"},
    {{-1, 2, 0.5}, {-1, -0.5, 2}, {0.3, 0.5, 0.1}, "above, station inside"},
    {{-1, 2, 0.5}, {-1, -0.5, 2}, {-0.3, -0.5, -0.1}, "below, station inside"},
    {{-1, 2, 0.5}, {-1, -0.5, 2}, {0.3, -0.4, 0.1}, "across the level, station inside"},
    {{-1, 2, 0.5}, {-1, -0.5, 2}, {0.25, 0.25, 0.25}, "flat, station inside"},
    {{-1, 2, 0.5}, {-1, -0.5, 2}, {-0.2, 0.2, 0.22}, "face through the station, station inside"},
    {{-1, 1, 1}, {-1, 1, -1}, {0.3, 0.5, 0.2}, "station on an edge"},
    {{-1, 1, 1}, {-1, 1, -1}, {0.3, 0.3, 0.3}, "station on an edge, flat"},
    {{-0.5, 2, -1}, {1, -4, 3}, {0.2, 0.1, 0.6}, "station on a steep edge"},
    {{2, 3, 2.2}, {1, 2, 3}, {0.4, 0.2, 0.6}, "outside, north-east"},
    {{-2, -3, -2.2}, {-1, -2, -3}, {0.4, -0.2, 0.6}, "outside, south-west, across the level"},
    {{-3, -1, -2}, {0.5, 0.2, 2.5}, {-0.3, -0.1, -0.6}, "outside, west, below"},
    {{1, 3, 2}, {0, 0, 1.5}, {0.2, 0.5, 0.3}, "edge on an axis through the station"},
    {{1, 2, 2.5}, {1, 2, 0.5}, {0.2, 0.4, 0.1}, "station on an edge's line, outside the edge"},
    {{-1, -2, -2.5}, {-1, -2, -0.5}, {0.3, 0.6, 0.35}, "edge line and face through the station"},
    {{1, 2, 2.5}, {1, 2, 0.5}, {0.3, 0.3, 0.3}, "edge line through the station, flat"},
    {{0.5, 2, 1.2}, {1e-4, 1e-4, 0.8}, {0.3, 0.1, 0.5}, "edge line 10 cm from the station"},
    {{-3, 3, 0.2}, {-3e-4, -3e-4, 1.1}, {0.4, -0.2, 0.3}, "edge line 30 cm away, across"},
    {{1, 1 + 5e-6, 2.5}, {0, 2, 1}, {0.2, 0.5, 0.1}, "near-vertical edge, 5 mm in x over 2 km"},
    {{-1, -1 + 8e-6, 0.5}, {-1, 2, 0.5}, {0.2, 0.5, 0.1}, "near-vertical edge, station inside"},
    {{2, 2.0000065, 2.0000065}, {-7.5, -7.5, 7.5}, {0.3, 0.3, 0.3}, "strip 6.5 mm by 15 km"},
    {{2, 2.0000065, 2.0000065},
     {-7.5, -7.5, 7.5},
     {0.1, 0.1, 0.4},
     "sloping strip 6.5 mm by 15 km"},
    {{0.3, 0.3000065, 0.3}, {0, 0, 15}, {0.05, 0.05, 0.2}, "strip from beside the station"},
    {{-20, 25, 5}, {-15, -10, 30}, {1.2, 0.3, 2.0}, "large, station inside"},
    {{0.001, 0.012, 0.004}, {0.002, 0.001, 0.011}, {0.01, 0.012, 0.011}, "tiny, near"},
    {{0, 0.02, 0.005}, {0, 0.003, 0.018}, {0.0, 0.004, -0.003}, "tiny, station a vertex"},
    {{10, 11, 10}, {0, 0, 1}, {0.2, 0.2, 0.2}, "small, distant, flat"},
    {{12, 13.1, 12.4}, {-7, -6.5, -5.6}, {0.8, 0.2, -0.4}, "distant, across the level"},
    {{30, 31, 30}, {40, 40, 41}, {0.5, 0.6, 0.4}, "distant, 50 km"},
    {{-35, -35.2, -35.1}, {-35, -35.1, -35.3}, {0.15, 0.12, 0.1}, "small at 50 km"},
    {{0.4, 0.9, 0.6}, {0.2, 0.3, 0.8}, {-0.35, -0.35, -0.35}, "sea level 0.35 below"},
    {{0.4, 0.62, 0.4}, {0.2, 0.26, 0.5}, {-0.35, -0.35, -0.35}, "sea-level corner"},
    {{0.4, 0.62, 0.4}, {0.2, 0.26, 0.5}, {-0.4, -0.35, -0.35}, "submerged corner"},
};

TEST(PrismKernel, AgreesWithTheExtendedPrecisionQuadrature) {
    // The long-double quadrature (about 1e-15) of the area integral: every
    // case to 1e-12 but the 6.5 mm strips, whose plan and top integrals
    // cancel to 1e-7 of their size in the closed form (to 1e-8). The closed
    // form edge by edge lost the strips whole (its edges narrower than 1e-5
    // km added nothing) and the small triangle at 50 km to 4e-5.
    for (const auto& p : TABLE) {
        const long double expected = reference(p);
        const bool strip = std::strstr(p.what, "strip") != nullptr;
        EXPECT_LT(relativeError(attraction(p), expected), strip ? 2e-8 : 1e-12)
            << p.what << ": " << attraction(p) << " against " << static_cast<double>(expected);
    }
}

// A node of a rule on the reference triangle (0, 0), (1, 0), (0, 1), with its
// weight, the weights summing to the triangle's area 1/2.
struct TriangleNode {
    long double x, y, w;
};

// The nodes of a symmetric rule: the centroid, the orbits (a, a, 1 - 2a) and
// the orbits (a, b, 1 - a - b), in barycentric coordinates on the vertices
// (0, 0), (1, 0), (0, 1).
template <int DEGREE>
std::vector<TriangleNode> symmetricNodes() {
    using Rule = prismkernel::SymmetricRule<DEGREE>;
    std::vector<TriangleNode> nodes{{1.0L / 3, 1.0L / 3, Rule::CENTROID_WEIGHT}};
    auto orbit = [&](long double a, long double b, long double w) {
        const long double c = 1.0L - a - b;
        const long double l[3] = {a, b, c};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (i != j)
                    nodes.push_back({l[i], l[j], w});  // the point l[i]*B + l[j]*C
    };
    for (int i = 0; i < Rule::TRIPLES; ++i) {
        const long double a = Rule::TRIPLE_A[i];
        // The three distinct points of the orbit.
        nodes.push_back({a, a, Rule::TRIPLE_WEIGHT[i]});
        nodes.push_back({a, 1.0L - 2 * a, Rule::TRIPLE_WEIGHT[i]});
        nodes.push_back({1.0L - 2 * a, a, Rule::TRIPLE_WEIGHT[i]});
    }
    for (int i = 0; i < Rule::SIXES; ++i)
        orbit(Rule::SIX_A[i], Rule::SIX_B[i], Rule::SIX_WEIGHT[i]);
    return nodes;
}

// The nodes of the conical rule of order N: p = A + u*(B - A) + u*v*(C - B).
template <int N>
std::vector<TriangleNode> conicalNodes() {
    using Rule = prismkernel::ConicalRule<N>;
    std::vector<TriangleNode> nodes;
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            nodes.push_back({static_cast<long double>(Rule::U[i]) * (1.0L - Rule::V[j]),
                             static_cast<long double>(Rule::U[i]) * Rule::V[j],
                             static_cast<long double>(Rule::WU[i]) * Rule::WV[j]});
    return nodes;
}

// The largest relative error of the rule on the monomials x^i y^j of degree
// up to `degree`, against their integrals i! j! / (i + j + 2)!.
double worstMonomialError(const std::vector<TriangleNode>& nodes, int degree) {
    double worst = 0.0;
    for (int i = 0; i <= degree; ++i) {
        for (int j = 0; i + j <= degree; ++j) {
            long double sum = 0.0L;
            for (const TriangleNode& n : nodes)
                sum += n.w * std::pow(n.x, i) * std::pow(n.y, j);
            const long double exact =
                std::tgamma(i + 1.0L) * std::tgamma(j + 1.0L) / std::tgamma(i + j + 3.0L);
            worst = std::max(worst, static_cast<double>(std::fabs(sum / exact - 1.0L)));
        }
    }
    return worst;
}

// Gauss-Legendre rule of N points on [0, 1]: its error on t^k, k <= 2N - 1.
template <int N>
double worstLegendreError() {
    using Rule = prismkernel::GaussLegendreRule<N>;
    double worst = 0.0;
    for (int k = 0; k <= 2 * N - 1; ++k) {
        long double sum = 0.0L;
        for (int j = 0; j < N; ++j)
            sum += static_cast<long double>(Rule::W[j]) *
                   std::pow(static_cast<long double>(Rule::X[j]), k);
        worst = std::max(worst, static_cast<double>(std::fabs(sum * (k + 1) - 1.0L)));
    }
    return worst;
}

TEST(PrismKernel, RuleTablesAreExactToTheirDegrees) {
    // Every monomial up to the degree each rule is taken for, to the rounding
    // of its nodes and weights to doubles; a node or weight wrong in its
    // eleventh digit fails.
    struct Case {
        const char* what;
        std::vector<TriangleNode> nodes;
        int degree;
    };
    const Case cases[] = {
        {"symmetric, 7 nodes", symmetricNodes<5>(), 5},
        {"symmetric, 16 nodes", symmetricNodes<8>(), 8},
        {"symmetric, 19 nodes", symmetricNodes<9>(), 9},
        {"conical, order 6", conicalNodes<6>(), 11},
        {"conical, order 7", conicalNodes<7>(), 13},
        {"conical, order 8", conicalNodes<8>(), 15},
    };
    const std::size_t nodeCounts[] = {7, 16, 19, 36, 49, 64};
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        EXPECT_EQ(cases[c].nodes.size(), nodeCounts[c]) << cases[c].what;
        for (const TriangleNode& n : cases[c].nodes)
            EXPECT_TRUE(n.x > 0 && n.y > 0 && n.x + n.y < 1 && n.w > 0) << cases[c].what;
        EXPECT_LT(worstMonomialError(cases[c].nodes, cases[c].degree), 1e-14) << cases[c].what;
    }
    EXPECT_LT(worstLegendreError<8>(), 1e-14);
    EXPECT_LT(worstLegendreError<12>(), 1e-14);
    EXPECT_LT(worstLegendreError<16>(), 1e-14);
    EXPECT_LT(worstLegendreError<24>(), 1e-14);
}

// Each product rule on prisms at the edge of its range (s = longest edge^2 /
// (4 nearest vertex distance^2) just below its limit), where its error is
// largest: within a few times the error sought of a prism, against the
// long-double quadrature. Triangles of three shapes in eight directions,
// under sloping and flat faces above, below and across the station level.
TEST(PrismKernel, EachProductRuleIsAccurateAtTheEdgeOfItsRange) {
    using namespace prismkernel;
    const double shapes[3][3][2] = {
        {{0, 0}, {1, 0}, {0.5, 0.866}}, {{0, 0}, {1, 0}, {0, 1}}, {{0, 0}, {1, 0.1}, {0.3, 0.35}}};
    // Height at the first vertex (times the distance) and slopes; the last
    // two cross the station level inside the triangle.
    const double faces[5][3] = {
        {0.1, 0.3, -0.2}, {-0.15, 0.05, 0.1}, {0.04, 0, 0}, {0, 0.3, -0.6}, {0, -0.2, 0.4}};
    for (int rule = 0; rule < RULE_COUNT; ++rule) {
        double worst = 0.0;
        for (const auto& shape : shapes) {
            double longest = 0.0;
            for (int k = 0; k < 3; ++k) {
                const int j = k == 2 ? 0 : k + 1;
                longest = std::max(
                    longest, std::hypot(shape[j][0] - shape[k][0], shape[j][1] - shape[k][1]));
            }
            // The nearest vertex, the first, this far away.
            const double distance = longest / (2.0 * std::sqrt(0.999 * RULE_S_LIMIT[rule]));
            for (int direction = 0; direction < 8; ++direction) {
                const double angle = 0.785398 * direction + 0.1;
                const double c = std::cos(angle), s = std::sin(angle);
                for (const auto& face : faces) {
                    double x[3], y[3], z[3];
                    for (int k = 0; k < 3; ++k) {
                        // Along and across the direction, the triangle beyond
                        // its first vertex.
                        const double along = distance + shape[k][0];
                        const double across = shape[k][1] - 0.3;
                        x[k] = along * c - across * s;
                        y[k] = along * s + across * c;
                        z[k] = distance * face[0] + face[1] * (shape[k][0] - 0.4) +
                               face[2] * (shape[k][1] - 0.2);
                    }
                    const PrismLanes lanes{
                        {&x[0], &x[1], &x[2]}, {&y[0], &y[1], &y[2]}, {&z[0], &z[1], &z[2]}};
                    double value = 0.0;
                    evaluateFormScalar(FIRST_RULE_FORM + rule, lanes, &value, 1);
                    worst = std::max(worst, relativeError(value, extendedPrismIntegral(x, y, z)));
                }
            }
        }
        EXPECT_LT(worst, 4 * TARGET_ERROR) << "rule " << RULES[rule];
    }
}

TEST(PrismKernel, VertexOrderAndMirrorSymmetries) {
    // The integral depends neither on the order of the vertices, nor on the
    // side of the station level the face lies on, nor on reflecting or
    // rotating the whole configuration about the station. Tolerance: 1e-12,
    // or the bound of the accuracy test where the prism's plan and top
    // integrals nearly cancel.
    for (const auto& p : TABLE) {
        const double value = attraction(p);
        const double tolerance =
            (relativeError(value, reference(p)) < 1e-13 ? 1e-12 : 4e-8) * value;
        for (const PrismImage& image : symmetryImages(p))
            EXPECT_NEAR(attraction(image.prism), value, tolerance) << p.what << ", " << image.how;
    }
}

// Prisms for the comparison of the paths: the table, the degenerate cases, and
// random prisms with vertices at the station, on the axes and far away.
std::vector<Prism> manyPrisms() {
    std::vector<Prism> prisms(std::begin(TABLE), std::end(TABLE));
    prisms.push_back({{0, 1, 2}, {0, 1, 2}, {0.1, 0.5, 0.2}, "on a line"});
    prisms.push_back({{0, 1, 0}, {0, 0, 1}, {0, 0, 0}, "no height"});
    prisms.push_back({{0, 1, 0}, {0, 0, 1}, {1e-7, 1e-7, 1e-7}, "at the level"});
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> across(-3.0, 3.0);
    std::uniform_real_distribution<double> far(-50.0, 50.0);
    std::uniform_real_distribution<double> height(-0.3, 0.6);
    std::uniform_int_distribution<int> kind(0, 4);
    for (int i = 0; i < 997; ++i) {
        Prism p{};
        p.what = "random";
        for (int k = 0; k < 3; ++k) {
            p.x[k] = i % 7 == 0 ? far(random) : across(random);
            p.y[k] = across(random);
            p.z[k] = height(random);
        }
        switch (kind(random)) {
            case 0:  // the station a vertex
                p.x[0] = p.y[0] = 0.0;
                break;
            case 1:  // a vertex on an axis
                p.y[1] = 0.0;
                break;
            case 2:  // a flat face
                p.z[1] = p.z[2] = p.z[0];
                break;
            default:
                break;
        }
        prisms.push_back(p);
    }
    // Small triangles away from the station (its product rules of every
    // order) and thin ones with the station as a vertex at the station level
    // (its rules along the far edge).
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 300; ++i) {
        Prism p{};
        p.what = i % 2 == 0 ? "random, away from the station" : "random, the station a vertex";
        const double distance = 0.05 * std::pow(800.0, unit(random));
        const double size = distance * 0.4 * std::pow(1e-3, unit(random));
        const double angle = 6.283185307179586 * unit(random);
        for (int k = 0; k < 3; ++k) {
            p.x[k] = distance * std::cos(angle) + size * (unit(random) - 0.5);
            p.y[k] = distance * std::sin(angle) + size * (unit(random) - 0.5);
            p.z[k] = 0.02 * distance * height(random);
        }
        if (i % 2 == 1)
            p.x[0] = p.y[0] = p.z[0] = 0.0;
        prisms.push_back(p);
    }
    return prisms;
}

TEST(PrismKernel, EveryPathGivesTheBitsOfTheScalarPath) {
    const std::vector<Prism> prisms = manyPrisms();
    // Batches of every length around the vector widths: the padding must not
    // change any value.
    for (const KernelPath path : {KernelPath::Scalar, KernelPath::Avx2, KernelPath::Avx512}) {
        if (!kernelPathAvailable(path)) {
            // Taken on processors with it; this one lacks it.
            std::printf("[ SKIPPED  ] %s: not on this processor\n", kernelPathName(path));
            continue;
        }
        for (const std::size_t length :
             {std::size_t{1}, std::size_t{3}, std::size_t{8}, std::size_t{13}, prisms.size()}) {
            PrismBatch batch;
            for (std::size_t i = 0; i < length; ++i)
                batch.add(prisms[i].x, prisms[i].y, prisms[i].z);
            std::vector<double> values;
            batch.evaluate(values, path);
            ASSERT_EQ(values.size(), length);
            for (std::size_t i = 0; i < length; ++i) {
                const double alone = attraction(prisms[i]);
                ASSERT_EQ(std::memcmp(&alone, &values[i], sizeof alone), 0)
                    << kernelPathName(path) << ", prism " << i << " (" << prisms[i].what
                    << "): " << alone << " " << values[i];
            }
        }
    }
}

// Each form's function on each path against the scalar path's, prism by
// prism, whatever the form the prism would choose: the tables of the paths
// must name the same rule at every place.
TEST(PrismKernel, EveryFormOnEveryPathGivesTheBitsOfTheScalarPath) {
    using namespace prismkernel;
    const std::vector<Prism> prisms = manyPrisms();
    const std::size_t count = prisms.size() / 8 * 8;
    std::vector<double> lanes[9];
    for (std::size_t i = 0; i < count; ++i) {
        for (int k = 0; k < 3; ++k) {
            lanes[k].push_back(prisms[i].x[k]);
            lanes[3 + k].push_back(prisms[i].y[k]);
            lanes[6 + k].push_back(prisms[i].z[k]);
        }
    }
    const PrismLanes view{{lanes[0].data(), lanes[1].data(), lanes[2].data()},
                          {lanes[3].data(), lanes[4].data(), lanes[5].data()},
                          {lanes[6].data(), lanes[7].data(), lanes[8].data()}};
    for (int form = 0; form < FORM_COUNT; ++form) {
        std::vector<double> scalar(count), vector(count);
        evaluateFormScalar(form, view, scalar.data(), count);
        for (const KernelPath path : {KernelPath::Avx2, KernelPath::Avx512}) {
            if (!kernelPathAvailable(path))
                continue;
            std::fill(vector.begin(), vector.end(), -1.0);
            if (path == KernelPath::Avx2)
                evaluateFormAvx2(form, view, vector.data(), count);
            else
                evaluateFormAvx512(form, view, vector.data(), count);
            for (std::size_t i = 0; i < count; ++i) {
                const bool bothNan = std::isnan(scalar[i]) && std::isnan(vector[i]);
                ASSERT_TRUE(bothNan || std::memcmp(&scalar[i], &vector[i], sizeof(double)) == 0)
                    << kernelPathName(path) << ", form " << form << ", prism " << i << ": "
                    << scalar[i] << " " << vector[i];
            }
        }
    }
}

TEST(PrismKernel, BatchTakesMorePrismsAfterAnEvaluation) {
    const std::vector<Prism> prisms = manyPrisms();
    PrismBatch batch;
    std::vector<double> values;
    batch.add(prisms[0].x, prisms[0].y, prisms[0].z);
    batch.evaluate(values);
    batch.add(prisms[1].x, prisms[1].y, prisms[1].z);
    batch.evaluate(values);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[1], attraction(prisms[1]));
    batch.clear();
    EXPECT_EQ(batch.size(), 0u);
}

}  // namespace
}  // namespace korvel
