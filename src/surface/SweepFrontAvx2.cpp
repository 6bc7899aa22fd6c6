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
        const __m256d dx = _mm256_sub_pd(px, _mm256_loadu_pd(&centreXs[i]));
        const __m256d r = _mm256_sub_pd(_mm256_loadu_pd(&radiusSquareds[i]), _mm256_mul_pd(dx, dx));
        const __m256d dy = _mm256_sub_pd(py, _mm256_loadu_pd(&centreYs[i]));
        const __m256d ry = _mm256_sub_pd(r, _mm256_mul_pd(dy, dy));
        const __m256d inside = _mm256_and_pd(_mm256_cmp_pd(r, floor, _CMP_GE_OS),
                                             _mm256_cmp_pd(ry, floor, _CMP_GE_OS));
        const __m256d near = _mm256_and_pd(inside, _mm256_cmp_pd(ry, band, _CMP_LE_OS));
        const unsigned in = static_cast<unsigned>(_mm256_movemask_pd(inside)) & members;
        close |= static_cast<unsigned>(_mm256_movemask_pd(near)) & members;
        // The lanes found, packed to the front of four indices, stored at
        // once: the places past the count are overwritten by the next block.
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(found + foundCount),
            _mm_add_epi32(_mm_set1_epi32(i),
                          _mm_load_si128(reinterpret_cast<const __m128i*>(PACKED_LANES[in]))));
        foundCount += LANE_COUNT[in];
    }
    anyClose = close != 0;
    return foundCount;
}

}  // namespace korvel
