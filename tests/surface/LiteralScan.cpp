/*
 * Builds a triangulation by inserting the points one at a time into a large starting triangle.
 * Each insertion scans the circles of the existing triangles, deletes those whose circle holds the
 * new point, and joins the edges left around the hole to that point. Triangle slots come from a
 * stack, so the scan must finish before new triangles are stored.
 */
#include "tests/surface/LiteralScan.hpp"

#include <vector>

namespace korvel::test {

LiteralResult literalTriangulation(const PointSet& points, int n) {
    LiteralResult out;
    Triangulation& t = out.tables;
    auto& v = t.vertices;
    std::vector<int> stack;  // top at the back
    // Pushed in descending order, so slot 2 is handed out first; slot 1 holds the starting
    // triangle.
    for (int s = MAX_TRIANGLES; s >= 2; --s)
        stack.push_back(s);
    t.triangles[1] = {1, 2, 3};
    t.triangleCount = 1;

    double xmin = 99999.8984375, ymin = 99999.8984375;
    double xmax = -99999.8984375, ymax = -99999.8984375;
    for (int k = 1; k <= n; ++k) {
        v[k + 3] = points.point(k);
        if (v[k + 3].x > xmax)
            xmax = v[k + 3].x;
        if (v[k + 3].x < xmin)
            xmin = v[k + 3].x;
        if (v[k + 3].y > ymax)
            ymax = v[k + 3].y;
        if (v[k + 3].y < ymin)
            ymin = v[k + 3].y;
    }
    double d = xmax - xmin;
    if (ymax - ymin > d)
        d = ymax - ymin;
    t.extent = d;
    // Vertices 1 to 3 enclose the data: with d = 1 the legs are 6 long, and every point lies 1 to
    // 2 from the corner along both axes.
    v[1] = {xmin - d, ymin - d, 0.0};
    v[2] = {v[1].x + 6.0 * d, v[1].y, 0.0};
    v[3] = {v[1].x, v[1].y + 6.0 * d, 0.0};
    t.circles[1] = {v[1].x + 3.0 * d, v[1].y + 3.0 * d, (3.0 * d) * (3.0 * d) * 2.0};

    std::vector<std::pair<int, int>> edges;
    for (int p = 4; p <= n + 3; ++p) {
        edges.clear();
        int deleted = 0;
        const int m = t.triangleCount;
        for (int j = 1; j <= m; ++j) {
            const double dx = v[p].x - t.circles[j].centreX;
            double r = t.circles[j].radiusSquared - dx * dx;
            // The strict comparison makes a point exactly on the circle count as inside.
            if (r < 0)
                continue;
            const double dy = v[p].y - t.circles[j].centreY;
            r = r - dy * dy;
            if (r < 0)
                continue;
            stack.push_back(j);
            ++deleted;
            const Triangle& tr = t.triangles[j];
            for (const auto& e :
                 {std::pair{tr.v1, tr.v2}, std::pair{tr.v1, tr.v3}, std::pair{tr.v2, tr.v3}}) {
                bool found = false;
                for (std::size_t i = 0; i < edges.size(); ++i) {
                    // Pairs compare in order, which works because every triangle stores its
                    // vertices ascending: p exceeds all earlier numbers.
                    if (edges[i] == e) {
                        edges.erase(edges.begin() + static_cast<long>(i));
                        found = true;
                        break;
                    }
                }
                if (!found)
                    edges.push_back(e);
            }
        }
        // Two deleted triangles sharing an edge leave 6 - 2 = 4 edges, which is 2 + 2.
        if (static_cast<int>(edges.size()) != deleted + 2) {
            if (out.brokenInsertions++ == 0)
                out.firstBrokenVertex = p;
        }
        for (const auto& [a, b] : edges) {
            if (stack.empty())
                break;
            const int s = stack.back();
            stack.pop_back();
            t.triangles[s] = {a, b, p};
            const double d1x = v[a].x - v[p].x, d1y = v[a].y - v[p].y;
            const double d2x = v[b].x - v[p].x, d2y = v[b].y - v[p].y;
            const double c1 = (v[a].x + v[p].x) * d1x / 2 + (v[a].y + v[p].y) * d1y / 2;
            const double c2 = (v[b].x + v[p].x) * d2x / 2 + (v[b].y + v[p].y) * d2y / 2;
            double det = d1x * d2y - d1y * d2x;
            // Collinear a, b and p would otherwise divide by zero.
            if (det == 0)
                det = 1.0000000036274937e-15;
            Circumcircle& c = t.circles[s];
            c.centreX = (c1 * d2y - c2 * d1y) / det;
            c.centreY = (d1x * c2 - d2x * c1) / det;
            const double ex = v[p].x - c.centreX, ey = v[p].y - c.centreY;
            c.radiusSquared = ex * ex + ey * ey;
        }
        // Reusing the freed slots plus two new ones keeps slots 1 to triangleCount filled for the
        // next scan.
        t.triangleCount += 2;
    }
    return out;
}

}  // namespace korvel::test
