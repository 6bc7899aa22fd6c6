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

// Lanes whose prism has no attraction: all heights exactly 0, twice the plan
// area below KERNEL_ZERO_TOLERANCE, or the coefficients of the top plane
// z = a*x + b*y + c all below it (the top is the station level itself).
template <class Ops>
auto prismWithoutAttraction(typename Ops::V x0, typename Ops::V x1, typename Ops::V x2,
                            typename Ops::V y0, typename Ops::V y1, typename Ops::V y2,
                            typename Ops::V z0, typename Ops::V z1, typename Ops::V z2) {
    using V = typename Ops::V;
    const V zero = Ops::broadcast(0.0);
    const V tolerance = Ops::broadcast(KERNEL_ZERO_TOLERANCE);
    // Twice the signed plan area d from the vertices' cross products, and the
    // top plane by Cramer's rule.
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
    return Ops::orMask(Ops::orMask(noHeight, noArea), stationLevelTop);
}

// The conical product rule of order N on the triangle: the triangle is the
// image of the unit square under p = A + u*(B - A) + u*v*(C - B), whose
// Jacobian is u times twice the area; N Gauss-Jacobi nodes in u for the
// weight u on [0, 1] and N Gauss-Legendre nodes in v on [0, 1] integrate
// every polynomial of degree 2N - 1 over the triangle exactly. Orders 6 to 8:
// below them the symmetric rules (see SymmetricRule) take fewer nodes.
template <int N>
struct ConicalRule;
template <>
struct ConicalRule<6> {
    static constexpr double U[6] = {0.07305432868025888, 0.2307661379699455, 0.44132848122844986,
                                    0.6630153097188457,  0.8519214003315158, 0.9706835728402151};
    static constexpr double WU[6] = {0.008738301813609533, 0.043955165550508976,
                                     0.09866115089065526,  0.14079255378819894,
                                     0.13554249723151862,  0.07231033072550869};
    static constexpr double V[6] = {0.03376524289842399, 0.16939530676686773, 0.38069040695840156,
                                    0.6193095930415985,  0.8306046932331322,  0.966234757101576};
    static constexpr double WV[6] = {0.08566224618958518, 0.1803807865240693, 0.23395696728634552,
                                     0.23395696728634552, 0.1803807865240693, 0.08566224618958518};
};
template <>
struct ConicalRule<7> {
    static constexpr double U[7] = {0.05626256053692215, 0.18024069173689236, 0.3526247171131696,
                                    0.5471536263305554,  0.7342101772154105,  0.8853209468390958,
                                    0.9775206135612875};
    static constexpr double WU[7] = {
        0.005214362202807404, 0.027408356721873476, 0.06638469646549147, 0.10712506569587367,
        0.12739089729958833,  0.1105092581908746,   0.055967363423491054};
    static constexpr double V[7] = {
        0.025446043828620736, 0.12923440720030277, 0.2970774243113014, 0.5,
        0.7029225756886985,   0.8707655927996972,  0.9745539561713793};
    static constexpr double WV[7] = {0.06474248308443485, 0.13985269574463832, 0.19091502525255946,
                                     0.2089795918367347,  0.19091502525255946, 0.13985269574463832,
                                     0.06474248308443485};
};
template <>
struct ConicalRule<8> {
    static constexpr double U[8] = {0.04463395528996985, 0.14436625704214556, 0.2868247571444305,
                                    0.45481331519657336, 0.6280678354167277,  0.7856915206043692,
                                    0.908676392100206,   0.9822200848526366};
    static constexpr double WU[8] = {
        0.003295191442248799, 0.017842902655986207, 0.0454393195046989,  0.07919959949231915,
        0.10604735943593001,  0.11250579947088736,  0.09111902363637363, 0.04455080436155593};
    static constexpr double V[8] = {0.019855071751231884, 0.10166676129318664, 0.2372337950418355,
                                    0.4082826787521751,   0.591717321247825,   0.7627662049581645,
                                    0.8983332387068134,   0.9801449282487681};
    static constexpr double WV[8] = {0.05061426814518813, 0.11119051722668724, 0.15685332293894363,
                                     0.181341891689181,   0.181341891689181,   0.15685332293894363,
                                     0.11119051722668724, 0.05061426814518813};
};

