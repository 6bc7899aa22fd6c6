/*
 * Forms, for one inserted vertex, the circumcircle and tie band of the triangle that vertex makes
 * with each edge of the hole. circlesOfHole runs one index through up to three stages, four edges
 * at a time, then two, then one, and each stage starts where the previous one stopped. The stages
 * must agree to the last bit, because the position of an edge in the hole decides which of them
 * handles it. An edit to the arithmetic of circleThrough or circleBand therefore has to be
 * repeated, operation by operation, in circlesOfPair and circlesOfQuadAvx2.
 */
#include "surface/CircleBatch.hpp"

#include "surface/CircleBatchAvx2.hpp"
#include "surface/CircleThrough.hpp"

#if defined(__SSE2__) && !defined(KORVEL_SCALAR_CIRCLES)
#include <emmintrin.h>
#define KORVEL_CIRCLES_SSE2 1
#endif

namespace korvel {
namespace {

// The one-edge form calls the inline functions themselves, so it is the reference for the vector
// forms. The circle comes first because circleBand takes the radius from it.
void circleOfEdge(const ElevationPoint* vertices, const ElevationPoint& vp, const Edge& e,
                  Circumcircle& circle, double& band) {
    const ElevationPoint& va = vertices[e.a];
    const ElevationPoint& vb = vertices[e.b];
    circle = circleThrough(va, vb, vp);
    band = circleBand(va, vb, vp, circle);
}

#if defined(KORVEL_CIRCLES_SSE2)

__m128d absolute(__m128d v) {
    // -0.0 has only the sign bit set, and andnot keeps the bits of v outside that mask, so this
    // clears the sign exactly as fabs does, without a comparison or rounding.
    return _mm_andnot_pd(_mm_set1_pd(-0.0), v);
}

// mask ? whenTrue : whenFalse, lane by lane.
__m128d select(__m128d mask, __m128d whenTrue, __m128d whenFalse) {
    // Each mask lane must be all ones or all zeros, as the comparison intrinsics give it; a
    // partial mask would mix the bits of the two values.
    return _mm_or_pd(_mm_and_pd(mask, whenTrue), _mm_andnot_pd(mask, whenFalse));
}

// circleOfEdge for the edges e0 (low lane) and e1 (high lane): every
// operation of circleThrough and circleBand in its order. Halving is a
// multiplication by 0.5, which rounds exactly as the division by 2.0 does
// (both are the correctly rounded value of the same number). The largest
// magnitude is a plain maximum: the six values are finite wherever the band
// is kept (a coordinate that is infinite or not a number makes det or kappa
// fail their tests).
void circlesOfPair(const ElevationPoint* vertices, const ElevationPoint& vp, const Edge& e0,
                   const Edge& e1, Circumcircle* circles, double* bands) {
    const ElevationPoint& a0 = vertices[e0.a];
    const ElevationPoint& a1 = vertices[e1.a];
    const ElevationPoint& b0 = vertices[e0.b];
    const ElevationPoint& b1 = vertices[e1.b];
    // _mm_set_pd takes the high lane first, so the second edge is written before the first. Lane 0
    // then belongs to e0 and ends up in circles[0] and bands[0].
    const __m128d ax = _mm_set_pd(a1.x, a0.x);
    const __m128d ay = _mm_set_pd(a1.y, a0.y);
    const __m128d bx = _mm_set_pd(b1.x, b0.x);
    const __m128d by = _mm_set_pd(b1.y, b0.y);
    const __m128d px = _mm_set1_pd(vp.x);
    const __m128d py = _mm_set1_pd(vp.y);
    const __m128d half = _mm_set1_pd(0.5);

    // circleThrough
    const __m128d d1x = _mm_sub_pd(ax, px);
    const __m128d d1y = _mm_sub_pd(ay, py);
    const __m128d d2x = _mm_sub_pd(bx, px);
    const __m128d d2y = _mm_sub_pd(by, py);
    // Each product is halved before the sum, as in circleThrough. Halving the sum once would be
    // cheaper, but the order is kept so that the two forms stay the same step by step.
    const __m128d c1 = _mm_add_pd(_mm_mul_pd(_mm_mul_pd(_mm_add_pd(ax, px), d1x), half),
                                  _mm_mul_pd(_mm_mul_pd(_mm_add_pd(ay, py), d1y), half));
    const __m128d c2 = _mm_add_pd(_mm_mul_pd(_mm_mul_pd(_mm_add_pd(bx, px), d2x), half),
                                  _mm_mul_pd(_mm_mul_pd(_mm_add_pd(by, py), d2y), half));
    // For a = (1, 0), b = (0, 1), p = (0, 0): c1 = c2 = 0.5 and det = 1, so the centre is (0.5,
    // 0.5) and the squared radius 0.5.
    const __m128d det = _mm_sub_pd(_mm_mul_pd(d1x, d2y), _mm_mul_pd(d1y, d2x));
    const __m128d zero = _mm_setzero_pd();
    const __m128d solvable = _mm_cmpneq_pd(det, zero);  // det != 0.0, true for NaN
    // Only a lane whose det is exactly zero gets the substitute. With a = (1, 0), b = (2, 0), p =
    // (0, 0), c1 = 0.5 and c2 = 2, so the centre comes out near (0, 1e15) and not as a division by
    // zero.
    const __m128d divisor = select(solvable, det, _mm_set1_pd(COLLINEAR_DETERMINANT));
    const __m128d centreX =
        _mm_div_pd(_mm_sub_pd(_mm_mul_pd(c1, d2y), _mm_mul_pd(c2, d1y)), divisor);
    const __m128d centreY =
        _mm_div_pd(_mm_sub_pd(_mm_mul_pd(d1x, c2), _mm_mul_pd(d2x, c1)), divisor);
    const __m128d ex = _mm_sub_pd(px, centreX);
    const __m128d ey = _mm_sub_pd(py, centreY);
    const __m128d radiusSquared = _mm_add_pd(_mm_mul_pd(ex, ex), _mm_mul_pd(ey, ey));

    // circleBand
    const __m128d n1 = _mm_add_pd(absolute(d1x), absolute(d1y));
    const __m128d n2 = _mm_add_pd(absolute(d2x), absolute(d2y));
    // This divides by det, not by divisor. In a collinear lane it gives infinity, and what follows
    // there is meaningless, but the solvable mask clears that lane's band at the end.
    const __m128d perDet = _mm_div_pd(_mm_set1_pd(1.0), absolute(det));
    const __m128d kappa = _mm_mul_pd(_mm_mul_pd(n1, n2), perDet);
    const __m128d conditioned = _mm_cmple_pd(kappa, _mm_set1_pd(BAND_CONDITION_LIMIT));
    const __m128d magnitude = _mm_max_pd(
        _mm_max_pd(_mm_max_pd(absolute(ax), absolute(ay)), _mm_max_pd(absolute(bx), absolute(by))),
        _mm_max_pd(absolute(px), absolute(py)));
    const __m128d rho = _mm_sqrt_pd(radiusSquared);
    const __m128d u = _mm_set1_pd(UNIT_ROUNDOFF);
    const __m128d e = _mm_set1_pd(POSITION_UNCERTAINTY);
    // The factor u (3 M + rho) is the leftmost part of both residuals in circleBand, so computing
    // it once for res1 and res2 changes no bit.
    const __m128d spread = _mm_mul_pd(u, _mm_add_pd(_mm_mul_pd(_mm_set1_pd(3.0), magnitude), rho));
    const __m128d moved = _mm_mul_pd(_mm_mul_pd(_mm_set1_pd(7.0), rho), e);
    const __m128d res1 = _mm_add_pd(_mm_mul_pd(spread, n1), moved);
    const __m128d res2 = _mm_add_pd(_mm_mul_pd(spread, n2), moved);
    const __m128d centreError = _mm_add_pd(
        _mm_add_pd(
            _mm_mul_pd(_mm_add_pd(_mm_mul_pd(n2, res1), _mm_mul_pd(n1, res2)), perDet),
            _mm_mul_pd(_mm_mul_pd(u, kappa), _mm_add_pd(_mm_mul_pd(_mm_set1_pd(8.0), magnitude),
                                                        _mm_mul_pd(_mm_set1_pd(4.0), rho)))),
        _mm_mul_pd(_mm_mul_pd(_mm_set1_pd(2.0), u), _mm_add_pd(magnitude, rho)));
    const __m128d bound =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_mul_pd(_mm_set1_pd(4.0), rho), centreError),
                              _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(_mm_set1_pd(8.0), u), rho), rho)),
                   _mm_mul_pd(_mm_mul_pd(_mm_set1_pd(6.0), rho), e));
    const __m128d band = _mm_mul_pd(_mm_set1_pd(2.0), bound);
    const __m128d narrow =
        _mm_cmple_pd(band, _mm_mul_pd(_mm_set1_pd(BAND_RADIUS_LIMIT), radiusSquared));
    // circleBand returns 0 early at each of three tests. Here both lanes run to the end, and a
    // lane that fails any test has its band ANDed to +0.0, while the other lane keeps its own. The
    // ordered comparisons are false for NaN, like the negated tests of the scalar code.
    const __m128d kept = _mm_and_pd(_mm_and_pd(solvable, conditioned), narrow);
    _mm_storeu_pd(bands, _mm_and_pd(kept, band));

    // _mm_store_pd needs 16-byte alignment, which these arrays provide. The bands go straight to
    // the caller's array, whose alignment is not known, hence the unaligned store above.
    alignas(16) double cx[2];
    alignas(16) double cy[2];
    alignas(16) double r2[2];
    _mm_store_pd(cx, centreX);
    _mm_store_pd(cy, centreY);
    _mm_store_pd(r2, radiusSquared);
    circles[0] = {cx[0], cy[0], r2[0]};
    circles[1] = {cx[1], cy[1], r2[1]};
}

#endif

}  // namespace

// A count of 0 passes through all loops and writes nothing. circles and bands must have room for
// count entries.
void circlesOfHole(const ElevationPoint* vertices, std::int32_t p, const Edge* hole,
                   std::size_t count, Circumcircle* circles, double* bands, bool avx2) {
    const ElevationPoint& vp = vertices[p];
    std::size_t k = 0;
    if (avx2) {
        // The bound is written k + 3 < count because count is unsigned: count - 3 would wrap to a
        // huge number for a hole of fewer than three edges. With seven edges, this loop takes 0 to
        // 3, the pair loop 4 and 5, and the last loop 6.
        for (; k + 3 < count; k += 4)
            circlesOfQuadAvx2(vertices, vp, &hole[k], &circles[k], &bands[k]);
    }
#if defined(KORVEL_CIRCLES_SSE2)
    for (; k + 1 < count; k += 2)
        circlesOfPair(vertices, vp, hole[k], hole[k + 1], &circles[k], &bands[k]);
#endif
    // With SSE2 at most one edge is left here; without it, this loop takes everything the AVX2
    // loop did not.
    for (; k < count; ++k)
        circleOfEdge(vertices, vp, hole[k], circles[k], bands[k]);
}

}  // namespace korvel
