#include "surface/CavityEdgeList.hpp"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// Largest vertex number a 32-bit key holds (16 bits each).
constexpr std::uint32_t MAX_KEYED_VERTEX = 0xFFFF;
// The key of no edge: pads the keys to whole blocks of four.
constexpr std::uint32_t NO_EDGE_KEY = 0xFFFFFFFF;

}  // namespace

std::ptrdiff_t pairEdges(const Edge* toggles, const std::int32_t* owners, int count, Edge* out,
                         std::int32_t* outOwners) {
    if (count < 0 || count > MAX_PAIRED_TOGGLES)
        return NOT_PAIRED;
    alignas(16) std::uint32_t keys[MAX_PAIRED_TOGGLES + 4];
    std::uint32_t range = 0;
    for (int i = 0; i < count; ++i) {
        const auto a = static_cast<std::uint32_t>(toggles[i].a);
        const auto b = static_cast<std::uint32_t>(toggles[i].b);
        range |= a | b;
        keys[i] = (a << 16) | b;
    }
    if (range > MAX_KEYED_VERTEX)
        return NOT_PAIRED;
    for (int i = count; i < count + 4; ++i)
        keys[i] = NO_EDGE_KEY;
    const int blocks = (count + 3) / 4;
    std::ptrdiff_t listed = 0;
    for (int i = 0; i < count; ++i) {
        // How often toggle i's edge is toggled, itself included.
#if defined(__SSE2__)
        const __m128i key = _mm_set1_epi32(static_cast<int>(keys[i]));
        __m128i times4 = _mm_setzero_si128();
        for (int block = 0; block < blocks; ++block) {
            const __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(keys + 4 * block));
            times4 = _mm_sub_epi32(times4, _mm_cmpeq_epi32(k, key));
        }
        times4 = _mm_add_epi32(times4, _mm_shuffle_epi32(times4, 0x4E));
        times4 = _mm_add_epi32(times4, _mm_shuffle_epi32(times4, 0xB1));
        const int times = _mm_cvtsi128_si32(times4);
#else
        int times = 0;
        for (int j = 0; j < 4 * blocks; ++j)
            times += keys[j] == keys[i] ? 1 : 0;
#endif
        if (times > 2)
            return NOT_PAIRED;
        out[listed] = toggles[i];
        outOwners[listed] = owners[i];
        listed += times == 1 ? 1 : 0;
    }
    return listed;
}

}  // namespace korvel
