// Repair of an insertion cavity that rounding has left inconsistent.
//
// Inserting a point deletes every triangle whose circumscribed circle contains
// it and joins the point to the boundary of the hole. With exact arithmetic
// the deleted triangles form a polygon, star-shaped from the point, with two
// more edges than triangles. A circle test decided in floating point can
// break that: a triangle far from the point may seem to contain it although
// it is not connected to the rest of the hole, or the hole may wrap around a
// triangle that stays or swallow a vertex. Then the number of boundary edges
// no longer matches the triangles deleted, and joining the point to them
// would leave overlapping triangles and the wrong number of live slots.
#pragma once

#include <cstdint>
#include <vector>

#include "common/Triangulation.hpp"
#include "surface/CavityEdgeList.hpp"

namespace korvel {

class CavityRepair {
  public:
    CavityRepair();

    // Replaces cavity (the slots whose circles seemed to contain vertex p, in
    // ascending order, taken from slots 1..m of t) by a set of slots, again in
    // ascending order, whose union is a polygon that is star-shaped from p
    // with p strictly inside, has no vertex in its interior, and so has
    // exactly two more boundary edges than slots. Orientations are decided
    // exactly.
    //
    // The repaired cavity starts from the triangle that contains p (or the
    // two that share the edge p lies on), grows through the edge-connected
    // triangles of the original cavity, and gives up triangles until every
    // boundary edge faces p and no vertex is enclosed. For degenerate input
    // that no valid cavity can fit (p on an existing vertex), the result is
    // one triangle that contains p, which still keeps the slot count right.
    void repair(const Triangulation& t, std::int32_t p, std::int32_t m,
                std::vector<std::int32_t>& cavity);

    // Whether cavity (ascending slots) with its boundary hole[0..holeCount)
    // is already such a hole: two more edges than slots, and every boundary
    // edge seen strictly by p from the side of the triangle it bounds, so
    // that joining p to it gives a triangle of positive area. Decided
    // exactly; the cost is two orientations per edge and a look through the
    // cavity for the edge's triangle (quadratic in the cavity's size, which
    // is a handful of triangles).
    bool isValidHole(const Triangulation& t, std::int32_t p,
                     const std::vector<std::int32_t>& cavity, const Edge* hole,
                     std::size_t holeCount);

    // The same decision when every boundary edge comes with its owner, the
    // slot of the cavity triangle it belongs to (the first in ascending
    // order that has it, which is the one isValidHole finds): linear in the
    // size of the hole. slotTurns holds per slot the orientation of its
    // triangle's vertices (v1, v2, v3), or 0 where not yet known; unknown
    // ones are found and written. On true, edgeTurns[k] is the orientation
    // of (hole[k].a, hole[k].b, p), nonzero.
    bool isValidHole(const Triangulation& t, std::int32_t p, std::size_t cavitySize,
                     const Edge* hole, const std::int32_t* owners, std::size_t holeCount,
                     std::int8_t* slotTurns, std::int8_t* edgeTurns) const;

  private:
    struct EdgeSlot {
        std::uint64_t key = 0;  // lower vertex number in the high half
        std::int32_t slot = 0;
    };

    void findSeeds(const Triangulation& t, std::int32_t p, std::int32_t m,
                   const std::vector<std::int32_t>& cavity);
    void collectCandidates(const Triangulation& t, const std::vector<std::int32_t>& cavity);
    std::int32_t neighbour(std::int32_t slot, std::int32_t a, std::int32_t b) const;
    void keepConnected(const Triangulation& t);
    bool dropInvisible(const Triangulation& t, std::int32_t p);
    int boundaryEdgeCount(const Triangulation& t) const;
    bool dropEnclosingOfVertex(const Triangulation& t);
    bool isBoundary(std::int32_t slot, std::int32_t a, std::int32_t b) const;

    // Per-slot state during one repair, 0 outside it.
    static constexpr std::uint8_t CANDIDATE = 1, MEMBER = 2, SEED = 4;
    std::vector<std::uint8_t> state_;
    std::vector<std::uint8_t> vertexMark_;
    std::vector<EdgeSlot> edgeSlots_;
    std::vector<std::int32_t> candidates_;
    std::vector<std::int32_t> seeds_;
    std::vector<std::int32_t> queue_;
    std::vector<std::int8_t> turns_;
};

}  // namespace korvel
