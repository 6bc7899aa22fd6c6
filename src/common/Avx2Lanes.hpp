// Four doubles in an AVX register as a lane set (conventions in
// ScalarLanes.hpp), for files compiled with -mavx2 alone (no fused
// multiply-add) and run only where the processor has AVX2.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace korvel::lanes {
namespace {

struct Avx2Vector {
    __m256d v;
};
inline Avx2Vector operator+(Avx2Vector a, Avx2Vector b) {
    return {_mm256_add_pd(a.v, b.v)};
}
inline Avx2Vector operator-(Avx2Vector a, Avx2Vector b) {
    return {_mm256_sub_pd(a.v, b.v)};
}
inline Avx2Vector operator*(Avx2Vector a, Avx2Vector b) {
    return {_mm256_mul_pd(a.v, b.v)};
}
inline Avx2Vector operator/(Avx2Vector a, Avx2Vector b) {
    return {_mm256_div_pd(a.v, b.v)};
}

// Per mask of four lanes: the numbers of its lanes, lowest first (the other
// places 0). Plain constants, so that nothing runs before the processor is
// known to have AVX2.
alignas(16) constexpr std::int32_t PACKED_LANES[16][4] = {
    {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {2, 0, 0, 0}, {0, 2, 0, 0},
    {1, 2, 0, 0}, {0, 1, 2, 0}, {3, 0, 0, 0}, {0, 3, 0, 0}, {1, 3, 0, 0}, {0, 1, 3, 0},
    {2, 3, 0, 0}, {0, 2, 3, 0}, {1, 2, 3, 0}, {0, 1, 2, 3}};
constexpr int LANE_COUNT[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

struct Avx2Lanes {
    using V = Avx2Vector;
    using M = __m256d;
    static constexpr int WIDTH = 4;
    static V load(const double* from) { return {_mm256_loadu_pd(from)}; }
    static void store(double* to, V v) { _mm256_storeu_pd(to, v.v); }
    static V fromLanes(const double (&values)[4]) {
        return {_mm256_set_pd(values[3], values[2], values[1], values[0])};
    }
    static V broadcast(double value) { return {_mm256_set1_pd(value)}; }
    static V sqrt(V a) { return {_mm256_sqrt_pd(a.v)}; }
    static V abs(V a) { return {_mm256_andnot_pd(_mm256_set1_pd(-0.0), a.v)}; }
    static V min(V a, V b) { return {_mm256_min_pd(a.v, b.v)}; }
    static V max(V a, V b) { return {_mm256_max_pd(a.v, b.v)}; }
    static M lt(V a, V b) { return _mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ); }
    static M le(V a, V b) { return _mm256_cmp_pd(a.v, b.v, _CMP_LE_OQ); }
    static M gt(V a, V b) { return _mm256_cmp_pd(a.v, b.v, _CMP_GT_OQ); }
    static M ge(V a, V b) { return _mm256_cmp_pd(a.v, b.v, _CMP_GE_OQ); }
    static M eq(V a, V b) { return _mm256_cmp_pd(a.v, b.v, _CMP_EQ_OQ); }
    // Unordered or unequal, as != is for scalars.
    static M ne(V a, V b) { return _mm256_cmp_pd(a.v, b.v, _CMP_NEQ_UQ); }
    static M andMask(M a, M b) { return _mm256_and_pd(a, b); }
    static M orMask(M a, M b) { return _mm256_or_pd(a, b); }
    static M andNotMask(M a, M b) { return _mm256_andnot_pd(b, a); }
    static bool none(M m) { return _mm256_movemask_pd(m) == 0; }
    static unsigned bits(M m) { return static_cast<unsigned>(_mm256_movemask_pd(m)); }
    static V select(M m, V a, V b) { return {_mm256_blendv_pd(b.v, a.v, m)}; }
    // 1.0 where m holds, else 0.0.
    static V unitWhere(M m) { return {_mm256_and_pd(m, _mm256_set1_pd(1.0))}; }
    // Writes base + k for every lane k set in laneBits (0 to 15), lowest
    // first, from to[0] on, and returns their number; four places are
    // written whatever the number.
    static int appendLanes(unsigned laneBits, std::int32_t base, std::int32_t* to) {
        const __m128i lanes = _mm_load_si128(reinterpret_cast<const __m128i*>(PACKED_LANES[laneBits]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_add_epi32(_mm_set1_epi32(base), lanes));
        return LANE_COUNT[laneBits];
    }
};

}  // namespace
}  // namespace korvel::lanes
