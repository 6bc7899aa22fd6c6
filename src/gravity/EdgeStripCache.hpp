// The strip integrals of the edges of one station's triangulation, kept for
// the prisms that share an edge.
//
// The strip integral of 1/r under an edge (EA of the general edge form)
// depends on the edge alone, from its first vertex to its second: not on the
// face above it, nor on the prism's heights. Two neighbouring triangles often
// walk their common edge in the same direction (a third of all edge
// evaluations of a station), and the prisms of one triangle that differ only
// in their heights (the sea-level prisms) walk all of its edges again. The
// value is computed once, by the same operations, and found again here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvel {

class EdgeStripCache {
  public:
    // Room for `edges` directed edges; further edges are not kept.
    explicit EdgeStripCache(std::size_t edges);

    // The key of the edge from vertex number a to vertex number b (both >= 1).
    static std::uint64_t key(std::int32_t a, std::int32_t b) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
               static_cast<std::uint32_t>(b);
    }

    // Where the edge's value is kept, found in one search: `known` tells
    // whether it holds the value already; if not, the place is the edge's
    // from now on and the caller stores the value there. nullptr when the
    // edge is new and the cache is full.
    double* place(std::uint64_t edge, bool& known);

  private:
    std::size_t slotOf(std::uint64_t edge) const;

    struct Slot {
        std::uint64_t edge;  // 0: empty
        double value;
    };
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t room_ = 0;  // edges that may still be kept (the table stays at most half full)
};

}  // namespace korvel