// The integrand written as
//     1/r - 1/R = h^2 / (r * R * (r + R)),   R = sqrt(r^2 + h^2),
// which has no cancellation however small h is against r: its numerator h^2
// and denominator r * R * (r + R).
template <class Ops>
void integrandParts(typename Ops::V x, typename Ops::V y, typename Ops::V h,
                    typename Ops::V& numerator, typename Ops::V& denominator) {
    using V = typename Ops::V;
    const V rSquared = x * x + y * y;
    numerator = h * h;
    const V r = Ops::sqrt(rSquared);
    const V R = Ops::sqrt(rSquared + numerator);
    denominator = r * R * (r + R);
}

template <class Ops>
typename Ops::V integrand(typename Ops::V x, typename Ops::V y, typename Ops::V h) {
    typename Ops::V numerator, denominator;
    integrandParts<Ops>(x, y, h, numerator, denominator);
    return numerator / denominator;
}

// The sum of count (1 to 3) quotients n[k] / d[k] with one division, the
// divider being the busiest unit of the rules:
//     n0/d0 + n1/d1 = (n0*d1 + n1*d0) / (d0*d1),
//     n0/d0 + n1/d1 + n2/d2 = (n2*(d0*d1) + (n0*d1 + n1*d0)*d2) / ((d0*d1)*d2).
// For the integrand's weighted values every term is positive (no
// cancellation), and where the rules are used the denominators are near the
// cube of a distance well away from 0, their products far from overflow and
// underflow.
template <class Ops>
typename Ops::V sumOfQuotients(int count, const typename Ops::V* n, const typename Ops::V* d) {
    using V = typename Ops::V;
    if (count == 1)
        return n[0] / d[0];
    const V d01 = d[0] * d[1];
    const V n01 = n[0] * d[1] + n[1] * d[0];
    if (count == 2)
        return n01 / d01;
    return (n[2] * d01 + n01 * d[2]) / (d01 * d[2]);
}

// The sum over the nodes 0..COUNT-1 of a rule of the weighted integrand,
// three nodes to a division; node(j, numerator, denominator) gives node j's
// weighted numerator and its denominator.
template <class Ops, int COUNT, class Node>
typename Ops::V sumOverNodes(Node node) {
    using V = typename Ops::V;
    V sum = Ops::broadcast(0.0);
    for (int first = 0; first < COUNT; first += 3) {
        const int count = COUNT - first < 3 ? COUNT - first : 3;
        V n[3], d[3];
        for (int k = 0; k < count; ++k)
            node(first + k, n[k], d[k]);
        sum = sum + sumOfQuotients<Ops>(count, n, d);
    }
    return sum;
}

// The integral over a triangle by the conical product rule of order N;
// away from the station the integrand is smooth over the triangle and the
// rule converges as (longest edge / (2 * distance))^(2N - 2) (exact to degree
// 2N - 1, of which the factor h^2 takes two).
template <class Ops, int N>
typename Ops::V conicalRuleIntegral(typename Ops::V x0, typename Ops::V x1, typename Ops::V x2,
                                    typename Ops::V y0, typename Ops::V y1, typename Ops::V y2,
                                    typename Ops::V z0, typename Ops::V z1, typename Ops::V z2) {
    using V = typename Ops::V;
    using Rule = ConicalRule<N>;
    const V zero = Ops::broadcast(0.0);
    const V e1x = x1 - x0, e1y = y1 - y0, e1z = z1 - z0;
    const V e2x = x2 - x1, e2y = y2 - y1, e2z = z2 - z1;
    const V twiceArea = Ops::abs(e1x * e2y - e1y * e2x);
    V sum = zero;
    for (int i = 0; i < N; ++i) {
        const V u = Ops::broadcast(Rule::U[i]);
        const V xu = x0 + u * e1x, yu = y0 + u * e1y, zu = z0 + u * e1z;
        const V inner = sumOverNodes<Ops, N>([&](int j, V& numerator, V& denominator) {
            const V uv = Ops::broadcast(Rule::U[i] * Rule::V[j]);
            integrandParts<Ops>(xu + uv * e2x, yu + uv * e2y, zu + uv * e2z, numerator,
                                denominator);
            numerator = Ops::broadcast(Rule::WV[j]) * numerator;
        });
        sum = sum + Ops::broadcast(Rule::WU[i]) * inner;
    }
    return twiceArea * sum;
}

