// The prism attraction evaluated lane by lane, written once for every
// instruction set: `Ops` supplies the lane type V, its mask type and the
// operations (the four IEEE operations through V's operators, square root,
// absolute value, comparisons, a lane-wise choice, and SLEEF's log1p and atan2
// of one deterministic family). Every lane of every instruction set performs
// the same correctly rounded operations in the same order, so all paths give
// the same bits.
//
// Conventions: the station is the origin; x and y are horizontal positions
// relative to it and z heights relative to the station level (the prism
// base), all in one length unit; values per unit density and gravitational
// constant, so lengths in that unit.
//
// The vertical attraction of the prism between the station level and the
// plane through the three vertices is the plan integral over the triangle T of
// 1/r - 1/R, r the distance from the station to (x, y, 0) and R that to the
// point (x, y, h(x, y)) of the sloping top. The first term is the integral of
// 1/r over the plane triangle T itself; the second is the integral of 1/R over
// the top triangle T' (the vertices in space) times the ratio of the plan
// area to the area of T'. The integral of 1/R over a plane triangle seen from
// a point at signed distance w from its plane has a closed form (one
// logarithm per edge and the solid angle):
//     sum over edges of t * ln((R+ + l+) / (R- + l-))  -  |w| * Omega,
// t the distance, in the plane, from the foot of the point to the edge's line
// (positive towards the inside), l- and l+ the positions of the edge's ends
// along its direction measured from the foot of the perpendicular, R- and R+
// their distances from the point, Omega the solid angle of the triangle.
#pragma once

