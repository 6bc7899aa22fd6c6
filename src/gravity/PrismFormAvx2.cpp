// The choice of each prism's form four prisms at a time, compiled with -mavx2
// only (no fused multiply-add): the operations of prismForm, in its order,
// on four lanes. Lanes with the station as a vertex, which take the fan
// rules, are few; they are decided by prismForm itself.
#include <immintrin.h>

#include "gravity/PrismForm.hpp"

namespace korvel::prismkernel {

namespace {

// a < b ? b : a, as prismForm takes the larger (also where a value is not a
// number: the maximum instruction would return the other operand).
__m256d larger(__m256d a, __m256d b) {
    return _mm256_blendv_pd(a, b, _mm256_cmp_pd(a, b, _CMP_LT_OQ));
}

// b < a ? b : a.
__m256d smaller(__m256d a, __m256d b) {
    return _mm256_blendv_pd(a, b, _mm256_cmp_pd(b, a, _CMP_LT_OQ));
}

__m256d select(__m256d mask, __m256d ifTrue, __m256d ifFalse) {
    return _mm256_blendv_pd(ifFalse, ifTrue, mask);
}

}  // namespace

void prismFormsAvx2(const PrismLanes& p, PrismForm* forms, std::size_t count) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d one = _mm256_set1_pd(1.0);
    for (std::size_t i = 0; i < count; i += 4) {
        __m256d x[3], y[3], z[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = _mm256_loadu_pd(p.x[k] + i);
            y[k] = _mm256_loadu_pd(p.y[k] + i);
            z[k] = _mm256_loadu_pd(p.z[k] + i);
        }
        __m256d distance[3], edge[3];
        __m256d station = zero;  // lanes with a vertex at the station
        for (int k = 0; k < 3; ++k) {
            const int j = k == 2 ? 0 : k + 1;
            distance[k] = _mm256_add_pd(_mm256_mul_pd(x[k], x[k]), _mm256_mul_pd(y[k], y[k]));
            const __m256d ex = _mm256_sub_pd(x[j], x[k]);
            const __m256d ey = _mm256_sub_pd(y[j], y[k]);
            edge[k] = _mm256_add_pd(_mm256_mul_pd(ex, ex), _mm256_mul_pd(ey, ey));
            const __m256d atStation =
                _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(x[k], zero, _CMP_EQ_OQ),
                                            _mm256_cmp_pd(y[k], zero, _CMP_EQ_OQ)),
                              _mm256_cmp_pd(z[k], zero, _CMP_EQ_OQ));
            station = _mm256_or_pd(station, atStation);
        }
        const __m256d highest = larger(larger(_mm256_mul_pd(z[0], z[0]), _mm256_mul_pd(z[1], z[1])),
                                       _mm256_mul_pd(z[2], z[2]));
        const __m256d flat = _mm256_cmp_pd(highest, zero, _CMP_NGT_UQ);  // !(highest > 0)
        const __m256d nearest = smaller(smaller(distance[0], distance[1]), distance[2]);
        const __m256d longest = larger(larger(edge[0], edge[1]), edge[2]);
        const __m256d s = _mm256_div_pd(longest, _mm256_mul_pd(_mm256_set1_pd(4.0), nearest));
        const __m256d notRule =
            _mm256_cmp_pd(s, _mm256_set1_pd(LARGEST_RULE_S), _CMP_NLE_UQ);  // !(s <= 1/4)
        __m256d first = zero;
        for (int n = 0; n < RULE_COUNT; ++n) {
            const __m256d above = _mm256_cmp_pd(s, _mm256_set1_pd(RULE_S_LIMIT[n]), _CMP_GT_OQ);
            first = _mm256_add_pd(first, _mm256_and_pd(above, one));
        }
        const __m256d farthest = larger(larger(distance[0], distance[1]), distance[2]);
        const __m256d closedFormError =
            _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(CLOSED_FORM_ERROR_SCALE),
                                        _mm256_sqrt_pd(_mm256_div_pd(farthest, longest))),
                          _mm256_div_pd(_mm256_add_pd(farthest, highest), highest));
        __m256d ruleError = _mm256_set1_pd(RULE_ERROR_SCALE);
        const __m256d partS =
            _mm256_div_pd(s, _mm256_set1_pd(SUBDIVISION_S_RATIO * SUBDIVISION_S_RATIO));
        for (int k = 1; k < 8; ++k)
            ruleError = _mm256_mul_pd(ruleError, partS);

        // prismForm's decisions from the last back to the first, each taking
        // over where it applies.
        const __m256d rule = _mm256_add_pd(first, _mm256_set1_pd(FIRST_RULE_FORM));
        const __m256d closed = _mm256_set1_pd(CLOSED_FORM);
        __m256d form = select(_mm256_cmp_pd(ruleError, closedFormError, _CMP_LT_OQ),
                              _mm256_set1_pd(FIRST_RULE_FORM + RULE_COUNT - 1), closed);
        form = select(_mm256_cmp_pd(first, _mm256_set1_pd(RULE_COUNT), _CMP_LT_OQ), rule, form);
        form = select(_mm256_cmp_pd(closedFormError, _mm256_set1_pd(TARGET_ERROR), _CMP_LE_OQ),
                      closed, form);
        form =
            select(_mm256_cmp_pd(first, _mm256_set1_pd(CHEAP_RULE_COUNT), _CMP_LT_OQ), rule, form);
        form = select(notRule, closed, form);
        form = select(flat, closed, form);

        alignas(32) double lanes[4];
        _mm256_store_pd(lanes, form);
        const int atStation = _mm256_movemask_pd(_mm256_andnot_pd(flat, station));
        for (int lane = 0; lane < 4; ++lane) {
            if ((atStation >> lane) & 1) {
                const double px[3] = {p.x[0][i + lane], p.x[1][i + lane], p.x[2][i + lane]};
                const double py[3] = {p.y[0][i + lane], p.y[1][i + lane], p.y[2][i + lane]};
                const double pz[3] = {p.z[0][i + lane], p.z[1][i + lane], p.z[2][i + lane]};
                forms[i + lane] = prismForm(px, py, pz);
            } else {
                forms[i + lane] = {static_cast<std::int32_t>(lanes[lane]), 0};
            }
        }
    }
}

}  // namespace korvel::prismkernel
