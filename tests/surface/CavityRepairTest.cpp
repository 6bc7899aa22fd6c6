#include "surface/CavityRepair.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "surface/CircleThrough.hpp"
#include "surface/Triangulator.hpp"
#include "tests/surface/PointPatterns.hpp"
#include "tests/surface/TriangulationAssertions.hpp"

namespace korvel {
namespace {

using test::isValidTriangulation;

// A triangulation of all points but the last, with the last one placed as the
// next vertex p, ready to be inserted by hand with a given cavity.
class CavityRepairTest : public ::testing::Test {
  protected:
    void prepare(const std::vector<ElevationPoint>& list) {
        n = static_cast<int>(list.size());
        const PointSet points = test::toPointSet(list);
        NoComputationEvents quiet;
        Triangulator triangulator;
        // The enclosing triangle is sized for all n points, then the last one
        // is left out of the insertion.
        triangulator.triangulate(points, n, full, quiet);
        triangulator.triangulate(points, n - 1, t, quiet);
        p = n + 3;
        t.vertices[p] = list.back();
    }

    // The slots whose circles contain p: the cavity of the plain scan.
    std::vector<std::int32_t> scanCavity() const {
        std::vector<std::int32_t> cavity;
        for (int j = 1; j <= t.triangleCount; ++j) {
            if (circleContains(t.circles[j], t.vertices[p].x, t.vertices[p].y))
                cavity.push_back(j);
        }
        return cavity;
    }

    // The boundary of a cavity, as the insertion lists it.
    std::vector<Edge> holeOf(const std::vector<std::int32_t>& cavity) const {
        std::vector<Edge> edges;
        auto toggle = [&](int a, int b) {
            const auto it = std::find(edges.begin(), edges.end(), Edge{a, b});
            if (it != edges.end()) {
                edges.erase(it);
            } else {
                edges.push_back({a, b});
            }
        };
        for (const int slot : cavity) {
            const Triangle& tr = t.triangles[slot];
            toggle(tr.v1, tr.v2);
            toggle(tr.v1, tr.v3);
            toggle(tr.v2, tr.v3);
        }
        return edges;
    }

    bool validHole(const std::vector<std::int32_t>& cavity) {
        const std::vector<Edge> hole = holeOf(cavity);
        return repair.isValidHole(t, p, cavity, hole.data(), hole.size());
    }

    // Deletes the cavity's triangles and joins p to the edges of the hole,
    // refilling the cavity's slots and then two new ones.
    ::testing::AssertionResult insertWith(const std::vector<std::int32_t>& cavity) {
        std::vector<std::pair<int, int>> edges;
        auto toggle = [&](int a, int b) {
            const auto it = std::find(edges.begin(), edges.end(), std::pair{a, b});
            if (it != edges.end()) {
                edges.erase(it);
            } else {
                edges.emplace_back(a, b);
            }
        };
        for (const int slot : cavity) {
            const Triangle& tr = t.triangles[slot];
            toggle(tr.v1, tr.v2);
            toggle(tr.v1, tr.v3);
            toggle(tr.v2, tr.v3);
        }
        if (edges.size() != cavity.size() + 2) {
            return ::testing::AssertionFailure()
                   << edges.size() << " hole edges for " << cavity.size() << " triangles";
        }
        std::vector<int> slots(cavity.begin(), cavity.end());
        slots.push_back(t.triangleCount + 1);
        slots.push_back(t.triangleCount + 2);
        for (std::size_t i = 0; i < edges.size(); ++i) {
            const auto [a, b] = edges[i];
            t.triangles[slots[i]] = {a, b, p};
            t.circles[slots[i]] = circleThrough(t.vertices[a], t.vertices[b], t.vertices[p]);
        }
        t.triangleCount += 2;
        return isValidTriangulation(t, n);
    }