namespace korvel::prismkernel {

// A magnitude below this counts as zero (nominal 1e-6, held single-precision value).
inline constexpr double KERNEL_ZERO_TOLERANCE = 9.999999974752427e-07;

// t * ln((R+ + l+) / (R- + l-)) for one edge, without cancellation: with
// sigma = (l+ + l-) / (R+ + R-) the ratio is 1 + L*(1 + sigma)/(R- + l-), or
// equally (R- - l-)/(R+ - l+) = 1 + L*(1 - sigma)/(R+ - l+); the form with no
// cancellation is chosen (sigma >= 0: the first), and a sum R + l with l < 0
// (a difference R - l with l > 0) is taken as R0^2/(R - l) (R0^2/(R + l)),
// since (R + l)*(R - l) = R0^2 = t^2 + w^2. An edge whose line passes through
// the point (R0 = 0) adds nothing.
//
// The lengths along and across the edge come multiplied by the edge length
// L, which spares their divisions: tL = t*L, lMinusL = l-*L, lPlusL = l+*L,
// r0SquaredL2 = R0^2*L^2; the logarithm's argument then takes one division.
template <class Ops>
typename Ops::V edgeLogTerm(typename Ops::V tL, typename Ops::V r0SquaredL2, typename Ops::V length,
                            typename Ops::V lMinusL, typename Ops::V lPlusL, typename Ops::V rMinus,
                            typename Ops::V rPlus) {
    using V = typename Ops::V;
    const V zero = Ops::broadcast(0.0);
    // sigma = S / (L*Rs) has the sign of S; L*(1 +- sigma) = (L*Rs +- S) / Rs.
    const V S = lPlusL + lMinusL;
    const V Rs = rPlus + rMinus;
    const auto forward = Ops::ge(S, zero);
    // sigma >= 0: L*(1 + sigma)/(R- + l-); sigma < 0: L*(1 - sigma)/(R+ - l+),
    // both multiplied by L/L.
    const V lR = length * Ops::select(forward, rMinus, rPlus);
    const V lL = Ops::select(forward, lMinusL, zero - lPlusL);  // l- or -l+, times L
    const auto direct = Ops::ge(lL, zero);
    const V scale = length * Ops::select(forward, length * Rs + S, length * Rs - S);
    const V numerator = Ops::select(direct, scale, scale * (lR - lL));
    const V denominator = Rs * Ops::select(direct, lR + lL, r0SquaredL2);
    const V term = tL * Ops::log1p(numerator / denominator) / length;
    return Ops::select(Ops::andMask(Ops::gt(denominator, zero), Ops::ne(tL, zero)), term, zero);
}

// The attraction of the prism over the triangle of the vertices
// (x0, y0, z0), (x1, y1, z1), (x2, y2, z2), in either order. 0 when all heights
// are exactly 0, when twice the plan area is below KERNEL_ZERO_TOLERANCE, or
// when the coefficients of the top plane z = a*x + b*y + c all are (the top is
// the station level itself).
template <class Ops>
typename Ops::V prismLanes(typename Ops::V x0, typename Ops::V x1, typename Ops::V x2,
                           typename Ops::V y0, typename Ops::V y1, typename Ops::V y2,
                           typename Ops::V z0, typename Ops::V z1, typename Ops::V z2) {
    using V = typename Ops::V;
    const V zero = Ops::broadcast(0.0);
    const V two = Ops::broadcast(2.0);
    const V tolerance = Ops::broadcast(KERNEL_ZERO_TOLERANCE);

    // The early exits: twice the signed plan area d from the vertices' cross
    // products, and the top plane by Cramer's rule.
    const V w1 = x1 * y2 - x2 * y1;
    const V w2 = x2 * y0 - x0 * y2;
    const V w3 = x0 * y1 - x1 * y0;
    const V d = w1 + w2 + w3;
    const V a = ((y1 - y2) * z0 + (y2 - y0) * z1 + (y0 - y1) * z2) / d;
    const V b = ((x2 - x1) * z0 + (x0 - x2) * z1 + (x1 - x0) * z2) / d;
    const V c = (z0 * w1 + z1 * w2 + z2 * w3) / d;
    const auto noHeight =
        Ops::andMask(Ops::andMask(Ops::eq(z0, zero), Ops::eq(z1, zero)), Ops::eq(z2, zero));
    const auto noArea = Ops::lt(Ops::abs(d), tolerance);
    const auto stationLevelTop =
        Ops::andMask(Ops::andMask(Ops::lt(Ops::abs(a), tolerance), Ops::lt(Ops::abs(b), tolerance)),
                     Ops::lt(Ops::abs(c), tolerance));
    const auto nothing = Ops::orMask(Ops::orMask(noHeight, noArea), stationLevelTop);

    // The normal of the top triangle from its edge vectors; its z component
    // is twice the signed plan area.
    const V e1x = x1 - x0, e1y = y1 - y0, e1z = z1 - z0;
    const V e2x = x2 - x0, e2y = y2 - y0, e2z = z2 - z0;
    const V nx = e1y * e2z - e1z * e2y;
    const V ny = e1z * e2x - e1x * e2z;
    const V nz = e1x * e2y - e1y * e2x;
    const V normLength = Ops::sqrt(nx * nx + ny * ny + nz * nz);
    // Seen from the station, the top's vertices turn counter-clockwise about
    // (nx, ny, nz) and the plan's about (0, 0, sign(nz)).
    const V planSign = Ops::select(Ops::lt(nz, zero), Ops::broadcast(-1.0), Ops::broadcast(1.0));

    const V xs[3] = {x0, x1, x2};
    const V ys[3] = {y0, y1, y2};
    const V zs[3] = {z0, z1, z2};
    V planDistance[3];
    V distance[3];
    for (int i = 0; i < 3; ++i) {
        planDistance[i] = Ops::sqrt(xs[i] * xs[i] + ys[i] * ys[i]);
        distance[i] = Ops::sqrt(xs[i] * xs[i] + ys[i] * ys[i] + zs[i] * zs[i]);
    }

    // The top's plane at distance |w| = |triple| / normLength from the station.
    const V triple = x0 * nx + y0 * ny + z0 * nz;
    const V inverseNorm = Ops::broadcast(1.0) / normLength;
    const V wTop = triple * inverseNorm;
    const V wSquared = wTop * wTop;

    V planSum = zero;
    V topSum = zero;
    for (int i = 0; i < 3; ++i) {
        const int j = i == 2 ? 0 : i + 1;
        const V ex = xs[j] - xs[i], ey = ys[j] - ys[i], ez = zs[j] - zs[i];
        const V crossZ = xs[i] * ey - ys[i] * ex;  // (v_i x e)_z

        // The plan edge: t*L = sign(nz) * (v_i x e)_z, the sign applied to the sum.
        const V planLengthSquared = ex * ex + ey * ey;
        const V planLength = Ops::sqrt(planLengthSquared);
        planSum =
            planSum + edgeLogTerm<Ops>(crossZ, crossZ * crossZ, planLength, xs[i] * ex + ys[i] * ey,
                                       xs[j] * ex + ys[j] * ey, planDistance[i], planDistance[j]);

        // The top edge: t*L = n . (v_i x e) / |n|.
        const V lengthSquared = ex * ex + ey * ey + ez * ez;
        const V length = Ops::sqrt(lengthSquared);
        const V crossX = ys[i] * ez - zs[i] * ey;
        const V crossY = zs[i] * ex - xs[i] * ez;
        const V tL = (nx * crossX + ny * crossY + nz * crossZ) * inverseNorm;
        topSum = topSum + edgeLogTerm<Ops>(tL, tL * tL + wSquared * lengthSquared, length,
                                           xs[i] * ex + ys[i] * ey + zs[i] * ez,
                                           xs[j] * ex + ys[j] * ey + zs[j] * ez, distance[i],
                                           distance[j]);
    }

    // The solid angle of the top triangle, from
    // tan(Omega/2) = |v0 . (v1 x v2)| / (R0 R1 R2 + (v0.v1) R2 + (v0.v2) R1 + (v1.v2) R0).
    const V dot01 = x0 * x1 + y0 * y1 + z0 * z1;
    const V dot02 = x0 * x2 + y0 * y2 + z0 * z2;
    const V dot12 = x1 * x2 + y1 * y2 + z1 * z2;
    const V denominator = distance[0] * distance[1] * distance[2] + dot01 * distance[2] +
                          dot02 * distance[1] + dot12 * distance[0];
    const V solidAngle = two * Ops::atan2(Ops::abs(triple), denominator);
    const V topIntegral = topSum - Ops::abs(wTop) * solidAngle;

    const V value = planSign * planSum - (Ops::abs(nz) * inverseNorm) * topIntegral;
    return Ops::select(nothing, zero, Ops::abs(value));
}

}  // namespace korvel::prismkernel
