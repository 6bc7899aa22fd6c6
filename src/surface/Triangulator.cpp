#include "surface/Triangulator.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <string>

#include "surface/CircleBatch.hpp"
#include "surface/CircleThrough.hpp"

namespace korvel {
namespace {

// The sweep gives up unreachable circles at every insertion whose vertex
// number is a multiple of this.
constexpr int GIVE_UP_INTERVAL = 4;

// Most toggles of the hole's edges in one insertion: three edges for every
// slot.
constexpr int MAX_EDGE_TOGGLES = 3 * MAX_TRIANGLES;

// Ascending order. A cavity mostly holds a handful of slots, all different;
// for these each slot goes straight to its rank, the number of slots below
// it, which takes no branch on the data (an insertion sort would mispredict
// about once per slot).
void sortSlots(std::vector<std::int32_t>& slots) {
    constexpr std::size_t FEW = 16;
    const std::size_t n = slots.size();
    if (n > FEW) {
        std::sort(slots.begin(), slots.end());
        return;
    }
    std::array<std::int32_t, FEW> unsorted{};
    std::copy(slots.begin(), slots.end(), unsorted.begin());
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t rank = 0;
        for (std::size_t j = 0; j < n; ++j)
            rank += unsorted[j] < unsorted[i] ? 1 : 0;
        slots[rank] = unsorted[i];
    }
}

}  // namespace

Triangulator::Triangulator(CircleSearch search)
    : search_(search),
      freeSlots_(MAX_TRIANGLES, 0),
      hashedEdges_(MAX_EDGE_TOGGLES),
      hashedHole_(MAX_EDGE_TOGGLES + 1),
      hashedOwners_(MAX_EDGE_TOGGLES + 1),
      slotTurns_(MAX_TRIANGLES + 1, 0),
      edgeTurns_(MAX_EDGE_TOGGLES + 1, 0),
      newCircles_(MAX_EDGE_TOGGLES + 1),
      newBands_(MAX_EDGE_TOGGLES + 1, 0.0),
      laneSet_(widestSurfaceLanes()),
      ahead_(MAX_VERTICES + 1),
      bands_(MAX_TRIANGLES + 1, 0.0) {
    cavity_.reserve(MAX_TRIANGLES);
    edges_.reserve(MAX_EDGE_TOGGLES + 2);
}

// The free slot stack holds 2, 3, ..., MAX_TRIANGLES with 2 on top: new slots
// past the end come off it in ascending order once freed slots are used up.
void Triangulator::resetWorkingData() {
    freeCount_ = MAX_TRIANGLES - 1;
    for (int i = 0; i < freeCount_; ++i)
        freeSlots_[i] = MAX_TRIANGLES - i;
    cavity_.clear();
    edges_.clear();
    hole_ = edges_.data();
    holeCount_ = 0;
    front_.clear();
    std::fill(bands_.begin(), bands_.end(), 0.0);
    std::fill(slotTurns_.begin(), slotTurns_.end(), std::int8_t{0});
    close_ = false;
    repairedInsertions_ = 0;
    tieInsertions_ = 0;
    circleTests_ = 0;
}

void Triangulator::triangulate(const PointSet& points, int n, Triangulation& result,
                               ComputationEvents& events) {
    events.phaseStarted(ComputationPhase::Triangulation);

    // The point set holds no more than MAX_POINTS points.
    n = std::clamp(n, 0, MAX_POINTS);

    resetWorkingData();
    prepareTables(points, n, result);
    if (search_ == CircleSearch::Sweep)
        prepareSweep(n, result);

    for (std::int32_t p = 4; p <= n + 3; ++p) {
        if (p % PROGRESS_STEP == 0)
            events.progress(ComputationPhase::Triangulation, p, n + 3);
        insertVertex(p, result);
    }

    events.phaseEnded(ComputationPhase::Triangulation);
}

