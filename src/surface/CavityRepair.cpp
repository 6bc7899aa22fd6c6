#include "surface/CavityRepair.hpp"

#include <algorithm>
#include <array>

#include "surface/Orientation.hpp"

namespace korvel {
namespace {

std::uint64_t edgeKey(std::int32_t a, std::int32_t b) {
    if (a > b)
        std::swap(a, b);
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
           static_cast<std::uint32_t>(b);
}

int orient(const Triangulation& t, std::int32_t a, std::int32_t b, std::int32_t c) {
    const ElevationPoint& pa = t.vertices[a];
    const ElevationPoint& pb = t.vertices[b];
    const ElevationPoint& pc = t.vertices[c];
    return orientationSign(pa.x, pa.y, pb.x, pb.y, pc.x, pc.y);
}

// Where p lies against a triangle, by exact orientation: NOT_ON for outside
// or for a triangle of no area, else how many of its edges p lies on (0:
// strictly inside, 1: inside an edge, 2: on a vertex). p lies on the
// triangle's side of an edge when it turns the same way as the opposite
// vertex.
constexpr int NOT_ON = -1;

int placeOf(const Triangulation& t, const Triangle& tr, std::int32_t p) {
    const int o = orient(t, tr.v1, tr.v2, tr.v3);
    if (o == 0)
        return NOT_ON;
    const int s1 = orient(t, tr.v1, tr.v2, p) * o;
    const int s2 = orient(t, tr.v2, tr.v3, p) * o;
    const int s3 = orient(t, tr.v3, tr.v1, p) * o;
    if (s1 < 0 || s2 < 0 || s3 < 0)
        return NOT_ON;
    return (s1 == 0) + (s2 == 0) + (s3 == 0);
}

// An edge of a triangle together with the triangle's vertex opposite it.
struct SideOf {
    std::int32_t a;
    std::int32_t b;
    std::int32_t opposite;
};

std::array<SideOf, 3> sidesOf(const Triangle& tr) {
    return {{{tr.v1, tr.v2, tr.v3}, {tr.v1, tr.v3, tr.v2}, {tr.v2, tr.v3, tr.v1}}};
}

}  // namespace

CavityRepair::CavityRepair() : state_(MAX_TRIANGLES + 1, 0), vertexMark_(MAX_VERTICES + 1, 0) {
    edgeSlots_.reserve(3 * (MAX_TRIANGLES + 1));
    candidates_.reserve(MAX_TRIANGLES + 1);
    seeds_.reserve(2);
    queue_.reserve(MAX_TRIANGLES + 1);
    turns_.reserve(MAX_TRIANGLES + 1);
}

namespace {

// The triangles met that hold p, by placeOf's count of zero orientations:
// the one that contains it strictly, the first two with p on an edge, the
// first with p on a vertex, and whether any other holds it.
struct TrianglesAtP {
    std::int32_t inside = 0;
    std::array<std::int32_t, 2> onEdge{};
    int onEdgeCount = 0;
    std::int32_t onVertex = 0;
    bool more = false;

