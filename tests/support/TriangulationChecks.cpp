/*
 * Checks a finished triangulation from its tables, using long double so that rounding in the
 * checks stays small beside that of the double values tested. One check covers structure (triangle
 * count, vertex order, edge sharing and total area), another counts vertices lying inside
 * circumcircles, and a third compares two triangulations bit by bit. Triangles and vertices are
 * numbered from 1; vertices 1 to 3 are the corners of the enclosing triangle and the n points
 * follow as 4 to n + 3. The circle counts index the tables without testing the vertex numbers, so
 * the structure check belongs before them.
 */
#include "tests/support/TriangulationChecks.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "surface/CircleThrough.hpp"

namespace korvel::checks {
namespace {

using Real = long double;

// Positive when a, b, c run counter-clockwise: (0,0), (1,0), (0,1) gives 1, and swapping the last
// two gives -1. Each difference is widened before subtracting, so it is not first rounded to
// double.
Real twiceSignedArea(const ElevationPoint& a, const ElevationPoint& b, const ElevationPoint& c) {
    return (Real(b.x) - a.x) * (Real(c.y) - a.y) - (Real(b.y) - a.y) * (Real(c.x) - a.x);
}

// Whether d lies strictly inside the circle through a, b, c by more than the
// rounding margin (see delaunayViolations).
bool inCircleBeyondMargin(const ElevationPoint& a, const ElevationPoint& b, const ElevationPoint& c,
                          const ElevationPoint& d, Real orientation) {
    // Taking d as the origin leaves only coordinate differences in the determinant. If d coincides
    // with a, b or c, every term becomes zero and d is not counted as inside.
    const Real adx = Real(a.x) - d.x, ady = Real(a.y) - d.y;
    const Real bdx = Real(b.x) - d.x, bdy = Real(b.y) - d.y;
    const Real cdx = Real(c.x) - d.x, cdy = Real(c.y) - d.y;
    const Real al = adx * adx + ady * ady;
    const Real bl = bdx * bdx + bdy * bdy;
    const Real cl = cdx * cdx + cdy * cdy;
    const Real t1 = al * (bdx * cdy - cdx * bdy);
    const Real t2 = bl * (cdx * ady - adx * cdy);
    const Real t3 = cl * (adx * bdy - bdx * ady);
    // Positive when d lies inside the circle of a counter-clockwise a, b, c.
    const Real inCircle = (orientation > 0 ? 1 : -1) * (t1 + t2 + t3);
    // The same sum with every product made positive measures how large the terms were before they
    // cancelled. The margin is a fraction of it, so the verdict does not depend on the scale of
    // the coordinates.
    const Real permanent = al * (std::fabs(bdx * cdy) + std::fabs(cdx * bdy)) +
                           bl * (std::fabs(cdx * ady) + std::fabs(adx * cdy)) +
                           cl * (std::fabs(adx * bdy) + std::fabs(bdx * ady));
    return inCircle > 1e-10L * permanent;
}

}  // namespace

CheckResult isValidTriangulation(const Triangulation& t, int n) {
    // The enclosing triangle alone is one triangle, and each inserted point adds two, whether it
    // splits one triangle into three or two into four. Three points therefore give 7.
    if (t.triangleCount != 1 + 2 * n) {
        return CheckResult::failed()
               << "triangleCount " << t.triangleCount << ", expected " << 1 + 2 * n;
    }
    // Every edge as one key (lower vertex in the high half), sorted so that
    // an edge's uses stand together: cheaper than a map in the fuzz harness,
    // which runs this on every input.
    std::vector<std::uint64_t> edges;
    edges.reserve(3 * static_cast<std::size_t>(t.triangleCount));
    // Both triangles at an edge yield the same key only because the vertices are checked to ascend
    // before any key is made.
    const auto edgeKey = [](std::int32_t a, std::int32_t b) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
               static_cast<std::uint32_t>(b);
    };
    Real areaSum = 0;
    for (int s = 1; s <= t.triangleCount; ++s) {
        const Triangle& tr = t.triangles[s];
        // Tested before the vertices are read, so a bad number never becomes an index. Strict
        // ascent also rules out a repeated vertex.
        if (!(1 <= tr.v1 && tr.v1 < tr.v2 && tr.v2 < tr.v3 && tr.v3 <= n + 3)) {
            return CheckResult::failed()
                   << "slot " << s << " has vertices " << tr.v1 << ", " << tr.v2 << ", " << tr.v3;
        }
        const Real area =
            std::fabs(twiceSignedArea(t.vertices[tr.v1], t.vertices[tr.v2], t.vertices[tr.v3])) / 2;
        // Written as a negation so that a NaN area fails as well.
        if (!(area > 0)) {
            return CheckResult::failed() << "slot " << s << " (" << tr.v1 << ", " << tr.v2 << ", "
                                         << tr.v3 << ") has zero area";
        }
        areaSum += area;
        edges.push_back(edgeKey(tr.v1, tr.v2));
        edges.push_back(edgeKey(tr.v1, tr.v3));
        edges.push_back(edgeKey(tr.v2, tr.v3));
    }
    std::sort(edges.begin(), edges.end());
    for (std::size_t k = 0; k < edges.size();) {
        std::size_t next = k + 1;
        while (next < edges.size() && edges[next] == edges[k])
            ++next;
        const auto first = static_cast<std::int32_t>(edges[k] >> 32);
        const auto second = static_cast<std::int32_t>(edges[k] & 0xFFFFFFFFU);
        const std::size_t uses = next - k;
        // The second vertex is the larger, so at most 3 means that both ends are enclosing
        // corners. Such an edge has a triangle on one side only; any other edge needs two.
        const bool outer = second <= 3;
        if (uses != (outer ? 1U : 2U)) {
            return CheckResult::failed() << "edge (" << first << ", " << second << ") belongs to "
                                         << uses << " triangles";
        }
        k = next;
    }
    // Matching edges alone would not reveal triangles folded over each other. Since the areas are
    // added unsigned, an overlap makes the sum too large. For an extent of 2 the expected total is
    // 72; with no points the sum is not compared.
    if (n >= 1) {
        const Real d = t.extent;
        const Real enclosing = 18 * d * d;
        if (std::fabs(areaSum - enclosing) > 1e-12L * enclosing) {
            return CheckResult::failed()
                   << "areas add up to " << double(areaSum) << ", not " << double(enclosing);
        }
    }
    return CheckResult();
}

