// The prism kernel eight prisms at a time with AVX-512F, compiled with
// -mavx512f (contraction into fused multiply-add stays off), with SLEEF's
// deterministic functions for 512-bit vectors.
#include <immintrin.h>
#include <sleef.h>

#include "gravity/PrismKernelBody.hpp"
#include "gravity/PrismKernelPaths.hpp"

namespace korvel::prismkernel {

namespace {

// Evaluates eight prisms per step by giving the shared formulas 512-bit operators and operations.
// Comparisons yield a mask with one bit per lane, which the formulas combine and finally use to
// zero the lanes without attraction. Each exported function walks the coordinate arrays in steps
// of eight, directly for the closed form, or through a switch that picks the template instance for
// a rule or fan order. Multiplications and additions stay separate, since a fused one rounds once
// instead of twice and could change the last bits against the other paths.
struct Avx512Vector {
    __m512d v;
};
Avx512Vector operator+(Avx512Vector a, Avx512Vector b) {
    return {_mm512_add_pd(a.v, b.v)};
}
Avx512Vector operator-(Avx512Vector a, Avx512Vector b) {
    return {_mm512_sub_pd(a.v, b.v)};
}
Avx512Vector operator*(Avx512Vector a, Avx512Vector b) {
    return {_mm512_mul_pd(a.v, b.v)};
}
Avx512Vector operator/(Avx512Vector a, Avx512Vector b) {
    return {_mm512_div_pd(a.v, b.v)};
}

struct Avx512Ops {
    using V = Avx512Vector;
    using M = __mmask8;
    static constexpr M ALL_LANES = 0xFF;  // all eight lanes of a mask
    static V broadcast(double value) { return {_mm512_set1_pd(value)}; }
    // The masked forms with every lane set: the unmasked ones of g++ 12 take
    // an undefined source vector that -Wuninitialized reports.
    static V sqrt(V a) { return {_mm512_mask_sqrt_pd(a.v, ALL_LANES, a.v)}; }
    // The sign bit is cleared with an integer and-not because the floating-point and-not on
    // 512-bit vectors needs AVX-512DQ, while this one needs only AVX-512F.
    static V abs(V a) {
        const __m512i bits = _mm512_castpd_si512(a.v);
        const __m512i sign = _mm512_castpd_si512(_mm512_set1_pd(-0.0));
        return {_mm512_castsi512_pd(_mm512_mask_andnot_epi64(bits, ALL_LANES, sign, bits))};
    }
    // The variant without fused multiply-add, from the same cinz family as the four-lane path;
    // another variant could round differently and break the equality of the paths.
    static V log1p(V a) { return {Sleef_cinz_log1pd8_u10avx512fnofma(a.v)}; }
    // The solid angle passes a denominator that can be negative; atan2 then returns an angle above
    // pi/2, which an arctangent of the quotient would lose.
    static V atan2(V y, V x) { return {Sleef_cinz_atan2d8_u10avx512fnofma(y.v, x.v)}; }
    static M lt(V a, V b) { return _mm512_cmp_pd_mask(a.v, b.v, _CMP_LT_OQ); }
    static M le(V a, V b) { return _mm512_cmp_pd_mask(a.v, b.v, _CMP_LE_OQ); }
    static M gt(V a, V b) { return _mm512_cmp_pd_mask(a.v, b.v, _CMP_GT_OQ); }
    static M ge(V a, V b) { return _mm512_cmp_pd_mask(a.v, b.v, _CMP_GE_OQ); }
    static M eq(V a, V b) { return _mm512_cmp_pd_mask(a.v, b.v, _CMP_EQ_OQ); }
    // Unordered or unequal, as != is for scalars.
    static M ne(V a, V b) { return _mm512_cmp_pd_mask(a.v, b.v, _CMP_NEQ_UQ); }
    // The operands are promoted to int by the & operator, so the result is cast back to the
    // eight-bit mask.
    static M andMask(M a, M b) { return static_cast<M>(a & b); }
    static M orMask(M a, M b) { return static_cast<M>(a | b); }
    // The blend takes its last operand where a bit is set, so a mask of 0b00000101 takes lanes 0
    // and 2 from a and the other six from b.
    static V select(M m, V a, V b) { return {_mm512_mask_blend_pd(m, b.v, a.v)}; }
};

}  // namespace

// The count must be a multiple of eight, as each step loads and stores eight entries: a group of
// 13 prisms has to arrive padded to 16 and takes two steps.
void prismAttractionsAvx512(const PrismLanes& p, double* values, std::size_t count) {
    for (std::size_t i = 0; i < count; i += 8) {
        // Unaligned loads, since a group starts at an offset inside a std::vector whose storage
        // need not lie on a 64-byte boundary.
        auto load = [i](const double* lane) { return Avx512Vector{_mm512_loadu_pd(lane + i)}; };
        const Avx512Vector value = prismLanes<Avx512Ops>(load(p.x[0]), load(p.x[1]), load(p.x[2]),
                                                         load(p.y[0]), load(p.y[1]), load(p.y[2]),
                                                         load(p.z[0]), load(p.z[1]), load(p.z[2]));
        _mm512_storeu_pd(values + i, value.v);
    }
}

namespace {

// Lanes without attraction pass through all the nodes too and are set to 0 at the end, so the work
// per step depends on N and DEPTH, not on the prisms.
template <int N, int DEPTH>
void ruleAvx512(const PrismLanes& p, double* values, std::size_t count) {
    for (std::size_t i = 0; i < count; i += 8) {
        auto load = [i](const double* lane) { return Avx512Vector{_mm512_loadu_pd(lane + i)}; };
        const Avx512Vector value = ruleLanes<Avx512Ops, N, DEPTH>(
            load(p.x[0]), load(p.x[1]), load(p.x[2]), load(p.y[0]), load(p.y[1]), load(p.y[2]),
            load(p.z[0]), load(p.z[1]), load(p.z[2]));
        _mm512_storeu_pd(values + i, value.v);
    }
}

template <int N, int PANELS>
void fanAvx512(const PrismLanes& p, double* values, std::size_t count) {
    for (std::size_t i = 0; i < count; i += 8) {
        auto load = [i](const double* lane) { return Avx512Vector{_mm512_loadu_pd(lane + i)}; };
        const Avx512Vector value = fanLanes<Avx512Ops, N, PANELS>(
            load(p.x[0]), load(p.x[1]), load(p.x[2]), load(p.y[0]), load(p.y[1]), load(p.y[2]),
            load(p.z[0]), load(p.z[1]), load(p.z[2]));
        _mm512_storeu_pd(values + i, value.v);
    }
}

}  // namespace

// The cases must map each order to the same N and DEPTH as the AVX2 switch, or the two paths would
// sum different nodes and their values would differ.
void ruleAttractionsAvx512(int order, const PrismLanes& p, double* values, std::size_t count) {
    switch (order) {
        case 3:
            return ruleAvx512<3, 0>(p, values, count);
        case 4:
            return ruleAvx512<4, 0>(p, values, count);
        case 5:
            return ruleAvx512<5, 0>(p, values, count);
        case 6:
            return ruleAvx512<6, 0>(p, values, count);
        case 7:
            return ruleAvx512<7, 0>(p, values, count);
        case 8:
            return ruleAvx512<8, 0>(p, values, count);
        case 18:
            return ruleAvx512<8, 1>(p, values, count);
        default:
            return ruleAvx512<8, 2>(p, values, count);
    }
}

void fanAttractionsAvx512(int order, const PrismLanes& p, double* values, std::size_t count) {
    switch (order) {
        case 8:
            return fanAvx512<8, 1>(p, values, count);
        case 12:
            return fanAvx512<12, 1>(p, values, count);
        case 16:
            return fanAvx512<16, 1>(p, values, count);
        case 24:
            return fanAvx512<24, 1>(p, values, count);
        case 224:
            return fanAvx512<24, 2>(p, values, count);
        // Every order not listed gets four panels: node j of panel 2 lies at t = (2 + X[j]) / 4,
        // in the third quarter of the edge.
        default:
            return fanAvx512<24, 4>(p, values, count);
    }
}

}  // namespace korvel::prismkernel
