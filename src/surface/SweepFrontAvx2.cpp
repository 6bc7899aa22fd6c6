// Compiled with -mavx2 (and nothing else of the newer instruction sets, so no
// fused multiply-add): called only where the processor has AVX2.
#include "surface/SweepFrontAvx2.hpp"

#include <immintrin.h>

namespace korvel {
namespace {

// Per mask of four lanes: the numbers of its lanes, lowest first (the other
// places 0), and how many there are. Plain constants, so that nothing of this
// file runs before the processor is known to have AVX2.
alignas(16) constexpr std::int32_t PACKED_LANES[16][4] = {
    {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {2, 0, 0, 0}, {0, 2, 0, 0},
    {1, 2, 0, 0}, {0, 1, 2, 0}, {3, 0, 0, 0}, {0, 3, 0, 0}, {1, 3, 0, 0}, {0, 1, 3, 0},
    {2, 3, 0, 0}, {0, 2, 3, 0}, {1, 2, 3, 0}, {0, 1, 2, 3}};
constexpr int LANE_COUNT[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

__m128i packedLanes(unsigned mask) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(PACKED_LANES[mask]));
}

// The circle test of four circles at the point (px, py), as the two-lane form
// evaluates it: r = radiusSquared - dx * dx, then ry = r - dy * dy, the point
// inside where both are at least floor (minus the circle's band). ry is
// returned for the test of the band.
__m256d insideCircles(__m256d px, __m256d py, __m256d centreX, __m256d centreY,
                      __m256d radiusSquared, __m256d floor, __m256d& ry) {
    const __m256d dx = _mm256_sub_pd(px, centreX);
    const __m256d r = _mm256_sub_pd(radiusSquared, _mm256_mul_pd(dx, dx));
    const __m256d dy = _mm256_sub_pd(py, centreY);
    ry = _mm256_sub_pd(r, _mm256_mul_pd(dy, dy));
    return _mm256_and_pd(_mm256_cmp_pd(r, floor, _CMP_GE_OS), _mm256_cmp_pd(ry, floor, _CMP_GE_OS));
}

}  // namespace

bool sweepAvx2Available() {
    return __builtin_cpu_supports("avx2");
}

int findInsideAvx2(const double* centreXs, const double* centreYs, const double* radiusSquareds,
                   const double* bands, int count, double x, double y, std::int32_t* found,
                   bool& anyClose) {
    const __m256d px = _mm256_set1_pd(x);
    const __m256d py = _mm256_set1_pd(y);
    const __m256d zero = _mm256_setzero_pd();
    int foundCount = 0;
    unsigned close = 0;
    for (int i = 0; i < count; i += 4) {
        // Lanes past the last member are masked off.
        const int left = count - i;
        const unsigned members = left >= 4 ? 15U : (1U << left) - 1U;
        const __m256d band = _mm256_loadu_pd(&bands[i]);
        const __m256d floor = _mm256_sub_pd(zero, band);
        __m256d ry;
        const __m256d inside =
            insideCircles(px, py, _mm256_loadu_pd(&centreXs[i]), _mm256_loadu_pd(&centreYs[i]),
                          _mm256_loadu_pd(&radiusSquareds[i]), floor, ry);
        const __m256d near = _mm256_and_pd(inside, _mm256_cmp_pd(ry, band, _CMP_LE_OS));
        const unsigned in = static_cast<unsigned>(_mm256_movemask_pd(inside)) & members;
        close |= static_cast<unsigned>(_mm256_movemask_pd(near)) & members;
        // The lanes found, packed to the front of four indices, stored at
        // once: the places past the count are overwritten by the next block.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(found + foundCount),
                         _mm_add_epi32(_mm_set1_epi32(i), packedLanes(in)));
        foundCount += LANE_COUNT[in];
    }
    anyClose = close != 0;
    return foundCount;
}

int scanAvx2(const double* centreXs, const double* centreYs, const double* radiusSquareds,
             const double* bands, int count, const double ahead[4], double x, double y,
             std::int32_t* found, std::int32_t* passed, int& passedCount, bool& anyClose) {
    const __m256d px = _mm256_set1_pd(x);
    const __m256d py = _mm256_set1_pd(y);
    const __m256d xmin = _mm256_set1_pd(ahead[0]);
    const __m256d xmax = _mm256_set1_pd(ahead[1]);
    const __m256d ymin = _mm256_set1_pd(ahead[2]);
    const __m256d ymax = _mm256_set1_pd(ahead[3]);
    const __m256d zero = _mm256_setzero_pd();
    int foundCount = 0;
    int passedTotal = 0;
    unsigned close = 0;
    for (int i = 0; i < count; i += 4) {
        const int left = count - i;
        const unsigned members = left >= 4 ? 15U : (1U << left) - 1U;
        const __m256d band = _mm256_loadu_pd(&bands[i]);
        const __m256d floor = _mm256_sub_pd(zero, band);
        const __m256d centreX = _mm256_loadu_pd(&centreXs[i]);
        const __m256d centreY = _mm256_loadu_pd(&centreYs[i]);
        const __m256d radiusSquared = _mm256_loadu_pd(&radiusSquareds[i]);
        __m256d ry, nearRy;
        const __m256d inside = insideCircles(px, py, centreX, centreY, radiusSquared, floor, ry);
        // Clamped as the two-lane form clamps: a centre that is not a number
        // takes the box's bound.
        const __m256d nearestX = _mm256_min_pd(_mm256_max_pd(centreX, xmin), xmax);
        const __m256d nearestY = _mm256_min_pd(_mm256_max_pd(centreY, ymin), ymax);
        const __m256d reachable =
            insideCircles(nearestX, nearestY, centreX, centreY, radiusSquared, floor, nearRy);
        const __m256d near = _mm256_and_pd(inside, _mm256_cmp_pd(ry, band, _CMP_LE_OS));
        const unsigned in = static_cast<unsigned>(_mm256_movemask_pd(inside)) & members;
        const unsigned kept =
            static_cast<unsigned>(_mm256_movemask_pd(_mm256_or_pd(inside, reachable)));
        const unsigned up = ~kept & members;
        close |= static_cast<unsigned>(_mm256_movemask_pd(near)) & members;
        const __m128i base = _mm_set1_epi32(i);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(found + foundCount),
                         _mm_add_epi32(base, packedLanes(in)));
        foundCount += LANE_COUNT[in];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(passed + passedTotal),
                         _mm_add_epi32(base, packedLanes(up)));
        passedTotal += LANE_COUNT[up];
    }
    anyClose = close != 0;
    passedCount = passedTotal;
    return foundCount;
}

}  // namespace korvel