namespace {

// Counts pairs of triangle and vertex, so one vertex inside two circles counts twice.
int countViolations(const Triangulation& t, int n, bool withinBandAllowed) {
    // Vertices ordered by x, so that only those within the x extent of a
    // circle (widened far beyond any rounding of its centre) are tested.
    std::vector<int> byX(n + 3);
    for (int v = 1; v <= n + 3; ++v)
        byX[v - 1] = v;
    std::sort(byX.begin(), byX.end(),
              [&](int l, int r) { return t.vertices[l].x < t.vertices[r].x; });

    int violations = 0;
    for (int s = 1; s <= t.triangleCount; ++s) {
        const Triangle& tr = t.triangles[s];
        const ElevationPoint& a = t.vertices[tr.v1];
        const ElevationPoint& b = t.vertices[tr.v2];
        const ElevationPoint& c = t.vertices[tr.v3];
        const Real orientation = twiceSignedArea(a, b, c);
        if (orientation == 0) {
            ++violations;  // a zero-area triangle has no circle to be empty
            continue;
        }
        // Circumcentre from the vertices: a + u with u solving
        // 2 u . (b - a) = |b - a|^2 and 2 u . (c - a) = |c - a|^2.
        const Real bx = Real(b.x) - a.x, by = Real(b.y) - a.y;
        const Real cx = Real(c.x) - a.x, cy = Real(c.y) - a.y;
        const Real bl = bx * bx + by * by, cl = cx * cx + cy * cy;
        // Cramer's rule, with the signed area as determinant, so either orientation gives the same
        // centre. For (0,0), (2,0), (0,2) the determinant is 4 and u is (8/8, 8/8) = (1,1).
        const Real ux = (cy * bl - by * cl) / (2 * orientation);
        const Real uy = (bx * cl - cx * bl) / (2 * orientation);
        const Real radius = std::sqrt(ux * ux + uy * uy);
        const Real centreX = a.x + ux;
        const Real centreY = a.y + uy;
        // A vertex inside the circle has a positive difference below, so -1 still counts it when
        // rounding brings that difference slightly under zero.
        const Real allowed =
            withinBandAllowed ? 2 * Real(circleBand(a, b, c, t.circles[s])) : Real(-1);
        const Real reach = radius * (1 + 1e-6L) + 1e-9L;
        // The search relies on byX being sorted by x. For a circle of radius 1 centred at x = 5,
        // only vertices from about 4 to 6 are visited.
        const auto first = std::lower_bound(byX.begin(), byX.end(), centreX - reach,
                                            [&](int v, Real x) { return t.vertices[v].x < x; });
        for (auto it = first; it != byX.end() && t.vertices[*it].x <= centreX + reach; ++it) {
            const int v = *it;
            if (v == tr.v1 || v == tr.v2 || v == tr.v3)
                continue;
            if (!inCircleBeyondMargin(a, b, c, t.vertices[v], orientation))
                continue;
            const Real dx = Real(t.vertices[v].x) - centreX;
            const Real dy = Real(t.vertices[v].y) - centreY;
            // The depth is a difference of squares, not a distance. With radius 5, a vertex 4.9
            // from the centre gives 25 - 24.01 = 0.99, which counts if the band is 0.3 (allowed
            // 0.6) but not if it is 0.5.
            if (radius * radius - (dx * dx + dy * dy) > allowed)
                ++violations;
        }
    }
    return violations;
}

}  // namespace