    CavityRepair repair;
    Triangulation full;
    Triangulation t;
    int n = 0;
    std::int32_t p = 0;
};

TEST_F(CavityRepairTest, ConsistentCavityIsKept) {
    prepare(test::randomPoints(40, 21, 5.0));
    const auto exact = scanCavity();
    auto cavity = exact;
    repair.repair(t, p, t.triangleCount, cavity);
    EXPECT_EQ(cavity, exact);
    EXPECT_TRUE(insertWith(cavity));
}

// A triangle whose circle seems to hold p although it is not connected to
// the rest of the hole.
TEST_F(CavityRepairTest, DisconnectedTriangleIsLeftOut) {
    prepare(test::randomPoints(40, 22, 5.0));
    const auto exact = scanCavity();
    auto cavity = exact;
    std::int32_t far = 0;
    for (int j = 1; j <= t.triangleCount && far == 0; ++j) {
        const Triangle& tr = t.triangles[j];
        bool touches = false;
        for (const int k : exact) {
            const Triangle& o = t.triangles[k];
            for (const int v : {tr.v1, tr.v2, tr.v3})
                touches |= v == o.v1 || v == o.v2 || v == o.v3;
        }
        if (!touches)
            far = j;
    }
    ASSERT_NE(far, 0);
    cavity.push_back(far);
    std::sort(cavity.begin(), cavity.end());
    repair.repair(t, p, t.triangleCount, cavity);
    EXPECT_EQ(cavity, exact);
    EXPECT_TRUE(insertWith(cavity));
}

// No circle seemed to hold p: the triangle that contains it must go all the
// same.
TEST_F(CavityRepairTest, EmptyCavityGetsTheContainingTriangle) {
    prepare(test::randomPoints(40, 23, 5.0));
    std::vector<std::int32_t> cavity;
    repair.repair(t, p, t.triangleCount, cavity);
    EXPECT_FALSE(cavity.empty());
    EXPECT_TRUE(insertWith(cavity));
}

// Every triangle seemed to hold p: the hole would swallow every vertex. The
// repair must shrink it to a star-shaped hole that encloses none.
TEST_F(CavityRepairTest, CavityOfEverythingShrinksToAValidHole) {
    prepare(test::randomPoints(60, 24, 5.0));
    std::vector<std::int32_t> cavity;
    for (int j = 1; j <= t.triangleCount; ++j)
        cavity.push_back(j);
    repair.repair(t, p, t.triangleCount, cavity);
    EXPECT_LT(cavity.size(), static_cast<std::size_t>(t.triangleCount));
    EXPECT_TRUE(insertWith(cavity));
}

// A neighbour of the true hole that p cannot see across its far edges:
// joining p to them would fold triangles over each other, although the edge
// count would still match. It is given up.
TEST_F(CavityRepairTest, NeighbourHiddenFromThePointIsLeftOut) {
    prepare(test::randomPoints(40, 25, 5.0));
    const auto exact = scanCavity();
    const ElevationPoint& pp = t.vertices[p];
    // Twice the signed area of (a, b, c).
    auto turn = [&](int a, int b, const ElevationPoint& c) {
        const ElevationPoint& pa = t.vertices[a];
        const ElevationPoint& pb = t.vertices[b];
        return (pb.x - pa.x) * (c.y - pa.y) - (pb.y - pa.y) * (c.x - pa.x);
    };
    std::int32_t hidden = 0;
    for (int j = 1; j <= t.triangleCount && hidden == 0; ++j) {
        if (std::find(exact.begin(), exact.end(), j) != exact.end())
            continue;
        const Triangle& tr = t.triangles[j];
        const int v[3] = {tr.v1, tr.v2, tr.v3};
        int sharedEdges = 0;
        bool farEdgeHidden = false;
        for (int e = 0; e < 3; ++e) {
            const int a = v[e], b = v[(e + 1) % 3], w = v[(e + 2) % 3];
            bool shared = false;
            for (const int k : exact) {
                const Triangle& o = t.triangles[k];
                const auto has = [&](int x) { return x == o.v1 || x == o.v2 || x == o.v3; };
                shared |= has(a) && has(b);
            }
            if (shared) {
                ++sharedEdges;
            } else if (turn(a, b, t.vertices[w]) * turn(a, b, pp) <= 0) {
                farEdgeHidden = true;  // p on the other side of (a, b) from the triangle
            }
        }
        if (sharedEdges == 1 && farEdgeHidden)
            hidden = j;
    }
    ASSERT_NE(hidden, 0);
    auto cavity = exact;
    cavity.push_back(hidden);
    std::sort(cavity.begin(), cavity.end());
    EXPECT_EQ(holeOf(cavity).size(), cavity.size() + 2);  // the count alone does not tell
    EXPECT_FALSE(validHole(cavity));
    EXPECT_TRUE(validHole(exact));
    repair.repair(t, p, t.triangleCount, cavity);
    EXPECT_EQ(cavity, exact);
    EXPECT_TRUE(insertWith(cavity));
}

// A tie taken as a point on the circle can put p on the line of a boundary
// edge: joining p to it would make a triangle of zero area although the edge
// count matches. By hand: the points (0, 0), (0, 2), (2, 0), (2, 2), (4, 0)
// are vertices 4-8, and p = (3, 0) lies on the edge from (2, 0) to (4, 0),
// so the two triangles on that edge form the hole. Adding the square's lower
// triangle (4, 6, 7) gives three triangles and five edges, but its edge from
// (0, 0) to (2, 0) lies on p's line: not a valid hole, and the repair gives
// that triangle up.
TEST_F(CavityRepairTest, PointOnTheLineOfABoundaryEdgeIsNotAValidHole) {
    prepare({{0, 0, 0}, {0, 2, 0}, {2, 0, 0}, {2, 2, 0}, {4, 0, 0}, {3, 0, 0}});
    const auto exact = scanCavity();
    ASSERT_EQ(exact.size(), 2u);
    EXPECT_TRUE(validHole(exact));
    auto withEdge = exact;
    for (int j = 1; j <= t.triangleCount; ++j) {
        if (t.triangles[j] == Triangle{4, 6, 7})
            withEdge.push_back(j);
    }
    ASSERT_EQ(withEdge.size(), 3u);
    std::sort(withEdge.begin(), withEdge.end());
    EXPECT_EQ(holeOf(withEdge).size(), withEdge.size() + 2);
    EXPECT_FALSE(validHole(withEdge));
    repair.repair(t, p, t.triangleCount, withEdge);
    EXPECT_EQ(withEdge, exact);
    EXPECT_TRUE(insertWith(withEdge));
}

// p close to the centre vertex of a regular hexagon, with all six triangles
// around that vertex offered as the hole: the hole would enclose the vertex
// and lose it. By hand (the centre is vertex 4, p = (0.1, 0.05) lies in the
// triangle towards 0 and 60 degrees): giving up one triangle around the
// centre opens it, the visibility rule then gives up the triangles that p
// cannot see past the centre, and a hole of more than the seed remains.
TEST_F(CavityRepairTest, EnclosedVertexIsKept) {
    std::vector<ElevationPoint> list = {{0, 0, 0}};
    for (int k = 0; k < 6; ++k) {
        const double angle = k * 1.0471975511965976;  // 60 degrees
        list.push_back({std::cos(angle), std::sin(angle), 0.0});
    }
    list.push_back({0.1, 0.05, 0.0});
    prepare(list);
    std::vector<std::int32_t> cavity;
    for (int j = 1; j <= t.triangleCount; ++j) {
        if (t.triangles[j].v1 == 4)
            cavity.push_back(j);
    }
    ASSERT_EQ(cavity.size(), 6u);
    repair.repair(t, p, t.triangleCount, cavity);
    EXPECT_GT(cavity.size(), 1u);
    EXPECT_LT(cavity.size(), 6u);
    EXPECT_TRUE(insertWith(cavity));
}

// p exactly on an edge that two triangles share (all coordinates small
// integers and halves, so the orientations are exact zeros): both go.
TEST_F(CavityRepairTest, PointOnAnEdgeTakesBothTriangles) {
    std::vector<ElevationPoint> list = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}, {3, 1, 0}};
    list.push_back({1, 1, 0});  // on the diagonal of the square, whichever it is
    prepare(list);
    std::vector<std::int32_t> cavity;
    repair.repair(t, p, t.triangleCount, cavity);
    EXPECT_EQ(cavity.size(), 2u);
    EXPECT_TRUE(insertWith(cavity));
}

}  // namespace
}  // namespace korvel
