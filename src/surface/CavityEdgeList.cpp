#include "surface/CavityEdgeList.hpp"

#include <algorithm>
#include <bit>

namespace korvel {
namespace {

// Fewest buckets in use: 4 KiB, small enough for the first-level cache, and
// sparse enough for the few edges of a typical cavity that a probe seldom
// meets another edge.
constexpr std::size_t MIN_BUCKETS = 256;

// Buckets for `toggles` distinct edges at a load of at most one half.
std::size_t bucketsFor(std::size_t toggles) {
    return std::bit_ceil(std::max(MIN_BUCKETS, 2 * toggles));
}

}  // namespace

CavityEdgeList::CavityEdgeList(int capacity)
    : log_(static_cast<std::size_t>(std::max(capacity, 1)) + 2),
      buckets_(bucketsFor(static_cast<std::size_t>(std::max(capacity, 1)))) {
    useBuckets(MIN_BUCKETS);
}

void CavityEdgeList::useBuckets(std::size_t count) {
    inUse_ = std::min(count, buckets_.size());
    shift_ = 64 - std::countr_zero(inUse_);
    limit_ = std::min(log_.size() - 2, inUse_ / 2);
}

// A new generation: every bucket is free again. After 2^32 generations the
// stamps start over from a clean table.
void CavityEdgeList::newStamp() {
    if (++stamp_ == 0) {
        for (Bucket& bucket : buckets_)
            bucket.stamp = 0;
        stamp_ = 1;
    }
}

void CavityEdgeList::clear(int toggles) {
    logEnd_ = 1;
    newStamp();
    useBuckets(bucketsFor(static_cast<std::size_t>(std::max(toggles, 0))));
}

// Makes room for one more entry at a load of at most one half: doubles the
// log or the buckets in use (allocating only beyond the storage of the
// constructor) and enters the log again, each edge at its latest entry.
void CavityEdgeList::grow() {
    if (logEnd_ + 2 > log_.size())
        log_.resize(2 * log_.size());
    if (2 * logEnd_ > inUse_) {
        const std::size_t wanted = 2 * inUse_;
        if (wanted > buckets_.size())
            buckets_.resize(wanted);
        newStamp();
        useBuckets(wanted);
        for (std::size_t i = 1; i < logEnd_; ++i) {
            const std::uint64_t key = keyOf(log_[i].edge.a, log_[i].edge.b);
            std::size_t h = home(key);
            while (buckets_[h].stamp == stamp_ && buckets_[h].key != key)
                h = (h + 1) & (inUse_ - 1);
            buckets_[h] = {key, stamp_, static_cast<std::uint32_t>(i), log_[i].listed,
                           log_[i].owner};
        }
    }
    useBuckets(inUse_);
}

std::size_t CavityEdgeList::copyTo(Edge* out) const {
    std::size_t count = 0;
    for (std::size_t i = 1; i < logEnd_; ++i) {
        out[count] = log_[i].edge;
        count += log_[i].listed;
    }
    return count;
}

std::size_t CavityEdgeList::copyTo(Edge* out, std::int32_t* owners) const {
    std::size_t count = 0;
    for (std::size_t i = 1; i < logEnd_; ++i) {
        out[count] = log_[i].edge;
        owners[count] = log_[i].owner;
        count += log_[i].listed;
    }
    return count;
}

}  // namespace korvel
