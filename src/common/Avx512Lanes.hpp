// Eight doubles in an AVX-512 register as a lane set (conventions in
// ScalarLanes.hpp), for files compiled with -mavx512f (contraction into fused
// multiply-add stays off) and run only where the processor has AVX-512F.
#pragma once

#include <immintrin.h>

namespace korvel::lanes {
namespace {

struct Avx512Vector {
    __m512d v;
};
inline Avx512Vector operator+(Avx512Vector a, Avx512Vector b) {
    return {_mm512_add_pd(a.v, b.v)};
}
inline Avx512Vector operator-(Avx512Vector a, Avx512Vector b) {
    return {_mm512_sub_pd(a.v, b.v)};
}
inline Avx512Vector operator*(Avx512Vector a, Avx512Vector b) {
    return {_mm512_mul_pd(a.v, b.v)};
}
inline Avx512Vector operator/(Avx512Vector a, Avx512Vector b) {
    return {_mm512_div_pd(a.v, b.v)};
}

struct Avx512Lanes {
    using V = Avx512Vector;
    using M = __mmask8;
    static constexpr int WIDTH = 8;
    static constexpr M ALL_LANES = 0xFF;  // all eight lanes of a mask
    static V load(const double* from) { return {_mm512_loadu_pd(from)}; }
    static void store(double* to, V v) { _mm512_storeu_pd(to, v.v); }
    static V broadcast(double value) { return {_mm512_set1_pd(value)}; }
    // The masked forms with every lane set: the unmasked ones of g++ 12 take
    // an undefined source vector that -Wuninitialized reports.
    static V sqrt(V a) { return {_mm512_mask_sqrt_pd(a.v, ALL_LANES, a.v)}; }
    static V abs(V a) {
        const __m512i bits = _mm512_castpd_si512(a.v);
        const __m512i sign = _mm512_castpd_si512(_mm512_set1_pd(-0.0));
        return {_mm512_castsi512_pd(_mm512_mask_andnot_epi64(bits, ALL_LANES, sign, bits))};
    }
    static M lt(V a, V b) { return _mm512_cmp_pd_mask(a.v, b.v, _CMP_LT_OQ); }
    static M le(V a, V b) { return _mm512_cmp_pd_mask(a.v, b.v, _CMP_LE_OQ); }
    static M gt(V a, V b) { return _mm512_cmp_pd_mask(a.v, b.v, _CMP_GT_OQ); }
    static M ge(V a, V b) { return _mm512_cmp_pd_mask(a.v, b.v, _CMP_GE_OQ); }
    static M eq(V a, V b) { return _mm512_cmp_pd_mask(a.v, b.v, _CMP_EQ_OQ); }
    // Unordered or unequal, as != is for scalars.
    static M ne(V a, V b) { return _mm512_cmp_pd_mask(a.v, b.v, _CMP_NEQ_UQ); }
    static M andMask(M a, M b) { return static_cast<M>(a & b); }
    static M orMask(M a, M b) { return static_cast<M>(a | b); }
    static M andNotMask(M a, M b) { return static_cast<M>(a & ~b); }
    static bool none(M m) { return m == 0; }
    static unsigned bits(M m) { return m; }
    static V select(M m, V a, V b) { return {_mm512_mask_blend_pd(m, b.v, a.v)}; }
    // 1.0 where m holds, else 0.0.
    static V unitWhere(M m) { return {_mm512_maskz_mov_pd(m, _mm512_set1_pd(1.0))}; }
};

}  // namespace
}  // namespace korvel::lanes