namespace {

// Empties the tables. A triangulation fills slots 1..triangleCount and
// vertices 1..n + 3 (n = (triangleCount - 1) / 2) and nothing beyond, so
// tables of the full size need only those entries cleared: clearing all of
// them for every station was a tenth of a small station's triangulation.
void clearTables(Triangulation& t) {
    if (t.vertices.size() != MAX_VERTICES + 1 || t.triangles.size() != MAX_TRIANGLES + 1 ||
        t.circles.size() != MAX_TRIANGLES + 1 || t.triangleCount < 0 ||
        t.triangleCount > MAX_TRIANGLES) {
        t.vertices.assign(MAX_VERTICES + 1, ElevationPoint{});
        t.triangles.assign(MAX_TRIANGLES + 1, Triangle{});
        t.circles.assign(MAX_TRIANGLES + 1, Circumcircle{});
        return;
    }
    const std::size_t slots = static_cast<std::size_t>(t.triangleCount) + 1;
    const std::size_t vertices =
        std::min(static_cast<std::size_t>(MAX_VERTICES) + 1,
                 static_cast<std::size_t>(t.triangleCount > 0 ? (t.triangleCount - 1) / 2 : 0) + 4);
    std::fill(t.vertices.begin(), t.vertices.begin() + static_cast<std::ptrdiff_t>(vertices),
              ElevationPoint{});
    std::fill(t.triangles.begin(), t.triangles.begin() + static_cast<std::ptrdiff_t>(slots),
              Triangle{});
    std::fill(t.circles.begin(), t.circles.begin() + static_cast<std::ptrdiff_t>(slots),
              Circumcircle{});
}

}  // namespace

