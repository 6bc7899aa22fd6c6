// Compiled with -mavx2 (and nothing else of the newer instruction sets, so no
// fused multiply-add): called only where the processor has AVX2.
#include "surface/CircleBatchAvx2.hpp"

#include <immintrin.h>

// Only for the constants: no inline function of it is used here, so none is
// compiled with this file's flags.
#include "surface/CircleThrough.hpp"

namespace korvel {
namespace {

__m256d absolute(__m256d v) {
    // Clearing the sign bit is exact for every value, including infinities, so it matches fabs in
    // all four lanes.
    return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
}

// mask ? whenTrue : whenFalse, lane by lane.
__m256d select(__m256d mask, __m256d whenTrue, __m256d whenFalse) {
    // The two halves never overlap, since a lane of the mask is either all ones or all zeros, so
    // the OR just joins them.
    return _mm256_or_pd(_mm256_and_pd(mask, whenTrue), _mm256_andnot_pd(mask, whenFalse));
}

}  // namespace

// The operations of the SSE2 form of circlesOfHole (CircleBatch.cpp), four
// lanes wide.
void circlesOfQuadAvx2(const ElevationPoint* vertices, const ElevationPoint& vp, const Edge* edges,
                       Circumcircle* circles, double* bands) {
    // All four edges are read, so the caller must have four left from this position; circlesOfHole
    // checks that before each call.
    const ElevationPoint& a0 = vertices[edges[0].a];
    const ElevationPoint& a1 = vertices[edges[1].a];
    const ElevationPoint& a2 = vertices[edges[2].a];
    const ElevationPoint& a3 = vertices[edges[3].a];
    const ElevationPoint& b0 = vertices[edges[0].b];
    const ElevationPoint& b1 = vertices[edges[1].b];
    const ElevationPoint& b2 = vertices[edges[2].b];
    const ElevationPoint& b3 = vertices[edges[3].b];
    // The arguments run from the highest lane down to the lowest, so edge 0 sits in lane 0. The
    // final loop relies on this when it writes lane k to circles[k].
    const __m256d ax = _mm256_set_pd(a3.x, a2.x, a1.x, a0.x);
    const __m256d ay = _mm256_set_pd(a3.y, a2.y, a1.y, a0.y);
    const __m256d bx = _mm256_set_pd(b3.x, b2.x, b1.x, b0.x);
    const __m256d by = _mm256_set_pd(b3.y, b2.y, b1.y, b0.y);
    const __m256d px = _mm256_set1_pd(vp.x);
    const __m256d py = _mm256_set1_pd(vp.y);
    const __m256d half = _mm256_set1_pd(0.5);

    // circleThrough
    const __m256d d1x = _mm256_sub_pd(ax, px);
    const __m256d d1y = _mm256_sub_pd(ay, py);
    const __m256d d2x = _mm256_sub_pd(bx, px);
    const __m256d d2y = _mm256_sub_pd(by, py);
    // Products and sums stay separate instructions, each with its own rounding. A fused
    // multiply-add would round once where circleThrough rounds twice and could change the last
    // bits of the centre.
    const __m256d c1 =
        _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_add_pd(ax, px), d1x), half),
                      _mm256_mul_pd(_mm256_mul_pd(_mm256_add_pd(ay, py), d1y), half));
    const __m256d c2 =
        _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_add_pd(bx, px), d2x), half),
                      _mm256_mul_pd(_mm256_mul_pd(_mm256_add_pd(by, py), d2y), half));
    const __m256d det = _mm256_sub_pd(_mm256_mul_pd(d1x, d2y), _mm256_mul_pd(d1y, d2x));
    const __m256d zero = _mm256_setzero_pd();
    // The unordered predicate makes NaN count as unequal to zero, as != does in C++. An ordered
    // one would replace a NaN det by the collinear constant, and the circle would differ from the
    // scalar result.
    const __m256d solvable = _mm256_cmp_pd(det, zero, _CMP_NEQ_UQ);  // det != 0.0, true for NaN
    const __m256d divisor = select(solvable, det, _mm256_set1_pd(COLLINEAR_DETERMINANT));
    const __m256d centreX =
        _mm256_div_pd(_mm256_sub_pd(_mm256_mul_pd(c1, d2y), _mm256_mul_pd(c2, d1y)), divisor);
    const __m256d centreY =
        _mm256_div_pd(_mm256_sub_pd(_mm256_mul_pd(d1x, c2), _mm256_mul_pd(d2x, c1)), divisor);
    // The squared radius is measured from p, not from a or b. The three distances agree in exact
    // arithmetic but may differ in their last bits once the centre is rounded.
    const __m256d ex = _mm256_sub_pd(px, centreX);
    const __m256d ey = _mm256_sub_pd(py, centreY);
    const __m256d radiusSquared = _mm256_add_pd(_mm256_mul_pd(ex, ex), _mm256_mul_pd(ey, ey));

    // circleBand
    const __m256d n1 = _mm256_add_pd(absolute(d1x), absolute(d1y));
    const __m256d n2 = _mm256_add_pd(absolute(d2x), absolute(d2y));
    // The reciprocal is formed first and multiplied in later, as in circleBand. Dividing n1 n2 by
    // |det| directly saves a rounding and may give another last bit, which could tip a kappa at
    // the limit.
    const __m256d perDet = _mm256_div_pd(_mm256_set1_pd(1.0), absolute(det));
    const __m256d kappa = _mm256_mul_pd(_mm256_mul_pd(n1, n2), perDet);
    // For a = (1, 0), b = (1, 1e-10), p = (0, 0), det is 1e-10 and kappa about 1e10, above the
    // limit of 2^30 (about 1.07e9). That lane's band becomes 0, while its circle is still written,
    // computed with the real det.
    const __m256d conditioned =
        _mm256_cmp_pd(kappa, _mm256_set1_pd(BAND_CONDITION_LIMIT), _CMP_LE_OS);
    const __m256d magnitude =
        _mm256_max_pd(_mm256_max_pd(_mm256_max_pd(absolute(ax), absolute(ay)),
                                    _mm256_max_pd(absolute(bx), absolute(by))),
                      _mm256_max_pd(absolute(px), absolute(py)));
    // IEEE square root is correctly rounded in the vector instruction as well, so rho has the bits
    // that the scalar square root gives.
    const __m256d rho = _mm256_sqrt_pd(radiusSquared);
    const __m256d u = _mm256_set1_pd(UNIT_ROUNDOFF);
    const __m256d e = _mm256_set1_pd(POSITION_UNCERTAINTY);
    const __m256d spread =
        _mm256_mul_pd(u, _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(3.0), magnitude), rho));
    const __m256d moved = _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(7.0), rho), e);
    const __m256d res1 = _mm256_add_pd(_mm256_mul_pd(spread, n1), moved);
    const __m256d res2 = _mm256_add_pd(_mm256_mul_pd(spread, n2), moved);
    // The three terms are added from left to right: the residuals, the part that grows with kappa,
    // then the remainder. Floating-point addition is not associative, so regrouping them could
    // change the band.
    const __m256d centreError = _mm256_add_pd(
        _mm256_add_pd(
            _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(n2, res1), _mm256_mul_pd(n1, res2)), perDet),
            _mm256_mul_pd(_mm256_mul_pd(u, kappa),
                          _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(8.0), magnitude),
                                        _mm256_mul_pd(_mm256_set1_pd(4.0), rho)))),
        _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(2.0), u), _mm256_add_pd(magnitude, rho)));
    const __m256d bound = _mm256_add_pd(
        _mm256_add_pd(
            _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(4.0), rho), centreError),
            _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(8.0), u), rho), rho)),
        _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(6.0), rho), e));
    const __m256d band = _mm256_mul_pd(_mm256_set1_pd(2.0), bound);
    // The limit scales with each lane's own squared radius. For a = (1, 0), b = (0, 1), p = (0,
    // 0), the band is about 2.3e-10 and the limit 0.5 * 2^-20, about 4.8e-7, so the band is kept.
    const __m256d narrow = _mm256_cmp_pd(
        band, _mm256_mul_pd(_mm256_set1_pd(BAND_RADIUS_LIMIT), radiusSquared), _CMP_LE_OS);
    // Lanes are judged independently: one degenerate edge gets band +0.0, which makes its circle
    // test the plain one, and leaves the other three bands untouched.
    const __m256d kept = _mm256_and_pd(_mm256_and_pd(solvable, conditioned), narrow);
    _mm256_storeu_pd(bands, _mm256_and_pd(kept, band));

    // The aligned 256-bit store faults on an address that is not a multiple of 32, so these
    // buffers need the alignas.
    alignas(32) double cx[4];
    alignas(32) double cy[4];
    alignas(32) double r2[4];
    _mm256_store_pd(cx, centreX);
    _mm256_store_pd(cy, centreY);
    _mm256_store_pd(r2, radiusSquared);
    // The registers hold one quantity for four circles, while the output holds three quantities
    // per circle, so the values are regrouped here. The braces fill the members by position:
    // centre x, centre y, squared radius.
    for (int lane = 0; lane < 4; ++lane)
        circles[lane] = {cx[lane], cy[lane], r2[lane]};
}

}  // namespace korvel
