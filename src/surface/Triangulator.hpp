// Delaunay triangulation of a station's elevation points by incremental
// insertion (Bowyer-Watson).
#pragma once

#include <cstdint>
#include <vector>

#include "CavityRepair.hpp"
#include "ConsoleSink.hpp"
#include "PointSet.hpp"
#include "Triangulation.hpp"

namespace korvel {

// Starting value of the points' bounding box, km: xmin and ymin start here,
// xmax and ymax at its negative. Nominal 99999.9, held as the single-precision
// value widened to double.
inline constexpr double BOUNDING_BOX_START = 99999.8984375;

// Builds the triangulation of a point set. The object owns the working data of
// the insertion (the free slot stack, the cavity edge list, the cavity repair's
// work space), allocated once and reused by every call; a call allocates
// nothing. One object serves one caller at a time.
class Triangulator {
  public:
    Triangulator();

    // Triangulates points 1..n of the point set (n in 0..MAX_POINTS), in their
    // present order, into result. Vertices 1-3 are the corners of an enclosing
    // right triangle with legs 6D (D = result.extent, the larger of the x and
    // y ranges of the points) that contains every point; vertex k + 3 is point
    // k. Each point deletes every triangle whose stored circumscribed circle
    // contains it or passes through it, scanning slots 1..triangleCount in
    // order, and is joined to the edges of the hole; freed slots are reused
    // last freed first. On return slots 1..1 + 2n hold the triangles, each
    // with its vertex numbers ascending.
    //
    // Console records: the blinking start record, a progress record for every
    // vertex number that is a multiple of 50, and the closing record.
    //
    // Coordinates in km relative to the station, as the point set holds them.
    void triangulate(const PointSet& points, int n, Triangulation& result, ConsoleSink& console);

    // How many insertions of the last call found a hole whose edge count did
    // not match the triangles deleted, and were repaired (see CavityRepair).
    // Every other insertion gives exactly the tables of the plain scan.
    int repairedInsertions() const { return repairedInsertions_; }

  private:
    // An edge as two vertex numbers, lower first.
    struct Edge {
        std::int32_t a = 0;
        std::int32_t b = 0;
    };

    void resetWorkingData();
    void insertVertex(std::int32_t p, Triangulation& t);
    void scanCircles(std::int32_t p, std::int32_t m, const Triangulation& t);
    void collectHoleEdges(const Triangulation& t);
    void toggleEdge(std::int32_t a, std::int32_t b);
    void pushFreeSlot(std::int32_t slot) { freeSlots_[freeCount_++] = slot; }
    std::int32_t popFreeSlot() { return freeSlots_[--freeCount_]; }

    // Free slot stack: freeSlots_[freeCount_ - 1] is the top.
    std::vector<std::int32_t> freeSlots_;
    int freeCount_ = 0;
    // Slots deleted by the current insertion, in ascending order.
    std::vector<std::int32_t> cavity_;
    // Edges of the hole, in insertion order. Sized for the worst case (three
    // edges for every slot) so that it never needs to grow.
    std::vector<Edge> edges_;
    CavityRepair repair_;
    int repairedInsertions_ = 0;
};

// Convenience: triangulates with a Triangulator of its own (which allocates
// its working data on every call).
void triangulate(const PointSet& points, int n, Triangulation& result, ConsoleSink& console);

}  // namespace korvel
