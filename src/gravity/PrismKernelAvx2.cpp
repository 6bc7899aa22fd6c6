// The prism kernel four prisms at a time with AVX2, compiled with -mavx2
// only (no fused multiply-add), with SLEEF's deterministic functions for
// 256-bit vectors.
#include <immintrin.h>
#include <sleef.h>

#include "gravity/PrismKernelBody.hpp"
#include "gravity/PrismKernelPaths.hpp"

namespace korvel::prismkernel {

namespace {

// Runs the shared lane-by-lane formulas on four prisms per step. A struct around a 256-bit
// register carries the arithmetic operators, and a struct of static operations supplies the
// comparisons, lane choice, square root and SLEEF calls those formulas ask for. The exported
// functions load four lanes of each of the nine coordinate arrays, evaluate them without branching
// between lanes, and store four values. The rule and fan functions first turn the run-time order
// into template arguments. No state is kept between calls.
struct Avx2Vector {
    __m256d v;
};
Avx2Vector operator+(Avx2Vector a, Avx2Vector b) {
    return {_mm256_add_pd(a.v, b.v)};
}
Avx2Vector operator-(Avx2Vector a, Avx2Vector b) {
    return {_mm256_sub_pd(a.v, b.v)};
}
Avx2Vector operator*(Avx2Vector a, Avx2Vector b) {
    return {_mm256_mul_pd(a.v, b.v)};
}
Avx2Vector operator/(Avx2Vector a, Avx2Vector b) {
    return {_mm256_div_pd(a.v, b.v)};
}

struct Avx2Ops {
    using V = Avx2Vector;
    using M = __m256d;
    static V broadcast(double value) { return {_mm256_set1_pd(value)}; }
    static V sqrt(V a) { return {_mm256_sqrt_pd(a.v)}; }
    // The and-not inverts its first operand, so -0.0 there clears the sign bit of a and keeps all
    // the others.
    static V abs(V a) { return {_mm256_andnot_pd(_mm256_set1_pd(-0.0), a.v)}; }
    static V log1p(V a) { return {Sleef_cinz_log1pd4_u10avx(a.v)}; }
    static V atan2(V y, V x) { return {Sleef_cinz_atan2d4_u10avx(y.v, x.v)}; }
    // The ordered comparisons are false where a lane holds NaN, so a top plane divided by a zero
    // plan area does not pass for the station level; the area test catches that lane.
    static M lt(V a, V b) { return _mm256_cmp_pd(a.v, b.v, _CMP_LT_OQ); }
    static M le(V a, V b) { return _mm256_cmp_pd(a.v, b.v, _CMP_LE_OQ); }
    static M gt(V a, V b) { return _mm256_cmp_pd(a.v, b.v, _CMP_GT_OQ); }
    static M ge(V a, V b) { return _mm256_cmp_pd(a.v, b.v, _CMP_GE_OQ); }
    static M eq(V a, V b) { return _mm256_cmp_pd(a.v, b.v, _CMP_EQ_OQ); }
    // Unordered or unequal, as != is for scalars.
    static M ne(V a, V b) { return _mm256_cmp_pd(a.v, b.v, _CMP_NEQ_UQ); }
    static M andMask(M a, M b) { return _mm256_and_pd(a, b); }
    static M orMask(M a, M b) { return _mm256_or_pd(a, b); }
    // blendv takes its second operand where the mask is set, hence b before a. Both sides are
    // already computed, so a NaN in the side not chosen is dropped here.
    static V select(M m, V a, V b) { return {_mm256_blendv_pd(b.v, a.v, m)}; }
};

}  // namespace

// The count must be a multiple of four: with 5, the second step would read and write entries 4 to
// 7. A count of 0 touches nothing.
void prismAttractionsAvx2(const PrismLanes& p, double* values, std::size_t count) {
    for (std::size_t i = 0; i < count; i += 4) {
        auto load = [i](const double* lane) { return Avx2Vector{_mm256_loadu_pd(lane + i)}; };
        const Avx2Vector value = prismLanes<Avx2Ops>(load(p.x[0]), load(p.x[1]), load(p.x[2]),
                                                     load(p.y[0]), load(p.y[1]), load(p.y[2]),
                                                     load(p.z[0]), load(p.z[1]), load(p.z[2]));
        _mm256_storeu_pd(values + i, value.v);
    }
}

namespace {

template <int N, int DEPTH>
void ruleAvx2(const PrismLanes& p, double* values, std::size_t count) {
    for (std::size_t i = 0; i < count; i += 4) {
        auto load = [i](const double* lane) { return Avx2Vector{_mm256_loadu_pd(lane + i)}; };
        const Avx2Vector value = ruleLanes<Avx2Ops, N, DEPTH>(
            load(p.x[0]), load(p.x[1]), load(p.x[2]), load(p.y[0]), load(p.y[1]), load(p.y[2]),
            load(p.z[0]), load(p.z[1]), load(p.z[2]));
        _mm256_storeu_pd(values + i, value.v);
    }
}

// Lane 0 of each axis must be the station vertex: the integral runs along the edge from vertex 1
// to vertex 2 only.
template <int N, int PANELS>
void fanAvx2(const PrismLanes& p, double* values, std::size_t count) {
    for (std::size_t i = 0; i < count; i += 4) {
        auto load = [i](const double* lane) { return Avx2Vector{_mm256_loadu_pd(lane + i)}; };
        const Avx2Vector value = fanLanes<Avx2Ops, N, PANELS>(
            load(p.x[0]), load(p.x[1]), load(p.x[2]), load(p.y[0]), load(p.y[1]), load(p.y[2]),
            load(p.z[0]), load(p.z[1]), load(p.z[2]));
        _mm256_storeu_pd(values + i, value.v);
    }
}

}  // namespace

void ruleAttractionsAvx2(int order, const PrismLanes& p, double* values, std::size_t count) {
    switch (order) {
        case 3:
            return ruleAvx2<3, 0>(p, values, count);
        case 4:
            return ruleAvx2<4, 0>(p, values, count);
        case 5:
            return ruleAvx2<5, 0>(p, values, count);
        case 6:
            return ruleAvx2<6, 0>(p, values, count);
        case 7:
            return ruleAvx2<7, 0>(p, values, count);
        case 8:
            return ruleAvx2<8, 0>(p, values, count);
        // Order 8 on the four triangles of one midpoint subdivision: 4 * 64 = 256 nodes per prism.
        case 18:
            return ruleAvx2<8, 1>(p, values, count);
        // Every order not listed lands here, on 16 triangles with 1024 nodes in all.
        default:
            return ruleAvx2<8, 2>(p, values, count);
    }
}

void fanAttractionsAvx2(int order, const PrismLanes& p, double* values, std::size_t count) {
    switch (order) {
        case 8:
            return fanAvx2<8, 1>(p, values, count);
        case 12:
            return fanAvx2<12, 1>(p, values, count);
        case 16:
            return fanAvx2<16, 1>(p, values, count);
        case 24:
            return fanAvx2<24, 1>(p, values, count);
        // The 24-point rule on each half of the far edge, 48 nodes; the default takes quarters, 96
        // nodes.
        case 224:
            return fanAvx2<24, 2>(p, values, count);
        default:
            return fanAvx2<24, 4>(p, values, count);
    }
}

}  // namespace korvel::prismkernel
