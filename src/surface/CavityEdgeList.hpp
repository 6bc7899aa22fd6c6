// The boundary of an insertion cavity, collected edge by edge from the
// deleted triangles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvel {

// An edge as two vertex numbers; the triangulation writes every edge with the
// lower number first.
struct Edge {
    std::int32_t a = 0;
    std::int32_t b = 0;
    friend bool operator==(const Edge&, const Edge&) = default;
};

// An ordered list of edges with one operation, toggle: an edge that is listed
// is removed (the entries after it keep their order), any other is appended
// at the end. Edges are equal when both numbers agree in the same order. An
// edge shared by two deleted triangles thus cancels, and an edge toggled a
// third time is appended again, after the entries that were there before.
//
// The list is the same as that of a plain array searched from its first entry
// and closed up after each removal, but every toggle takes constant time: the
// entries form an append-only log in which a removed entry is only marked,
// and a hash table (open addressing, linear probing) maps an edge to its
// latest entry. The table is cleared in constant time by a generation stamp,
// and clear() sizes the part of it in use to the toggles announced, so that a
// small cavity works in a table that stays in the first-level cache. Whether
// a toggle removes or appends is as likely one way as the other, so toggle()
// decides it without a branch. Storage is allocated once, for the capacity
// given to the constructor; toggles beyond it still work but allocate.
//
// A toggle may name its owner (the slot of the triangle the edge was taken
// from); a listed edge then reports the owner of its first toggle since
// clear(), the first triangle in toggle order that has the edge.
//
// For the few toggles of a typical cavity, pairEdges forms the same list
// without a table.
class CavityEdgeList {
  public:
    // capacity: the most toggles expected between two calls of clear().
    explicit CavityEdgeList(int capacity);

    // Empties the list, ready for about `toggles` toggles (a hint that sizes
    // the hash table in use; more are allowed).
    void clear(int toggles);

    inline void toggle(std::int32_t a, std::int32_t b, std::int32_t owner = 0);

    // Writes the listed edges to out, in list order, and returns their
    // number; out must have room for one more edge than toggles were made.
    std::size_t copyTo(Edge* out) const;
    // The same, and the owner of each listed edge to owners (with the same
    // room as out).
    std::size_t copyTo(Edge* out, std::int32_t* owners) const;

  private:
    struct Entry {
        Edge edge;
        std::uint32_t listed = 0;  // 1 while the entry is in the list
        std::int32_t owner = 0;    // owner of the edge's first toggle
    };
    // An edge met in this generation (stamp) and its latest entry.
    struct Bucket {
        std::uint64_t key = 0;
        std::uint32_t stamp = 0;   // the bucket is in use when it equals stamp_
        std::uint32_t entry = 0;   // latest log entry of the edge
        std::uint32_t listed = 0;  // 1 while that entry is in the list
        std::int32_t owner = 0;    // owner of the edge's first toggle in this generation
    };

    static std::uint64_t keyOf(std::int32_t a, std::int32_t b) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
               static_cast<std::uint32_t>(b);
    }
    // Odd multiplier of Fibonacci hashing (2^64 divided by the golden ratio):
    // the top bits of key * multiplier spread nearby vertex numbers evenly.
    static constexpr std::uint64_t HASH_MULTIPLIER = 0x9E3779B97F4A7C15ULL;
    // The bucket where the search for an edge starts.
    std::size_t home(std::uint64_t key) const {
        return static_cast<std::size_t>((key * HASH_MULTIPLIER) >> shift_);
    }
    void useBuckets(std::size_t count);
    void newStamp();
    void grow();

    // Entries 1..logEnd_ - 1 are in use; entry 0 takes the marks of toggles
    // that cancel nothing.
    std::vector<Entry> log_;
    std::size_t logEnd_ = 1;
    std::vector<Bucket> buckets_;
    std::size_t inUse_ = 0;  // buckets in use: a power of two, at most buckets_.size()
    int shift_ = 64;         // 64 - log2(inUse_): the hash takes the top bits
    // Largest logEnd_ at which a toggle still has room in the log and keeps
    // the load of the buckets in use at or below one half.
    std::size_t limit_ = 0;
    std::uint32_t stamp_ = 1;
};

// Most toggles pairEdges takes.
inline constexpr int MAX_PAIRED_TOGGLES = 48;
// What pairEdges returns where it cannot decide.
inline constexpr std::ptrdiff_t NOT_PAIRED = -1;

// The list that `count` toggles of the given edges leave, each toggle's owner
// in `owners`, formed by comparing every toggle with every other: where no
// edge is toggled more than twice, the listed edges are those toggled once,
// in toggle order, each with its owner. Writes them to out and outOwners
// (room for `count` entries) and returns their number. Returns NOT_PAIRED
// (out and outOwners then hold anything) where an edge is toggled three
// times or more,
// `count` exceeds MAX_PAIRED_TOGGLES, or a vertex number lies outside
// 0..65535 (every edge then takes a 32-bit key).
std::ptrdiff_t pairEdges(const Edge* toggles, const std::int32_t* owners, int count, Edge* out,
                         std::int32_t* outOwners);

void CavityEdgeList::toggle(std::int32_t a, std::int32_t b, std::int32_t owner) {
    if (logEnd_ > limit_) [[unlikely]]
        grow();
    const std::uint64_t key = keyOf(a, b);
    const std::size_t mask = inUse_ - 1;
    std::size_t h = home(key);
    // The first bucket that is free in this generation or holds the edge. At
    // a load of at most one half a probe seldom meets another edge, so only
    // that case takes a branch: whether the edge is known is as likely as not
    // and is decided without one.
    for (;;) {
        const Bucket& probe = buckets_[h];
        const unsigned ours =
            static_cast<unsigned>(probe.stamp != stamp_) + static_cast<unsigned>(probe.key == key);
        if (ours != 0) [[likely]]
            break;
        h = (h + 1) & mask;
    }
    Bucket& bucket = buckets_[h];
    // The edge cancels when its latest entry is listed; otherwise (never met,
    // or met again after it cancelled) a new entry goes at the end. The new
    // entry is always written but kept (by advancing logEnd_) only when the
    // edge does not cancel. The bucket knows whether its entry is listed, so
    // the log is only written here, never read.
    const std::uint32_t known = bucket.stamp == stamp_ ? 1U : 0U;
    const std::uint32_t cancels = known & bucket.listed;
    const std::uint32_t end = static_cast<std::uint32_t>(logEnd_);
    const std::int32_t firstOwner = known != 0 ? bucket.owner : owner;
    log_[end] = {{a, b}, 1U - cancels, firstOwner};
    log_[cancels * bucket.entry].listed = 0;  // entry 0 when nothing cancels
    bucket.owner = firstOwner;
    bucket.key = key;
    bucket.stamp = stamp_;
    bucket.entry = cancels * bucket.entry + (1U - cancels) * end;
    bucket.listed = 1U - cancels;
    logEnd_ = end + 1U - cancels;
}

}  // namespace korvel