    // Notes slot j with `zeros`; true once a triangle contains p strictly.
    bool offer(int zeros, std::int32_t j) {
        if (zeros == NOT_ON)
            return false;
        if (zeros == 0) {
            inside = j;
            return true;
        }
        if (zeros == 1 && onEdgeCount < 2)
            onEdge[onEdgeCount++] = j;
        else if (zeros == 2 && onVertex == 0)
            onVertex = j;
        else
            more = true;
        return false;
    }
};

}  // namespace

// The triangle that contains p strictly; failing that the two triangles that
// share the edge p lies on; failing that (p on a vertex, or tables that do
// not cover p) one triangle that touches p, or any triangle of the cavity.
void CavityRepair::findSeeds(const Triangulation& t, std::int32_t p, std::int32_t m,
                             const std::vector<std::int32_t>& cavity) {
    seeds_.clear();
    // The triangles of a triangulation have disjoint interiors, so at most
    // one contains p strictly; when none does and p lies inside an edge,
    // exactly the two triangles of that edge hold p on their boundary. Such
    // triangles have p inside their circles, so they lie in the cavity unless
    // rounding left one out: the cavity is tried first, and the scan of every
    // slot below, which finds the same triangles, runs only when the cavity
    // gives neither answer (p on a vertex, or a circle missed). On degenerate
    // sets, whose insertions are nearly all repaired, the scan of every slot
    // was most of the triangulation's time.
    TrianglesAtP cavityHolds;
    for (const std::int32_t j : cavity) {
        if (j >= 1 && j <= m && cavityHolds.offer(placeOf(t, t.triangles[j], p), j))
            break;
    }
    if (cavityHolds.inside != 0) {
        seeds_.push_back(cavityHolds.inside);
        return;
    }
    if (cavityHolds.onEdgeCount == 2 && cavityHolds.onVertex == 0 && !cavityHolds.more) {
        // In slot order, as the scan of every slot meets them.
        seeds_.push_back(std::min(cavityHolds.onEdge[0], cavityHolds.onEdge[1]));
        seeds_.push_back(std::max(cavityHolds.onEdge[0], cavityHolds.onEdge[1]));
        return;
    }
    TrianglesAtP holds;
    for (std::int32_t j = 1; j <= m; ++j) {
        if (holds.offer(placeOf(t, t.triangles[j], p), j))
            break;
    }
    if (holds.inside != 0) {
        seeds_.push_back(holds.inside);
    } else if (holds.onEdgeCount > 0) {
        seeds_.assign(holds.onEdge.begin(), holds.onEdge.begin() + holds.onEdgeCount);
    } else if (holds.onVertex != 0) {
        seeds_.push_back(holds.onVertex);
    } else {
        seeds_.push_back(cavity.empty() ? m : cavity.front());
    }
}

// The candidates are the original cavity and the seeds; their edges are
// indexed so that the triangle across an edge can be found.
void CavityRepair::collectCandidates(const Triangulation& t,
                                     const std::vector<std::int32_t>& cavity) {
    candidates_.clear();
    for (const std::int32_t slot : cavity) {
        state_[slot] = CANDIDATE;
        candidates_.push_back(slot);
    }
    for (const std::int32_t slot : seeds_) {
        if (state_[slot] == 0)
            candidates_.push_back(slot);
        state_[slot] = CANDIDATE | SEED;
    }
    edgeSlots_.clear();
    for (const std::int32_t slot : candidates_) {
        for (const SideOf& side : sidesOf(t.triangles[slot])) {
            edgeSlots_.push_back({edgeKey(side.a, side.b), slot});
        }
    }
    std::sort(edgeSlots_.begin(), edgeSlots_.end(), [](const EdgeSlot& l, const EdgeSlot& r) {
        return l.key != r.key ? l.key < r.key : l.slot < r.slot;
    });
}

// The candidate across edge (a, b) from slot, or 0 when there is none.
std::int32_t CavityRepair::neighbour(std::int32_t slot, std::int32_t a, std::int32_t b) const {
    const std::uint64_t key = edgeKey(a, b);
    auto it = std::lower_bound(edgeSlots_.begin(), edgeSlots_.end(), key,
                               [](const EdgeSlot& e, std::uint64_t k) { return e.key < k; });
    for (; it != edgeSlots_.end() && it->key == key; ++it) {
        if (it->slot != slot)
            return it->slot;
    }
    return 0;
}

bool CavityRepair::isBoundary(std::int32_t slot, std::int32_t a, std::int32_t b) const {
    const std::int32_t across = neighbour(slot, a, b);
    return across == 0 || (state_[across] & MEMBER) == 0;
}

// Members are the candidates reachable from the seeds across shared edges;
// a candidate cut off from the seeds is given up for good.
void CavityRepair::keepConnected(const Triangulation& t) {
    for (const std::int32_t slot : candidates_)
        state_[slot] &= ~MEMBER;
    queue_.clear();
    for (const std::int32_t slot : seeds_) {
        state_[slot] |= MEMBER;
        queue_.push_back(slot);
    }
    for (std::size_t head = 0; head < queue_.size(); ++head) {
        const std::int32_t slot = queue_[head];
        for (const SideOf& side : sidesOf(t.triangles[slot])) {
            const std::int32_t across = neighbour(slot, side.a, side.b);
            if (across == 0)
                continue;
            if ((state_[across] & CANDIDATE) == 0 || (state_[across] & MEMBER) != 0)
                continue;
            state_[across] |= MEMBER;
            queue_.push_back(across);
        }
    }
    for (const std::int32_t slot : candidates_) {
        if ((state_[slot] & MEMBER) == 0)
            state_[slot] &= ~CANDIDATE;
    }
}

// Gives up every non-seed member with a boundary edge that p does not see
// strictly from the member's side: joining p to that edge would make a
// triangle of zero or negative area. Returns whether anything was given up.
bool CavityRepair::dropInvisible(const Triangulation& t, std::int32_t p) {
    bool dropped = false;
    for (const std::int32_t slot : candidates_) {
        if ((state_[slot] & MEMBER) == 0 || (state_[slot] & SEED) != 0)
            continue;
        for (const SideOf& side : sidesOf(t.triangles[slot])) {
            if (!isBoundary(slot, side.a, side.b))
                continue;
            const int inner = orient(t, side.a, side.b, side.opposite);
            if (inner != 0 && orient(t, side.a, side.b, p) == inner)
                continue;
            state_[slot] &= ~(MEMBER | CANDIDATE);
            dropped = true;
            break;
        }
    }
    return dropped;
}

int CavityRepair::boundaryEdgeCount(const Triangulation& t) const {
    int count = 0;
    for (const std::int32_t slot : candidates_) {
        if ((state_[slot] & MEMBER) == 0)
            continue;
        for (const SideOf& side : sidesOf(t.triangles[slot])) {
            if (isBoundary(slot, side.a, side.b))
                ++count;
        }
    }
    return count;
}

// A member polygon whose boundary edges all face p but that has fewer than
// two boundary edges more than members encloses a vertex, which the
// insertion would lose. Gives up one non-seed member around such a vertex;
// returns false when there is none to give up.
bool CavityRepair::dropEnclosingOfVertex(const Triangulation& t) {
    for (const std::int32_t slot : candidates_) {
        if ((state_[slot] & MEMBER) == 0)
            continue;
        for (const SideOf& side : sidesOf(t.triangles[slot])) {
            if (!isBoundary(slot, side.a, side.b))
                continue;
            vertexMark_[side.a] = 1;
            vertexMark_[side.b] = 1;
        }
    }
    std::int32_t victim = 0;
    for (const std::int32_t slot : candidates_) {
        if ((state_[slot] & MEMBER) == 0 || (state_[slot] & SEED) != 0)
            continue;
        const Triangle& tr = t.triangles[slot];
        if (vertexMark_[tr.v1] == 0 || vertexMark_[tr.v2] == 0 || vertexMark_[tr.v3] == 0) {
            victim = slot;
            break;
        }
    }
    for (const std::int32_t slot : candidates_) {
        const Triangle& tr = t.triangles[slot];
        vertexMark_[tr.v1] = 0;
        vertexMark_[tr.v2] = 0;
        vertexMark_[tr.v3] = 0;
    }
    if (victim == 0)
        return false;
    state_[victim] &= ~(MEMBER | CANDIDATE);
    return true;
}

bool CavityRepair::isValidHole(const Triangulation& t, std::int32_t p,
                               const std::vector<std::int32_t>& cavity, const Edge* hole,
                               std::size_t holeCount) {
    if (holeCount != cavity.size() + 2)
        return false;
    // The orientation of each cavity triangle, found when first needed (0:
    // not yet).
    turns_.assign(cavity.size(), 0);
    // Each boundary edge belongs to one triangle of the cavity; p must lie
    // strictly on that triangle's side of it. A cavity holds a handful of
    // triangles, so each edge's triangle is found by looking through them.
    for (std::size_t k = 0; k < holeCount; ++k) {
        const Edge& e = hole[k];
        std::size_t owner = cavity.size();
        for (std::size_t i = 0; i < cavity.size(); ++i) {
            const Triangle& tr = t.triangles[cavity[i]];
            const bool hasA = tr.v1 == e.a || tr.v2 == e.a || tr.v3 == e.a;
            const bool hasB = tr.v1 == e.b || tr.v2 == e.b || tr.v3 == e.b;
            if (hasA && hasB) {
                owner = i;
                break;
            }
        }
        if (owner == cavity.size())
            return false;
        const Triangle& tr = t.triangles[cavity[owner]];
        if (turns_[owner] == 0)
            turns_[owner] = static_cast<std::int8_t>(orient(t, tr.v1, tr.v2, tr.v3));
        // The turn of (a, b, opposite) from that of (v1, v2, v3): the edge
        // (v1, v3) reverses it, the others keep it.
        const int inner = e.a == tr.v1 && e.b == tr.v3 ? -turns_[owner] : turns_[owner];
        if (inner == 0 || orient(t, e.a, e.b, p) != inner)
            return false;
    }
    return true;
}

bool CavityRepair::isValidHole(const Triangulation& t, std::int32_t p, std::size_t cavitySize,
                               const Edge* hole, const std::int32_t* owners, std::size_t holeCount,
                               std::int8_t* slotTurns, std::int8_t* edgeTurns) const {
    if (holeCount != cavitySize + 2)
        return false;
    for (std::size_t k = 0; k < holeCount; ++k) {
        const Edge& e = hole[k];
        const std::int32_t owner = owners[k];
        const Triangle& tr = t.triangles[owner];
        if (slotTurns[owner] == 0)
            slotTurns[owner] = static_cast<std::int8_t>(orient(t, tr.v1, tr.v2, tr.v3));
        const int inner = e.a == tr.v1 && e.b == tr.v3 ? -slotTurns[owner] : slotTurns[owner];
        if (inner == 0)
            return false;
        const int seen = orient(t, e.a, e.b, p);
        if (seen != inner)
            return false;
        edgeTurns[k] = static_cast<std::int8_t>(seen);
    }
    return true;
}

void CavityRepair::repair(const Triangulation& t, std::int32_t p, std::int32_t m,
                          std::vector<std::int32_t>& cavity) {
    findSeeds(t, p, m, cavity);
    collectCandidates(t, cavity);
    keepConnected(t);

    auto memberCount = [&] {
        return static_cast<int>(std::count_if(candidates_.begin(), candidates_.end(),
                                              [&](std::int32_t s) { return state_[s] & MEMBER; }));
    };
    auto keepSeedsOnly = [&] {
        for (const std::int32_t slot : candidates_) {
            if ((state_[slot] & SEED) == 0)
                state_[slot] &= ~(MEMBER | CANDIDATE);
        }
    };

    // Every step gives up at least one member, and the seeds alone always
    // end it, so the loop ends.
    for (;;) {
        if (dropInvisible(t, p)) {
            keepConnected(t);
            continue;
        }
        if (boundaryEdgeCount(t) == memberCount() + 2)
            break;
        if (!dropEnclosingOfVertex(t)) {
            keepSeedsOnly();
            break;
        }
        keepConnected(t);
    }
    if (boundaryEdgeCount(t) != memberCount() + 2) {
        // Only degenerate seeds get here; one triangle has three edges.
        keepSeedsOnly();
        if (seeds_.size() > 1)
            state_[seeds_[1]] &= ~(MEMBER | CANDIDATE);
    }

    cavity.clear();
    for (const std::int32_t slot : candidates_) {
        if ((state_[slot] & MEMBER) != 0)
            cavity.push_back(slot);
        state_[slot] = 0;
    }
    std::sort(cavity.begin(), cavity.end());
}

}  // namespace korvel
