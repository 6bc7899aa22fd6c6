// Delaunay triangulation of a station's elevation points by incremental
// insertion (Bowyer-Watson).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/ComputationEvents.hpp"
#include "common/PointSet.hpp"
#include "common/Triangulation.hpp"
#include "surface/CavityEdgeList.hpp"
#include "surface/CavityRepair.hpp"
#include "surface/SweepFront.hpp"

namespace korvel {

// Starting value of the points' bounding box, km: xmin and ymin start here,
// xmax and ymax at its negative. Nominal 99999.9, held as the single-precision
// value widened to double.
inline constexpr double BOUNDING_BOX_START = 99999.8984375;

// How an insertion finds the triangles whose circles contain the new point.
// Both give the same tables bit for bit and the same events.
enum class CircleSearch {
    // Only the circles of the sweep front are tested (see SweepFront): a
    // circle that no point still to come can fall in is given up for good
    // (at every fourth insertion). The hole's edges are matched through a
    // hash table that also tells each edge's triangle, so that a hole met
    // at a tie is checked in one pass, and the new circles are formed two at
    // a time (CircleBatch). For points in ascending x (the order the run
    // inserts in) this tests a small fraction of the triangles; for any
    // other order it stays correct, only slower.
    Sweep,
    // Every slot 1..triangleCount is tested for every point, the hole's
    // edges are matched by searching a plain list, a hole met at a tie is
    // checked by looking up each edge's triangle, and every circle is formed
    // on its own: the straightforward algorithm, kept as the yardstick for
    // tests and benchmarks.
    EverySlot,
};

// Builds the triangulation of a point set. The object owns the working data of
// the insertion (the free slot stack, the cavity edge list, the sweep front,
// the cavity repair's work space), allocated once and reused by every call; a
// call allocates nothing. One object serves one caller at a time.
class Triangulator {
  public:
    explicit Triangulator(CircleSearch search = CircleSearch::Sweep);

    // Triangulates points 1..n of the point set (n in 0..MAX_POINTS), in their
    // present order, into result. Vertices 1-3 are the corners of an enclosing
    // right triangle with legs 6D (D = result.extent, the larger of the x and
    // y ranges of the points) that contains every point; vertex k + 3 is point
    // k. Each point deletes every triangle whose stored circumscribed circle
    // contains it or passes through it, a point within the rounding band of
    // a circle (circleBand) counting as on it, in ascending slot order as a
    // scan of slots 1..triangleCount meets them, and is joined to the edges
    // of the hole; freed slots are reused last freed first. On return slots
    // 1..1 + 2n hold the triangles, each with its vertex numbers ascending
    // and a positive area (unless points coincide).
    //
    // Events: the start of the triangulation phase, progress at every vertex
    // number that is a multiple of PROGRESS_STEP, and its end.
    //
    // Coordinates in km relative to the station, as the point set holds them.
    void triangulate(const PointSet& points, int n, Triangulation& result,
                     ComputationEvents& events);

    CircleSearch search() const { return search_; }
    void setSearch(CircleSearch search) { search_ = search; }

    // How many insertions of the last call found a hole that was not a
    // polygon star-shaped from the point with two more edges than triangles
    // deleted, and were repaired (see CavityRepair).
    int repairedInsertions() const { return repairedInsertions_; }

    // How many insertions of the last call met a circle within its band (a
    // tie, decided as a point on the circle). Without them and without
    // repairs the tables are those of the plain scan without a band.
    int tieInsertions() const { return tieInsertions_; }

    // How many circle tests the last call made, over all insertions.
    std::int64_t circleTests() const { return circleTests_; }

  private:
    void resetWorkingData();
    void prepareTables(const PointSet& points, int n, Triangulation& t);
    void prepareSweep(int n, const Triangulation& t);
    void insertVertex(std::int32_t p, Triangulation& t);
    void findCavityEverySlot(std::int32_t p, std::int32_t m, const Triangulation& t);
    void findCavitySweep(std::int32_t p, const Triangulation& t);
    void collectHoleEdges(const Triangulation& t);
    void collectHoleEdgesInList(const Triangulation& t);
    void collectHoleEdgesHashed(const Triangulation& t);
    void toggleEdgeInList(std::int32_t a, std::int32_t b);
    void pushFreeSlot(std::int32_t slot) { freeSlots_[freeCount_++] = slot; }
    std::int32_t popFreeSlot() { return freeSlots_[--freeCount_]; }

    CircleSearch search_;
    // Free slot stack: freeSlots_[freeCount_ - 1] is the top.
    std::vector<std::int32_t> freeSlots_;
    int freeCount_ = 0;
    // Slots deleted by the current insertion, in ascending order.
    std::vector<std::int32_t> cavity_;
    // Edges of the hole as the plain search lists them, in list order. Sized
    // for the worst case (three edges for every slot) so that it never needs
    // to grow.
    std::vector<Edge> edges_;
    // The same through the hash table, and room for the edges it lists.
    CavityEdgeList hashedEdges_;
    std::vector<Edge> hashedHole_;
    // The toggles of a small cavity's edges and their slots, for pairEdges.
    std::array<Edge, MAX_PAIRED_TOGGLES> toggles_{};
    std::array<std::int32_t, MAX_PAIRED_TOGGLES> toggleOwners_{};
    // Per edge of hashedHole_: the slot of the cavity triangle it came from.
    std::vector<std::int32_t> hashedOwners_;
    // Per slot: the orientation of its triangle's vertices, or 0 where not
    // yet known (see CavityRepair::isValidHole); and per edge of a hole that
    // was checked and found valid, the orientation of its new triangle.
    std::vector<std::int8_t> slotTurns_;
    std::vector<std::int8_t> edgeTurns_;
    // Per edge of the hole: the circle of its new triangle and its band.
    std::vector<Circumcircle> newCircles_;
    std::vector<double> newBands_;
    // The instruction set the new circles are formed with.
    SurfaceLanes laneSet_ = SurfaceLanes::SSE2;
    // The edges of the hole of the current insertion, from either.
    const Edge* hole_ = nullptr;
    std::size_t holeCount_ = 0;
    SweepFront front_;
    // Per vertex number: the bounding box of that vertex and all later ones.
    std::vector<PointsAhead> ahead_;
    // Per slot: the band of its circle's test (circleBand).
    std::vector<double> bands_;
    // Whether the current insertion met a circle within its band.
    bool close_ = false;
    CavityRepair repair_;
    int repairedInsertions_ = 0;
    int tieInsertions_ = 0;
    std::int64_t circleTests_ = 0;
};

// Convenience: triangulates with a Triangulator of its own (which allocates
// its working data on every call).
void triangulate(const PointSet& points, int n, Triangulation& result, ComputationEvents& events);

}  // namespace korvel
