/*
 * A fixed-size open-addressing hash table whose slots, once claimed by place, are not released.
 */
#include "EdgeStripCache.hpp"

namespace korvel {

EdgeStripCache::EdgeStripCache(std::size_t edges) {
    std::size_t size = 16;
    // A power of two lets mask_ replace a modulo: 100 edges give 256 slots.
    while (size < 2 * edges)
        size *= 2;
    slots_.assign(size, Slot{0, 0.0});
    mask_ = size - 1;
    room_ = edges;
}

std::size_t EdgeStripCache::slotOf(std::uint64_t edge) const {
    // Fibonacci hashing of the key; linear probing from there.
    std::size_t slot = static_cast<std::size_t>((edge * 0x9E3779B97F4A7C15ULL) >> 32) & mask_;
    // Terminates because room_ keeps at least half the slots empty.
    while (slots_[slot].edge != 0 && slots_[slot].edge != edge)
        slot = (slot + 1) & mask_;
    return slot;
}

double* EdgeStripCache::place(std::uint64_t edge, bool& known) {
    Slot& slot = slots_[slotOf(edge)];
    known = slot.edge == edge;
    if (!known) {
        // Tested only for new edges, so a full table still finds kept ones.
        if (room_ == 0)
            return nullptr;
        slot.edge = edge;
        --room_;
    }
    return &slot.value;
}

}  // namespace korvel