// Fully symmetric rules on the triangle with positive weights and nodes
// inside it, fewer nodes than the conical rule of the same degree: in
// barycentric coordinates the centroid, orbits (a, a, 1 - 2a) of three
// nodes and orbits (a, b, 1 - a - b) of six. The weights are halved (they
// multiply twice the area). The nodes and weights solve the moment
// equations of every monomial up to the rule's degree to 50 digits.
template <int DEGREE>
struct SymmetricRule;
// Degree 5, 7 nodes (Radon): a = (6 -+ sqrt 15) / 21, w = (155 -+ sqrt 15) / 1200,
// the centroid 9/40.
template <>
struct SymmetricRule<5> {
    static constexpr double CENTROID_WEIGHT = 0.1125;
    static constexpr int TRIPLES = 2;
    static constexpr double TRIPLE_A[2] = {0.1012865073234563388, 0.4701420641051150898};
    static constexpr double TRIPLE_WEIGHT[2] = {0.06296959027241357630, 0.06619707639425309037};
    static constexpr int SIXES = 0;
    static constexpr double SIX_A[1] = {0.0};
    static constexpr double SIX_B[1] = {0.0};
    static constexpr double SIX_WEIGHT[1] = {0.0};
};
// Degree 8, 16 nodes (Dunavant's, as many as the conical rule of degree 7).
template <>
struct SymmetricRule<8> {
    static constexpr double CENTROID_WEIGHT = 0.07215780383889358413;
    static constexpr int TRIPLES = 3;
    static constexpr double TRIPLE_A[3] = {0.4592925882927231560, 0.1705693077517602066,
                                           0.05054722831703097546};
    static constexpr double TRIPLE_WEIGHT[3] = {0.04754581713364231240, 0.05160868526735912514,
                                                0.01622924881159904016};
    static constexpr int SIXES = 1;
    static constexpr double SIX_A[1] = {0.2631128296346381134};
    static constexpr double SIX_B[1] = {0.008394777409957605337};
    static constexpr double SIX_WEIGHT[1] = {0.01361515708721749713};
};
// Degree 9, 19 nodes.
template <>
struct SymmetricRule<9> {
    static constexpr double CENTROID_WEIGHT = 0.04856789814139941691;
    static constexpr int TRIPLES = 4;
    static constexpr double TRIPLE_A[4] = {0.4896825191987376278, 0.4370895914929366373,
                                           0.1882035356190327302, 0.04472951339445270987};
    static constexpr double TRIPLE_WEIGHT[4] = {0.01566735011356953527, 0.03891377050238713966,
                                                0.03982386946360512652, 0.01278883782934901563};
    static constexpr int SIXES = 1;
    static constexpr double SIX_A[1] = {0.03683841205473628363};
    static constexpr double SIX_B[1] = {0.2219629891607656957};
    static constexpr double SIX_WEIGHT[1] = {0.02164176968864468864};
};

