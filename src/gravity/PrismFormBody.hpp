// The choice of a prism's form of evaluation written once over a lane set
// (common/ScalarLanes.hpp and its wider siblings), for one prism at a time
// (PrismForm.cpp) and four at a time (PrismFormAvx2.cpp): the same IEEE
// operations in the same order, so the same forms.
#pragma once

#include "gravity/PrismForm.hpp"

namespace korvel::prismkernel {

// The form of each lane, as a double, and the lanes whose prism has a vertex
// at the station (at the station level) and is not flat: those take the fan
// rules, chosen one prism at a time (prismForm), and their `form` here is
// that of a prism without a station vertex.
template <class L>
struct FormLanes {
    typename L::V form;
    typename L::M atStation;
};

// The cheapest of the product rules and the closed form whose error is below
// TARGET_ERROR; else the closed form or the most subdivided rule, whichever
// has the smaller error; the closed form for a prism of no height and for a
// triangle nearer the station than its longest edge (s > 1/4). The lanes are
// decided in that order and the work stops once every lane is decided.
// larger and smaller are a < b ? b : a and b < a ? b : a (the first value
// kept on a tie, and also where a value is not a number).
template <class L>
FormLanes<L> prismFormLanes(const typename L::V* x, const typename L::V* y,
                            const typename L::V* z) {
    using V = typename L::V;
    using M = typename L::M;
    auto larger = [](V a, V b) { return L::select(L::lt(a, b), b, a); };
    auto smaller = [](V a, V b) { return L::select(L::lt(b, a), b, a); };
    const V zero = L::broadcast(0.0);
    V distance[3], edge[3];
    M station = L::lt(zero, zero);  // no lane
    for (int k = 0; k < 3; ++k) {
        const int j = k == 2 ? 0 : k + 1;
        distance[k] = x[k] * x[k] + y[k] * y[k];
        const V ex = x[j] - x[k], ey = y[j] - y[k];
        edge[k] = ex * ex + ey * ey;  // from vertex k to the next
        station = L::orMask(
            station, L::andMask(L::andMask(L::eq(x[k], zero), L::eq(y[k], zero)), L::eq(z[k], zero)));
    }
    const V highest = larger(larger(z[0] * z[0], z[1] * z[1]), z[2] * z[2]);
    const M raised = L::gt(highest, zero);
    FormLanes<L> out{L::broadcast(CLOSED_FORM), L::andMask(station, raised)};

    const V nearest = smaller(smaller(distance[0], distance[1]), distance[2]);
    const V longest = larger(larger(edge[0], edge[1]), edge[2]);
    const V s = longest / (L::broadcast(4.0) * nearest);
    M open = L::andMask(raised, L::le(s, L::broadcast(LARGEST_RULE_S)));
    if (L::none(open))
        return out;
    // The first rule within its limit: the number of limits below s (the
    // limits rise), summed as a tree (whole numbers, exact in any order) so
    // that the additions do not wait for each other.
    static_assert(RULE_COUNT == 8);
    V above[RULE_COUNT];
    for (int n = 0; n < RULE_COUNT; ++n)
        above[n] = L::unitWhere(L::gt(s, L::broadcast(RULE_S_LIMIT[n])));
    const V first = ((above[0] + above[1]) + (above[2] + above[3])) +
                    ((above[4] + above[5]) + (above[6] + above[7]));
    const V rule = first + L::broadcast(FIRST_RULE_FORM);
    const M cheap = L::andMask(open, L::lt(first, L::broadcast(CHEAP_RULE_COUNT)));
    out.form = L::select(cheap, rule, out.form);
    open = L::andNotMask(open, cheap);
    if (L::none(open))
        return out;
    // From here the closed form is cheaper than the rules, where it is
    // accurate enough (it stays).
    const V farthest = larger(larger(distance[0], distance[1]), distance[2]);
    const V closedFormError = L::broadcast(CLOSED_FORM_ERROR_SCALE) * L::sqrt(farthest / longest) *
                              ((farthest + highest) / highest);
    open = L::andNotMask(open, L::le(closedFormError, L::broadcast(TARGET_ERROR)));
    const M withinLimits = L::andMask(open, L::lt(first, L::broadcast(RULE_COUNT)));
    out.form = L::select(withinLimits, rule, out.form);
    open = L::andNotMask(open, withinLimits);
    if (L::none(open))
        return out;
    // Near the station (s above every limit): the closed form or the most
    // subdivided rule, whichever has the smaller error.
    V ruleError = L::broadcast(RULE_ERROR_SCALE);
    const V partS = s / L::broadcast(SUBDIVISION_S_RATIO * SUBDIVISION_S_RATIO);
    for (int k = 1; k < 8; ++k)
        ruleError = ruleError * partS;
    out.form = L::select(L::andMask(open, L::lt(ruleError, closedFormError)),
                         L::broadcast(FIRST_RULE_FORM + RULE_COUNT - 1), out.form);
    return out;
}

}  // namespace korvel::prismkernel
