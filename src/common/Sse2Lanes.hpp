// Two doubles in an SSE2 register as a lane set (conventions in
// ScalarLanes.hpp). SSE2 is part of every x86-64 processor.
#pragma once

#include <emmintrin.h>

namespace korvel::lanes {
namespace {

// Wraps two doubles so that formulas written with plain arithmetic operators work on both lanes at
// once. Comparisons yield masks whose lanes are all ones or all zeros, which is what lets the
// bitwise operations combine them and pick values without a branch. Lane 0 is the low half of the
// register in loads, stores and mask bits alike.
struct Sse2Vector {
    __m128d v;
};
inline Sse2Vector operator+(Sse2Vector a, Sse2Vector b) {
    return {_mm_add_pd(a.v, b.v)};
}
inline Sse2Vector operator-(Sse2Vector a, Sse2Vector b) {
    return {_mm_sub_pd(a.v, b.v)};
}
inline Sse2Vector operator*(Sse2Vector a, Sse2Vector b) {
    return {_mm_mul_pd(a.v, b.v)};
}
inline Sse2Vector operator/(Sse2Vector a, Sse2Vector b) {
    return {_mm_div_pd(a.v, b.v)};
}

struct Sse2Lanes {
    using V = Sse2Vector;
    using M = __m128d;
    static constexpr int WIDTH = 2;
    // The unaligned form: `from` needs two readable doubles but no 16-byte alignment.
    static V load(const double* from) { return {_mm_loadu_pd(from)}; }
    static void store(double* to, V v) { _mm_storeu_pd(to, v.v); }
    // _mm_set_pd takes the high lane first, hence the swapped order: {3, 5} puts 3 in lane 0.
    static V fromLanes(const double (&values)[2]) { return {_mm_set_pd(values[1], values[0])}; }
    static V broadcast(double value) { return {_mm_set1_pd(value)}; }
    static V sqrt(V a) { return {_mm_sqrt_pd(a.v)}; }
    // -0.0 has only the sign bit set, and andnot clears that bit: -2.5 becomes 2.5.
    static V abs(V a) { return {_mm_andnot_pd(_mm_set1_pd(-0.0), a.v)}; }
    static V min(V a, V b) { return {_mm_min_pd(a.v, b.v)}; }
    static V max(V a, V b) { return {_mm_max_pd(a.v, b.v)}; }
    static M lt(V a, V b) { return _mm_cmplt_pd(a.v, b.v); }
    static M le(V a, V b) { return _mm_cmple_pd(a.v, b.v); }
    static M gt(V a, V b) { return _mm_cmpgt_pd(a.v, b.v); }
    static M ge(V a, V b) { return _mm_cmpge_pd(a.v, b.v); }
    static M eq(V a, V b) { return _mm_cmpeq_pd(a.v, b.v); }
    // Unordered or unequal, as != is for scalars.
    static M ne(V a, V b) { return _mm_cmpneq_pd(a.v, b.v); }
    static M andMask(M a, M b) { return _mm_and_pd(a, b); }
    static M orMask(M a, M b) { return _mm_or_pd(a, b); }
    // The intrinsic inverts its first operand, so b must come first to give a && !b.
    static M andNotMask(M a, M b) { return _mm_andnot_pd(b, a); }
    static bool none(M m) { return _mm_movemask_pd(m) == 0; }
    static unsigned bits(M m) { return static_cast<unsigned>(_mm_movemask_pd(m)); }
    // Both a and b are already computed; the mask only chooses between their bits, lane by lane.
    static V select(M m, V a, V b) { return {_mm_or_pd(_mm_and_pd(m, a.v), _mm_andnot_pd(m, b.v))}; }
    // 1.0 where m holds, else 0.0.
    static V unitWhere(M m) { return {_mm_and_pd(m, _mm_set1_pd(1.0))}; }
};

}  // namespace
}  // namespace korvel::lanes