// The integral over a triangle by the symmetric rule of the given degree. A
// node is c * (A + B + C) + (a - c) * X + (b - c) * Y for its barycentric
// coordinates (a, b, c) on the vertices X, Y and the third.
template <class Ops, int DEGREE>
typename Ops::V symmetricRuleIntegral(typename Ops::V x0, typename Ops::V x1, typename Ops::V x2,
                                      typename Ops::V y0, typename Ops::V y1, typename Ops::V y2,
                                      typename Ops::V z0, typename Ops::V z1, typename Ops::V z2) {
    using V = typename Ops::V;
    using Rule = SymmetricRule<DEGREE>;
    const V e1x = x1 - x0, e1y = y1 - y0;
    const V e2x = x2 - x1, e2y = y2 - y1;
    const V twiceArea = Ops::abs(e1x * e2y - e1y * e2x);
    const V sx = x0 + x1 + x2, sy = y0 + y1 + y2, sz = z0 + z1 + z2;
    const V xs[3] = {x0, x1, x2}, ys[3] = {y0, y1, y2}, zs[3] = {z0, z1, z2};
    const V third = Ops::broadcast(1.0 / 3.0);
    V sum =
        Ops::broadcast(Rule::CENTROID_WEIGHT) * integrand<Ops>(sx * third, sy * third, sz * third);
    for (int i = 0; i < Rule::TRIPLES; ++i) {
        const V a = Ops::broadcast(Rule::TRIPLE_A[i]);
        const V c = Ops::broadcast(1.0 - 3.0 * Rule::TRIPLE_A[i]);
        const V ax = a * sx, ay = a * sy, az = a * sz;
        const V f = sumOverNodes<Ops, 3>([&](int k, V& numerator, V& denominator) {
            integrandParts<Ops>(ax + c * xs[k], ay + c * ys[k], az + c * zs[k], numerator,
                                denominator);
        });
        sum = sum + Ops::broadcast(Rule::TRIPLE_WEIGHT[i]) * f;
    }
    for (int i = 0; i < Rule::SIXES; ++i) {
        const double cValue = 1.0 - Rule::SIX_A[i] - Rule::SIX_B[i];
        const V c = Ops::broadcast(cValue);
        const V p = Ops::broadcast(Rule::SIX_A[i] - cValue);
        const V q = Ops::broadcast(Rule::SIX_B[i] - cValue);
        const V cx = c * sx, cy = c * sy, cz = c * sz;
        // The six nodes (j, k) for j != k, taken as (0, 1), (1, 2), (2, 0),
        // then (1, 0), (2, 1), (0, 2).
        const V f = sumOverNodes<Ops, 6>([&](int n, V& numerator, V& denominator) {
            const int j = n < 3 ? n : (n == 5 ? 0 : n - 2);
            const int k = n < 3 ? (n == 2 ? 0 : n + 1) : n - 3;
            integrandParts<Ops>(cx + p * xs[j] + q * xs[k], cy + p * ys[j] + q * ys[k],
                                cz + p * zs[j] + q * zs[k], numerator, denominator);
        });
        sum = sum + Ops::broadcast(Rule::SIX_WEIGHT[i]) * f;
    }
    return twiceArea * sum;
}

// The rule of order N (exact to degree 2N - 1) over a triangle: the
// symmetric rule where there is one of that degree, else the conical rule;
// for order 4 the symmetric rule of degree 8, one degree more for the
// conical rule's 16 nodes.
template <class Ops, int N>
typename Ops::V ruleIntegral(typename Ops::V x0, typename Ops::V x1, typename Ops::V x2,
                             typename Ops::V y0, typename Ops::V y1, typename Ops::V y2,
                             typename Ops::V z0, typename Ops::V z1, typename Ops::V z2) {
    if constexpr (N == 3 || N == 5)
        return symmetricRuleIntegral<Ops, 2 * N - 1>(x0, x1, x2, y0, y1, y2, z0, z1, z2);
    else if constexpr (N == 4)
        return symmetricRuleIntegral<Ops, 8>(x0, x1, x2, y0, y1, y2, z0, z1, z2);
    else
        return conicalRuleIntegral<Ops, N>(x0, x1, x2, y0, y1, y2, z0, z1, z2);
}

