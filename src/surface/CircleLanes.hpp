// The circumscribed circle of a new triangle, the band of its test and the
// test of a point against a stored circle, written once over a lane set
// (common/ScalarLanes.hpp and its wider siblings) in the exact order of
// operations the triangulation's results depend on: one circle at a time
// (CircleThrough.hpp), and two or four at a time for the new circles of an
// insertion (CircleBatch) and the sweep front's tests (SweepFront), all with
// the same bits.
#pragma once

namespace korvel {

// Determinant used in place of an exact 0 when the three vertices lie on one
// line: nominal 1.0e-15, held as the single-precision 1.0e-15 widened to
// double. The circle then becomes enormous, its centre far out on one side of
// the line.
inline constexpr double COLLINEAR_DETERMINANT = 1.0000000036274937e-15;

// Unit roundoff of double precision, 2^-53.
inline constexpr double UNIT_ROUNDOFF = 0x1.0p-53;

// Uncertainty of a point's plane position relative to the station, km: 2^-38
// (3.6e-12 km, a few nanometres). The run forms a position as the difference
// of two plane coordinates (the point's and the station's), each as large as
// 2^14 km (UTM northings and Lambert coordinates stay below that) and each
// rounded twice on the way (read from its decimal digits, then converted by
// the unit's factor) by up to half a unit in the last place there, 2^-40 km:
// four roundings in all.
inline constexpr double POSITION_UNCERTAINTY = 0x1.0p-38;

// Largest condition kappa of a circle that gets a band (see circleBand): up
// to it, u kappa stays below 2^-23 and the terms that the first-order bound
// leaves out stay far below it.
inline constexpr double BAND_CONDITION_LIMIT = 0x1.0p30;

// Largest band relative to the circle's squared radius: a tie is decided
// within a millionth of the radius or not at all.
inline constexpr double BAND_RADIUS_LIMIT = 0x1.0p-20;

// Circle through a, b and p (km), lane by lane. With d1 = a - p and
// d2 = b - p, the centre solves the two linear equations of points
// equidistant from p and a, and from p and b; the squared radius is measured
// from p. Halving is a multiplication by 0.5, which rounds exactly as a
// division by 2 does (both are the correctly rounded value of the same
// number).
template <class L>
void circleThroughLanes(typename L::V ax, typename L::V ay, typename L::V bx, typename L::V by,
                        typename L::V px, typename L::V py, typename L::V& centreX,
                        typename L::V& centreY, typename L::V& radiusSquared) {
    using V = typename L::V;
    const V half = L::broadcast(0.5);
    const V d1x = ax - px;
    const V d1y = ay - py;
    const V d2x = bx - px;
    const V d2y = by - py;
    // |c - (a + p)/2| . d1 = 0 and the same for b: the centre c satisfies
    // c . d1 = c1 and c . d2 = c2.
    const V c1 = (ax + px) * d1x * half + (ay + py) * d1y * half;
    const V c2 = (bx + px) * d2x * half + (by + py) * d2y * half;
    const V det = d1x * d2y - d1y * d2x;
    // det != 0, true where det is not a number.
    const V divisor = L::select(L::ne(det, L::broadcast(0.0)), det,
                                L::broadcast(COLLINEAR_DETERMINANT));
    centreX = (c1 * d2y - c2 * d1y) / divisor;
    centreY = (d1x * c2 - d2x * c1) / divisor;
    const V ex = px - centreX;
    const V ey = py - centreY;
    radiusSquared = ex * ex + ey * ey;
}

// The band of the circle test for the circle through a, b and p (circleThroughLanes)
// with squared radius radiusSquared, km^2: a point whose computed r = radiusSquared - dx^2 - dy^2
// (testCircle) is at least -band is taken to lie inside the circle or on
// it. The band covers the rounding of the circle formula as computed and of
// the test, and the uncertainty of the positions themselves, so that a point
// that lies exactly on the circle of three others (the four corners of a
// lattice cell) counts as on it whatever the last bits of the coordinates.
//
// Bound, to first order in u = 2^-53 and in the position uncertainty e, with
// M = the largest coordinate magnitude of a, b, p (km), rho the radius,
// d_i = a - p, b - p as computed, n_i = |d_ix| + |d_iy|, det as computed and
// kappa = n_1 n_2 / |det| (>= 1; 1 for a right angle at p):
//  - c_i = (a + p).d_i / 2 is formed with 3 roundings from terms of size at
//    most 2 M |d_i|, and the exact circle has C.d_i = m_i.d_i with
//    |C - m_i| <= rho (m_i the midpoint of the chord). The exact solution X
//    of the computed 2 x 2 system therefore has the residual
//    |(X - C).d_i| <= u (3 M + rho) n_i, and moving a vertex by e adds at
//    most 7 rho e; Cramer's rule turns the residuals into
//    |X - C|_1 <= (n_2 res_1 + n_1 res_2) / |det|.
//  - Cramer's numerators (terms of size M n_1 n_2), the determinant (relative
//    error 2 u P / |det| with P <= n_1 n_2, times |X|_1 <= 2 (M + rho)) and
//    the division add u kappa (8 M + 4 rho) + 2 u (M + rho).
//    Together E = |centre - C|_1.
//  - For a point q on or near the circle, the power rho^2 - |q - C|^2 and
//    the stored circle's radiusSquared - |q - centre|^2 differ by exactly
//    2 (q - p).(centre - C), at most 4 rho E (|q - p| <= 2 rho), plus the
//    roundings of radiusSquared and of the test, 8 u rho^2, plus 6 rho e for
//    moving p and q by e.
// Bound B = 4 rho E + 8 u rho^2 + 6 rho e; the band is 2 B, the factor 2
// covering the second-order terms and the use of computed magnitudes in
// place of exact ones while kappa <= 2^30. A point inside the circle or on
// it then has r >= -B and counts as inside; a point more than 3 B outside has
// r < -2 B and counts as outside.
// Where the three vertices fix no circle this way (det exactly 0, which the
// held substitute replaces, kappa beyond 2^30, or a band beyond 2^-20 of the
// squared radius) the band is 0: the test is decided as computed.
//
// For a cell of a 0.1 km lattice, at the station or 50 km from it, the band
// is 2.3e-11 km^2, nearly all of it the position uncertainty: a tie is
// decided within 0.17 micrometres of the circle (band / 2 rho).
//
// positionUncertainty is e (km); the triangulation uses POSITION_UNCERTAINTY.
// The largest magnitude is the lane set's maximum: the six values are finite
// wherever the band is kept (a coordinate that is infinite or not a number
// makes det or kappa fail their tests).
template <class L>
typename L::V circleBandLanes(typename L::V ax, typename L::V ay, typename L::V bx,
                              typename L::V by, typename L::V px, typename L::V py,
                              typename L::V radiusSquared, double positionUncertainty) {
    using V = typename L::V;
    const V d1x = ax - px;
    const V d1y = ay - py;
    const V d2x = bx - px;
    const V d2y = by - py;
    const V det = d1x * d2y - d1y * d2x;
    const auto solvable = L::ne(det, L::broadcast(0.0));
    const V n1 = L::abs(d1x) + L::abs(d1y);
    const V n2 = L::abs(d2x) + L::abs(d2y);
    const V perDet = L::broadcast(1.0) / L::abs(det);
    const V kappa = n1 * n2 * perDet;
    const auto conditioned = L::le(kappa, L::broadcast(BAND_CONDITION_LIMIT));
    const V magnitude = L::max(L::max(L::max(L::abs(ax), L::abs(ay)), L::max(L::abs(bx), L::abs(by))),
                               L::max(L::abs(px), L::abs(py)));
    const V rho = L::sqrt(radiusSquared);
    const V u = L::broadcast(UNIT_ROUNDOFF);
    const V e = L::broadcast(positionUncertainty);
    const V spread = u * (L::broadcast(3.0) * magnitude + rho);
    const V moved = L::broadcast(7.0) * rho * e;
    const V res1 = spread * n1 + moved;
    const V res2 = spread * n2 + moved;
    const V centreError = (n2 * res1 + n1 * res2) * perDet +
                          u * kappa * (L::broadcast(8.0) * magnitude + L::broadcast(4.0) * rho) +
                          L::broadcast(2.0) * u * (magnitude + rho);
    const V bound = L::broadcast(4.0) * rho * centreError + L::broadcast(8.0) * u * rho * rho +
                    L::broadcast(6.0) * rho * e;
    const V band = L::broadcast(2.0) * bound;
    const auto narrow = L::le(band, L::broadcast(BAND_RADIUS_LIMIT) * radiusSquared);
    const auto kept = L::andMask(L::andMask(solvable, conditioned), narrow);
    return L::select(kept, band, L::broadcast(0.0));
}

// The values the circle test of a point (x, y) decides on, km^2:
// r = radiusSquared - dx^2 and then ry = r - dy^2, in this order; ry is
// positive inside the circle.
template <class L>
void circlePowerLanes(typename L::V centreX, typename L::V centreY, typename L::V radiusSquared,
                      typename L::V x, typename L::V y, typename L::V& r, typename L::V& ry) {
    using V = typename L::V;
    const V dx = x - centreX;
    r = radiusSquared - dx * dx;
    const V dy = y - centreY;
    ry = r - dy * dy;
}

// The outcome of the circle test, lane by lane.
template <class L>
struct CircleTestLanes {
    typename L::M inside;  // inside the circle or on it within the band
    typename L::M close;   // within the band of the circle: a tie, decided as on it
};

// Inside where r and ry (circlePowerLanes) are both at least -band, close
// where ry is also at most band; a value that is not a number is outside.
// With band 0 this is the plain test (a point exactly on the circle counts
// as inside). Every step is monotone under rounding (see SweepFront).
template <class L>
CircleTestLanes<L> circleTestLanes(typename L::V centreX, typename L::V centreY,
                                   typename L::V radiusSquared, typename L::V band,
                                   typename L::V x, typename L::V y) {
    using V = typename L::V;
    const V floor = L::broadcast(0.0) - band;
    if constexpr (L::WIDTH == 1) {
        // One circle at a time, as the scan of every slot tests them: most
        // circles lie far from the point and fail on the x term alone, a
        // branch that is well predicted and spares the y term (the same
        // decision: inside needs r >= floor too).
        const V dx = x - centreX;
        if (!(radiusSquared - dx * dx >= floor))
            return {false, false};
    }
    V r, ry;
    circlePowerLanes<L>(centreX, centreY, radiusSquared, x, y, r, ry);
    const auto inside = L::andMask(L::ge(r, floor), L::ge(ry, floor));
    return {inside, L::andMask(inside, L::le(ry, band))};
}

}  // namespace korvel