int delaunayViolations(const Triangulation& t, int n) {
    return countViolations(t, n, false);
}

int delaunayViolationsBeyondBand(const Triangulation& t, int n) {
    return countViolations(t, n, true);
}

namespace {

// Stricter than ==: 0.0 and -0.0 differ, while two NaNs with the same bits agree.
bool sameBits(double l, double r) {
    return std::bit_cast<std::uint64_t>(l) == std::bit_cast<std::uint64_t>(r);
}

}  // namespace

CheckResult identicalTables(const Triangulation& expected, const Triangulation& actual) {
    if (expected.triangleCount != actual.triangleCount) {
        return CheckResult::failed() << "triangleCount " << actual.triangleCount << ", expected "
                                     << expected.triangleCount;
    }
    if (!sameBits(expected.extent, actual.extent)) {
        return CheckResult::failed()
               << "extent " << actual.extent << ", expected " << expected.extent;
    }
    // The loops below index both triangulations by the expected sizes, so unequal sizes must
    // return first. They cover whole tables, including slot 0 and slots past triangleCount.
    if (expected.vertices.size() != actual.vertices.size() ||
        expected.triangles.size() != actual.triangles.size() ||
        expected.circles.size() != actual.circles.size()) {
        return CheckResult::failed() << "tables of different sizes";
    }
    for (std::size_t v = 0; v < expected.vertices.size(); ++v) {
        const ElevationPoint& e = expected.vertices[v];
        const ElevationPoint& a = actual.vertices[v];
        if (!sameBits(e.x, a.x) || !sameBits(e.y, a.y) || !sameBits(e.z, a.z)) {
            return CheckResult::failed() << "vertex " << v << " differs";
        }
    }
    for (std::size_t s = 0; s < expected.triangles.size(); ++s) {
        const Triangle& e = expected.triangles[s];
        const Triangle& a = actual.triangles[s];
        if (!(e == a)) {
            return CheckResult::failed()
                   << "slot " << s << " holds (" << a.v1 << ", " << a.v2 << ", " << a.v3
                   << "), expected (" << e.v1 << ", " << e.v2 << ", " << e.v3 << ")";
        }
        const Circumcircle& ec = expected.circles[s];
        const Circumcircle& ac = actual.circles[s];
        if (!sameBits(ec.centreX, ac.centreX) || !sameBits(ec.centreY, ac.centreY) ||
            !sameBits(ec.radiusSquared, ac.radiusSquared)) {
            return CheckResult::failed() << "circle of slot " << s << " differs";
        }
    }
    return CheckResult();
}

int innerTriangleCount(const Triangulation& t) {
    int count = 0;
    for (int s = 1; s <= t.triangleCount; ++s) {
        // v1 is the smallest vertex of a valid triangle, so 4 or more means that no enclosing
        // corner is used: (4, 5, 9) counts, (2, 5, 9) does not.
        if (t.triangles[s].v1 >= 4)
            ++count;
    }
    return count;
}

}  // namespace korvel::checks
