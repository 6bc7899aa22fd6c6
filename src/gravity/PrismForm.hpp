// How each prism is evaluated: in closed form, by a product rule where its
// triangle is well away from the station, or by a fan rule along its far
// edge where a vertex is the station itself. The choice is made in plain
// double arithmetic, one prism at a time or four at a time with AVX2, with
// the same result either way, so that every path evaluates every prism alike.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gravity/PrismKernelPaths.hpp"

namespace korvel::prismkernel {

// Forms of evaluation: the closed form; the product rules (as the path
// functions number them: orders 3 to 8 over the triangle, 18 and 28 for
// order 8 over 4 and 16 parts); the fan rules (their numbers of points, 224
// and 424 for 24 points on each of 2 and 4 parts).
inline constexpr int CLOSED_FORM = 0;
inline constexpr int FIRST_RULE_FORM = 1;
inline constexpr int RULE_COUNT = 8;
inline constexpr int RULES[RULE_COUNT] = {3, 4, 5, 6, 7, 8, 18, 28};
inline constexpr int FIRST_FAN_FORM = FIRST_RULE_FORM + RULE_COUNT;
inline constexpr int FAN_COUNT = 6;
inline constexpr int FANS[FAN_COUNT] = {8, 12, 16, 24, 224, 424};
inline constexpr int FORM_COUNT = FIRST_FAN_FORM + FAN_COUNT;

// The rule order from which the closed form, which costs about as much as
// the rule of order 6, is cheaper.
inline constexpr int CLOSED_FORM_COST_ORDER = 6;

// Relative error of the rule of order N (see ruleIntegral), about RULE_ERROR_SCALE times
// s^(N - 1), s = (longest edge / (2 * nearest vertex distance))^2: the rule
// is exact to degree 2N - 1, of which the factor h^2 takes two. A midpoint
// subdivision divides s by at least SUBDIVISION_S_RATIO for every part (half
// the edges; the nearest vertex of a part no nearer than 0.87 of the
// parent's where s <= 1/4). The same for the fan rule of N points, s taken
// for the edge opposite the station.
inline constexpr double RULE_ERROR_SCALE = 0.2;
inline constexpr double SUBDIVISION_S_RATIO = 3.0;
// The relative error sought of a prism value: a tenth of the accuracy sought
// of the sums of a station.
inline constexpr double TARGET_ERROR = 1e-13;
// The largest s at which each rule of RULES and FANS keeps its error below
// TARGET_ERROR: SUBDIVISION_S_RATIO^depth * (TARGET_ERROR / RULE_ERROR_SCALE)^(1 / (N - 1)).
// The rule of order 3 is the symmetric rule of 7 nodes, whose error is about
// 1.6 times that of the conical rule of the same degree: its limit is
// smaller by the square root of that (7.071067811865475e-07 / sqrt(1.6)).
// The rule of order 4 is the symmetric rule of degree 8 (16 nodes, as many
// as the conical rule of degree 7), whose error falls as s^3.5: its limit is
// (TARGET_ERROR / RULE_ERROR_SCALE)^(1 / 3.5) (measured: about 0.07 s^3.5).
inline constexpr double RULE_S_LIMIT[RULE_COUNT] = {
    5.590169943749474e-07, 0.0003057876921606392, 0.0008408964152537145, 0.003465724215775731,
    0.008908987181403396,  0.017486786215901405,  0.052460358647704215,  0.15738107594311265};
inline constexpr double FAN_S_LIMIT[FAN_COUNT] = {0.017486786215901405, 0.07615958096191473,
                                                  0.15133219579162702,  0.29185867660303944,
                                                  1.1674347064121577,   4.669738825648631};
// Relative error of the closed form, about this times (r / longest edge) *
// (r^2 + h^2) / h^2 for the farthest vertex distance r and largest height h:
// the plan and top integrals are sums of edge terms each about r / edge
// times the integral, and cancel to (h / r)^2 of their size.
inline constexpr double CLOSED_FORM_ERROR_SCALE = 6e-15;
// The product rules are taken only where the nearest vertex lies at least
// the longest edge away (s <= 1/4): the nearest point of the triangle then
// lies no nearer than 0.87 of it, and the integrand is smooth over it.
inline constexpr double LARGEST_RULE_S = 0.25;

// The rules of RULES cheaper than the closed form: the first ones, below
// CLOSED_FORM_COST_ORDER.
inline constexpr int CHEAP_RULE_COUNT = [] {
    int n = 0;
    while (n < RULE_COUNT && RULES[n] < CLOSED_FORM_COST_ORDER)
        ++n;
    return n;
}();

// A prism's form of evaluation, and for a fan form the vertex that is the
// station (0 otherwise).
struct PrismForm {
    std::int32_t form = CLOSED_FORM;
    std::int32_t stationVertex = 0;
};

// The form of the prism with vertices (x[k], y[k], z[k]).
PrismForm prismForm(const double x[3], const double y[3], const double z[3]);

// The forms of prisms 0..count-1 (count a multiple of 4), four at a time;
// prismForm's for each. Only where the processor has AVX2.
void prismFormsAvx2(const PrismLanes& prisms, PrismForm* forms, std::size_t count);

}  // namespace korvel::prismkernel
