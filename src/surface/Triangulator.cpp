#include "Triangulator.hpp"

#include <algorithm>
#include <string>

#include "CircleThrough.hpp"
#include "FieldFormat.hpp"

namespace korvel {
namespace {

// Vertex numbers that are a multiple of this get a progress record.
constexpr int PROGRESS_INTERVAL = 50;

// The console record that starts the triangulation: a new line, blinking on.
std::string startRecord() {
    return std::string(" \x1b[5m   WORKING on triangulation of elevations   ") +
           std::string(13, ' ');
}

// Returns to the start of the progress line, blinking off, blanks the line.
std::string closingRecord() {
    return std::string("+\x1b[0m") + std::string(57, ' ');
}

std::string progressRecord(int p, int total) {
    return LineBuilder("+ Triangulating point ").I(p, 4).lit(" of ").I(total, 4).X(18).str();
}

}  // namespace

Triangulator::Triangulator() : freeSlots_(MAX_TRIANGLES, 0) {
    cavity_.reserve(MAX_TRIANGLES);
    edges_.reserve(3 * MAX_TRIANGLES);
}

// The free slot stack holds 2, 3, ..., MAX_TRIANGLES with 2 on top: new slots
// past the end come off it in ascending order once freed slots are used up.
void Triangulator::resetWorkingData() {
    freeCount_ = MAX_TRIANGLES - 1;
    for (int i = 0; i < freeCount_; ++i)
        freeSlots_[i] = MAX_TRIANGLES - i;
    cavity_.clear();
    edges_.clear();
    repairedInsertions_ = 0;
}

void Triangulator::triangulate(const PointSet& points, int n, Triangulation& result,
                               ConsoleSink& console) {
    console.line(startRecord());

    // The point set holds no more than MAX_POINTS points.
    n = std::clamp(n, 0, MAX_POINTS);

    result.vertices.assign(MAX_VERTICES + 1, ElevationPoint{});
    result.triangles.assign(MAX_TRIANGLES + 1, Triangle{});
    result.circles.assign(MAX_TRIANGLES + 1, Circumcircle{});
    resetWorkingData();
    result.triangles[1] = {1, 2, 3};
    result.triangleCount = 1;

    double xmin = BOUNDING_BOX_START;
    double ymin = BOUNDING_BOX_START;
    double xmax = -BOUNDING_BOX_START;
    double ymax = -BOUNDING_BOX_START;
    for (int k = 1; k <= n; ++k) {
        const ElevationPoint point = points.point(k);
        result.vertices[k + 3] = point;
        if (point.x > xmax)
            xmax = point.x;
        if (point.x < xmin)
            xmin = point.x;
        if (point.y > ymax)
            ymax = point.y;
        if (point.y < ymin)
            ymin = point.y;
    }
    double d = xmax - xmin;
    if (ymax - ymin > d)
        d = ymax - ymin;
    result.extent = d;

    // Enclosing right triangle with legs 6D: its hypotenuse runs 2D beyond
    // the far corner of the bounding box, so every point lies strictly
    // inside. Its circle is centred on the hypotenuse.
    ElevationPoint& v1 = result.vertices[1];
    v1 = {xmin - d, ymin - d, 0.0};
    result.vertices[2] = {v1.x + 6.0 * d, v1.y, 0.0};
    result.vertices[3] = {v1.x, v1.y + 6.0 * d, 0.0};
    result.circles[1] = {v1.x + 3.0 * d, v1.y + 3.0 * d, (3.0 * d) * (3.0 * d) * 2.0};

    for (std::int32_t p = 4; p <= n + 3; ++p) {
        if (p % PROGRESS_INTERVAL == 0)
            console.line(progressRecord(p, n + 3));
        insertVertex(p, result);
    }

    console.line(closingRecord());
}

// Inserts vertex p: deletes the triangles whose circles contain it, joins it
// to the edges of the hole, and so adds two live triangles.
void Triangulator::insertVertex(std::int32_t p, Triangulation& t) {
    // Triangles made during this insertion are not examined by it.
    const std::int32_t m = t.triangleCount;
    scanCircles(p, m, t);
    collectHoleEdges(t);

    // With exact arithmetic the hole is a polygon with two more edges than
    // triangles deleted; rounding can break that, and then the hole is
    // rebuilt as a valid one.
    if (edges_.size() != cavity_.size() + 2) {
        repair_.repair(t, p, m, cavity_);
        collectHoleEdges(t);
        ++repairedInsertions_;
    }

    for (const std::int32_t slot : cavity_)
        pushFreeSlot(slot);
    const ElevationPoint& vp = t.vertices[p];
    for (const Edge& e : edges_) {
        const std::int32_t s = popFreeSlot();
        t.triangles[s] = {e.a, e.b, p};
        t.circles[s] = circleThrough(t.vertices[e.a], t.vertices[e.b], vp);
    }
    t.triangleCount += 2;
}

// Every slot 1..m is tested in order against its stored circle; the slots
// whose circles contain vertex p, or pass through it, form the cavity.
void Triangulator::scanCircles(std::int32_t p, std::int32_t m, const Triangulation& t) {
    cavity_.clear();
    const double px = t.vertices[p].x;
    const double py = t.vertices[p].y;
    for (std::int32_t j = 1; j <= m; ++j) {
        if (circleContains(t.circles[j], px, py))
            cavity_.push_back(j);
    }
}

// The boundary of the cavity: the edges of its triangles, in slot order and
// within a triangle as (first, second), (first, third), (second, third)
// vertex; an edge met twice is shared by two deleted triangles and cancels.
void Triangulator::collectHoleEdges(const Triangulation& t) {
    edges_.clear();
    for (const std::int32_t slot : cavity_) {
        const Triangle& tr = t.triangles[slot];
        toggleEdge(tr.v1, tr.v2);
        toggleEdge(tr.v1, tr.v3);
        toggleEdge(tr.v2, tr.v3);
    }
}

// Removes (a, b) from the edge list when it is there, keeping the order of
// the others; otherwise appends it.
void Triangulator::toggleEdge(std::int32_t a, std::int32_t b) {
    const auto found = std::find_if(edges_.begin(), edges_.end(),
                                    [&](const Edge& e) { return e.a == a && e.b == b; });
    if (found != edges_.end()) {
        edges_.erase(found);
    } else {
        edges_.push_back({a, b});
    }
}

void triangulate(const PointSet& points, int n, Triangulation& result, ConsoleSink& console) {
    Triangulator triangulator;
    triangulator.triangulate(points, n, result, console);
}

}  // namespace korvel