// The same over the 4^DEPTH triangles of DEPTH midpoint subdivisions, each
// half the size of its parent at about the same distance.
template <class Ops, int N, int DEPTH>
typename Ops::V subdividedRuleIntegral(typename Ops::V x0, typename Ops::V x1, typename Ops::V x2,
                                       typename Ops::V y0, typename Ops::V y1, typename Ops::V y2,
                                       typename Ops::V z0, typename Ops::V z1, typename Ops::V z2) {
    using V = typename Ops::V;
    if constexpr (DEPTH == 0) {
        return ruleIntegral<Ops, N>(x0, x1, x2, y0, y1, y2, z0, z1, z2);
    } else {
        const V half = Ops::broadcast(0.5);
        const V ax = (x0 + x1) * half, ay = (y0 + y1) * half, az = (z0 + z1) * half;
        const V bx = (x1 + x2) * half, by = (y1 + y2) * half, bz = (z1 + z2) * half;
        const V cx = (x2 + x0) * half, cy = (y2 + y0) * half, cz = (z2 + z0) * half;
        return subdividedRuleIntegral<Ops, N, DEPTH - 1>(x0, ax, cx, y0, ay, cy, z0, az, cz) +
               subdividedRuleIntegral<Ops, N, DEPTH - 1>(ax, x1, bx, ay, y1, by, az, z1, bz) +
               subdividedRuleIntegral<Ops, N, DEPTH - 1>(cx, bx, x2, cy, by, y2, cz, bz, z2) +
               subdividedRuleIntegral<Ops, N, DEPTH - 1>(ax, bx, cx, ay, by, cy, az, bz, cz);
    }
}

// The attraction of a prism whose triangle lies well away from the station
// (its nearest vertex at least twice its longest edge away) by the product
// rule of order N over 4^DEPTH parts. Early exits as for prismLanes.
template <class Ops, int N, int DEPTH>
typename Ops::V ruleLanes(typename Ops::V x0, typename Ops::V x1, typename Ops::V x2,
                          typename Ops::V y0, typename Ops::V y1, typename Ops::V y2,
                          typename Ops::V z0, typename Ops::V z1, typename Ops::V z2) {
    const auto nothing = prismWithoutAttraction<Ops>(x0, x1, x2, y0, y1, y2, z0, z1, z2);
    return Ops::select(nothing, Ops::broadcast(0.0),
                       subdividedRuleIntegral<Ops, N, DEPTH>(x0, x1, x2, y0, y1, y2, z0, z1, z2));
}

// Gauss-Legendre rule of N points on [0, 1], exact to degree 2N - 1.
template <int N>
struct GaussLegendreRule;
template <>
struct GaussLegendreRule<8> {
    static constexpr double X[8] = {0.019855071751231884, 0.10166676129318664, 0.2372337950418355,
                                    0.4082826787521751,   0.591717321247825,   0.7627662049581645,
                                    0.8983332387068134,   0.9801449282487681};
    static constexpr double W[8] = {0.05061426814518813, 0.11119051722668724, 0.15685332293894363,
                                    0.181341891689181,   0.181341891689181,   0.15685332293894363,
                                    0.11119051722668724, 0.05061426814518813};
};
template <>
struct GaussLegendreRule<12> {
    static constexpr double X[12] = {0.009219682876640375, 0.04794137181476257, 0.11504866290284765,
                                     0.2063410228566913,   0.3160842505009099,  0.43738329574426554,
                                     0.5626167042557345,   0.6839157494990901,  0.7936589771433087,
                                     0.8849513370971523,   0.9520586281852375,  0.9907803171233597};
    static constexpr double W[12] = {
        0.023587668193255914, 0.05346966299765921, 0.08003916427167311, 0.10158371336153296,
        0.1167462682691774,   0.12457352290670139, 0.12457352290670139, 0.1167462682691774,
        0.10158371336153296,  0.08003916427167311, 0.05346966299765921, 0.023587668193255914};
};
template <>
struct GaussLegendreRule<16> {
    static constexpr double X[16] = {
        0.005299532504175033, 0.02771248846338371, 0.06718439880608412, 0.12229779582249849,
        0.19106187779867811,  0.2709916111713863,  0.35919822461037054, 0.4524937450811813,
        0.5475062549188188,   0.6408017753896295,  0.7290083888286137,  0.8089381222013219,
        0.8777022041775016,   0.9328156011939158,  0.9722875115366163,  0.994700467495825};
    static constexpr double W[16] = {
        0.013576229705877048, 0.031126761969323947, 0.04757925584124639,  0.06231448562776694,
        0.07479799440828837,  0.08457825969750127,  0.09130170752246179,  0.09472530522753425,
        0.09472530522753425,  0.09130170752246179,  0.08457825969750127,  0.07479799440828837,
        0.06231448562776694,  0.04757925584124639,  0.031126761969323947, 0.013576229705877048};
};
template <>
struct GaussLegendreRule<24> {
    static constexpr double X[24] = {
        0.00240639000148932, 0.012635722014345251, 0.030862723998633622, 0.056792236497799485,
        0.08999900701304854, 0.12993790421072282,  0.17595317403151223,  0.22728926430558022,
        0.2831032461869774,  0.3424786601519183,   0.40444056626319186,  0.4679715535686972,
        0.5320284464313028,  0.5955594337368082,   0.6575213398480817,   0.7168967538130225,
        0.7727107356944197,  0.8240468259684878,   0.8700620957892772,   0.9100009929869515,
        0.9432077635022005,  0.9691372760013663,   0.9873642779856547,   0.9975936099985107};
    static constexpr double W[24] = {
        0.0061706148999936,  0.014265694314466832, 0.022138719408709904, 0.02964929245771839,
        0.03667324070554015, 0.04309508076597664,  0.04880932605205694,  0.05372213505798282,
        0.0577528340268628,  0.060835236463901696, 0.06291872817341415,  0.06396909767337608,
        0.06396909767337608, 0.06291872817341415,  0.060835236463901696, 0.0577528340268628,
        0.05372213505798282, 0.04880932605205694,  0.04309508076597664,  0.03667324070554015,
        0.02964929245771839, 0.022138719408709904, 0.014265694314466832, 0.0061706148999936};
};