// Empty tables, the vertices, the extent and the enclosing triangle.
void Triangulator::prepareTables(const PointSet& points, int n, Triangulation& t) {
    clearTables(t);
    t.triangles[1] = {1, 2, 3};
    t.triangleCount = 1;

    double xmin = BOUNDING_BOX_START;
    double ymin = BOUNDING_BOX_START;
    double xmax = -BOUNDING_BOX_START;
    double ymax = -BOUNDING_BOX_START;
    for (int k = 1; k <= n; ++k) {
        const ElevationPoint point = points.point(k);
        t.vertices[k + 3] = point;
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
    t.extent = d;

    // Enclosing right triangle with legs 6D: its hypotenuse runs 2D beyond
    // the far corner of the bounding box, so every point lies strictly
    // inside. Its circle is centred on the hypotenuse.
    ElevationPoint& v1 = t.vertices[1];
    v1 = {xmin - d, ymin - d, 0.0};
    t.vertices[2] = {v1.x + 6.0 * d, v1.y, 0.0};
    t.vertices[3] = {v1.x, v1.y + 6.0 * d, 0.0};
    t.circles[1] = {v1.x + 3.0 * d, v1.y + 3.0 * d, (3.0 * d) * (3.0 * d) * 2.0};
}

// The box of the points still to come at every insertion, built from the
// last point back, and the front holding the enclosing triangle. A coordinate
// that is not a number is left out: its point falls in no circle.
void Triangulator::prepareSweep(int n, const Triangulation& t) {
    constexpr double INF = std::numeric_limits<double>::infinity();
    PointsAhead box{INF, -INF, INF, -INF};
    for (std::int32_t p = n + 3; p >= 4; --p) {
        const ElevationPoint& v = t.vertices[p];
        if (v.x < box.xmin)
            box.xmin = v.x;
        if (v.x > box.xmax)
            box.xmax = v.x;
        if (v.y < box.ymin)
            box.ymin = v.y;
        if (v.y > box.ymax)
            box.ymax = v.y;
        ahead_[p] = box;
    }
    front_.add(1, t.circles[1], bands_[1]);
}

// Inserts vertex p: deletes the triangles whose circles contain it, joins it
// to the edges of the hole, and so adds two live triangles.
void Triangulator::insertVertex(std::int32_t p, Triangulation& t) {
    // Triangles made during this insertion are not examined by it.
    const std::int32_t m = t.triangleCount;
    if (search_ == CircleSearch::Sweep) {
        findCavitySweep(p, t);
    } else {
        findCavityEverySlot(p, m, t);
    }
    collectHoleEdges(t);

    // With exact arithmetic the hole is a polygon with two more edges than
    // triangles deleted; rounding can break that, and then the hole is
    // rebuilt as a valid one. Where a circle was decided within its band (a
    // tie taken as a point on the circle), the hole may also have the right
    // count and still hold an edge that p does not see strictly (p on its
    // line, or beyond it), which would make a triangle of zero or negative
    // area: such a hole is checked edge by edge. The sweep knows the
    // triangle each edge came from and checks in one pass; the new triangles
    // of a hole found valid keep the orientations the check found.
    if (close_)
        ++tieInsertions_;
    const bool sweep = search_ == CircleSearch::Sweep;
    bool valid = holeCount_ == cavity_.size() + 2;
    bool turnsKnown = false;
    if (valid && close_) {
        if (sweep) {
            valid = repair_.isValidHole(t, p, cavity_.size(), hole_, hashedOwners_.data(),
                                        holeCount_, slotTurns_.data(), edgeTurns_.data());
            turnsKnown = valid;
        } else {
            valid = repair_.isValidHole(t, p, cavity_, hole_, holeCount_);
        }
    }
    if (!valid) {
        repair_.repair(t, p, m, cavity_);
        collectHoleEdges(t);
        ++repairedInsertions_;
    }

    for (const std::int32_t slot : cavity_)
        pushFreeSlot(slot);
    // Every freed slot is filled again (the hole has two more edges than
    // triangles deleted), so the front takes the new circles in place of the
    // old ones, and two new slots.
    // The circles are formed first, then stored: the sweep forms them all
    // together, the plain search one triangle at a time (the same bits).
    if (sweep) {
        circlesOfHole(t.vertices.data(), p, hole_, holeCount_, newCircles_.data(), newBands_.data(),
                      laneSet_);
    } else {
        const ElevationPoint& vp = t.vertices[p];
        for (std::size_t k = 0; k < holeCount_; ++k) {
            const ElevationPoint& va = t.vertices[hole_[k].a];
            const ElevationPoint& vb = t.vertices[hole_[k].b];
            newCircles_[k] = circleThrough(va, vb, vp);
            newBands_[k] = circleBand(va, vb, vp, newCircles_[k]);
        }
    }
    for (std::size_t k = 0; k < holeCount_; ++k) {
        const Edge& e = hole_[k];
        const std::int32_t s = popFreeSlot();
        t.triangles[s] = {e.a, e.b, p};
        slotTurns_[s] = turnsKnown ? edgeTurns_[k] : std::int8_t{0};
        t.circles[s] = newCircles_[k];
        bands_[s] = newBands_[k];
        if (sweep)
            front_.set(s, newCircles_[k], newBands_[k]);
    }
    t.triangleCount += 2;
}

// Every slot 1..m is tested in order against its stored circle; the slots
// whose circles contain vertex p, or pass through it within their bands,
// form the cavity.
void Triangulator::findCavityEverySlot(std::int32_t p, std::int32_t m, const Triangulation& t) {
    cavity_.clear();
    const double px = t.vertices[p].x;
    const double py = t.vertices[p].y;
    // Noted in a local: the member would be written back on every slot.
    bool close = false;
    for (std::int32_t j = 1; j <= m; ++j) {
        const CircleTest test = testCircle(t.circles[j], bands_[j], px, py);
        if (test.inside)
            cavity_.push_back(j);
        close = close || test.close;
    }
    close_ = close;
    circleTests_ += m;
}

// The same slots from the front alone; sorted, they come in the order a scan
// of every slot meets them.
// The circles that can no longer be reached are given up at every
// GIVE_UP_INTERVAL-th insertion only: in between, each test is half the work,
// and the few circles kept a little longer are tested in vain.
void Triangulator::findCavitySweep(std::int32_t p, const Triangulation& t) {
    cavity_.clear();
    const double x = t.vertices[p].x;
    const double y = t.vertices[p].y;
    if (p % GIVE_UP_INTERVAL == 0) {
        circleTests_ += front_.scan(ahead_[p], x, y, cavity_, close_);
    } else {
        circleTests_ += front_.find(x, y, cavity_, close_);
    }
    sortSlots(cavity_);
}

// The boundary of the cavity: the edges of its triangles, in slot order and
// within a triangle as (first, second), (first, third), (second, third)
// vertex; an edge met twice is shared by two deleted triangles and cancels.
void Triangulator::collectHoleEdges(const Triangulation& t) {
    if (search_ == CircleSearch::Sweep) {
        collectHoleEdgesHashed(t);
    } else {
        collectHoleEdgesInList(t);
    }
}

void Triangulator::collectHoleEdgesInList(const Triangulation& t) {
    edges_.clear();
    for (const std::int32_t slot : cavity_) {
        const Triangle& tr = t.triangles[slot];
        toggleEdgeInList(tr.v1, tr.v2);
        toggleEdgeInList(tr.v1, tr.v3);
        toggleEdgeInList(tr.v2, tr.v3);
    }
    hole_ = edges_.data();
    holeCount_ = edges_.size();
}

void Triangulator::collectHoleEdgesHashed(const Triangulation& t) {
    // A cavity of a few triangles, each edge in at most two of them (as in
    // any tiling), is paired edge by edge without the table.
    const int toggles = 3 * static_cast<int>(cavity_.size());
    if (toggles <= MAX_PAIRED_TOGGLES) {
        int k = 0;
        for (const std::int32_t slot : cavity_) {
            const Triangle& tr = t.triangles[slot];
            toggles_[k] = {tr.v1, tr.v2};
            toggles_[k + 1] = {tr.v1, tr.v3};
            toggles_[k + 2] = {tr.v2, tr.v3};
            toggleOwners_[k] = toggleOwners_[k + 1] = toggleOwners_[k + 2] = slot;
            k += 3;
        }
        const std::ptrdiff_t listed = pairEdges(toggles_.data(), toggleOwners_.data(), toggles,
                                                hashedHole_.data(), hashedOwners_.data());
        if (listed != NOT_PAIRED) {
            holeCount_ = static_cast<std::size_t>(listed);
            hole_ = hashedHole_.data();
            return;
        }
    }
    hashedEdges_.clear(3 * static_cast<int>(cavity_.size()));
    for (const std::int32_t slot : cavity_) {
        const Triangle& tr = t.triangles[slot];
        hashedEdges_.toggle(tr.v1, tr.v2, slot);
        hashedEdges_.toggle(tr.v1, tr.v3, slot);
        hashedEdges_.toggle(tr.v2, tr.v3, slot);
    }
    holeCount_ = hashedEdges_.copyTo(hashedHole_.data(), hashedOwners_.data());
    hole_ = hashedHole_.data();
}

// Removes (a, b) from the edge list when it is there, keeping the order of
// the others; otherwise appends it.
void Triangulator::toggleEdgeInList(std::int32_t a, std::int32_t b) {
    const auto found = std::find_if(edges_.begin(), edges_.end(),
                                    [&](const Edge& e) { return e.a == a && e.b == b; });
    if (found != edges_.end()) {
        edges_.erase(found);
    } else {
        edges_.push_back({a, b});
    }
}

void triangulate(const PointSet& points, int n, Triangulation& result, ComputationEvents& events) {
    Triangulator triangulator;
    triangulator.triangulate(points, n, result, events);
}

}  // namespace korvel
