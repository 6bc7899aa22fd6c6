// Compiled with -mavx2 (and nothing else of the newer instruction sets, so no
// fused multiply-add): called only where the processor has AVX2.
#include "surface/SweepFrontAvx2.hpp"

#include <immintrin.h>

namespace korvel {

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
        for (int lane = 0; lane < 4; ++lane) {
            found[foundCount] = i + lane;
            foundCount += static_cast<int>((in >> lane) & 1U);
        }
    }
    anyClose = close != 0;
    return foundCount;
}

}  // namespace korvel