// The attraction of a prism one of whose vertices, (x0, y0, z0), is the
// station itself at the station level (0, 0, 0), as the triangles around the
// station's own point are. The top plane then passes through the station,
// h(lambda * P) = lambda * h(P) along every ray, and with P(t) = B + t*(C - B)
// running along the opposite edge from B = (x1, y1, z1) to C = (x2, y2, z2)
// the area integral over the fan lambda * P(t), 0 <= lambda, t <= 1, whose
// Jacobian is lambda * |B x C|, loses its radial integral:
//     |B x C| * integral over t of 1/|P| - 1/sqrt(|P|^2 + h(P)^2) dt,
// written h^2 / (r * R * (r + R)) without the difference and integrated by the
// Gauss-Legendre rule of N points on each of PANELS equal parts of the edge:
// smooth while the edge's line stays away from the station, converging as
// (edge / (2 * PANELS * distance))^(2N - 2), the distance being that from the
// station to the edge where the foot of its perpendicular falls on it, else to
// the nearer end. Early exits as for prismLanes.
template <class Ops, int N, int PANELS>
typename Ops::V fanLanes(typename Ops::V x0, typename Ops::V x1, typename Ops::V x2,
                         typename Ops::V y0, typename Ops::V y1, typename Ops::V y2,
                         typename Ops::V z0, typename Ops::V z1, typename Ops::V z2) {
    using V = typename Ops::V;
    using Rule = GaussLegendreRule<N>;
    const V zero = Ops::broadcast(0.0);
    const auto nothing = prismWithoutAttraction<Ops>(x0, x1, x2, y0, y1, y2, z0, z1, z2);
    const V ex = x2 - x1, ey = y2 - y1, ez = z2 - z1;
    const V twiceArea = Ops::abs(x1 * y2 - y1 * x2);
    V sum = zero;
    for (int panel = 0; panel < PANELS; ++panel) {
        sum =
            sum + sumOverNodes<Ops, N>([&](int j, V& numerator, V& denominator) {
                const V t = Ops::broadcast((panel + Rule::X[j]) / PANELS);
                integrandParts<Ops>(x1 + t * ex, y1 + t * ey, z1 + t * ez, numerator, denominator);
                numerator = Ops::broadcast(Rule::W[j] / PANELS) * numerator;
            });
    }
    return Ops::select(nothing, zero, twiceArea * sum);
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

    const auto nothing = prismWithoutAttraction<Ops>(x0, x1, x2, y0, y1, y2, z0, z1, z2);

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
