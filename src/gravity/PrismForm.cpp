#include "gravity/PrismForm.hpp"

#include <cmath>

namespace korvel::prismkernel {

// The form a prism is evaluated in. A prism with the station as a vertex at
// the station level takes the fan rule of the fewest points whose error is
// below TARGET_ERROR, where there is one (else the closed form). Otherwise the cheapest of the
// product rules and the closed form whose error is below TARGET_ERROR; else
// the closed form or the most subdivided rule, whichever has the smaller
// error. Plain double arithmetic, the same on every path.
PrismForm prismForm(const double x[3], const double y[3], const double z[3]) {
    double distance[3], edge[3];
    int station = -1;
    for (int k = 0; k < 3; ++k) {
        const int j = k == 2 ? 0 : k + 1;
        distance[k] = x[k] * x[k] + y[k] * y[k];
        const double ex = x[j] - x[k], ey = y[j] - y[k];
        edge[k] = ex * ex + ey * ey;  // from vertex k to the next
        if (x[k] == 0.0 && y[k] == 0.0 && z[k] == 0.0)
            station = station == -1 ? k : 3;  // 3: more than one
    }
    auto larger = [](double a, double b) { return a < b ? b : a; };
    auto smaller = [](double a, double b) { return b < a ? b : a; };
    const double highest = larger(larger(z[0] * z[0], z[1] * z[1]), z[2] * z[2]);
    if (!(highest > 0.0))
        return {CLOSED_FORM, 0};
    if (station >= 0 && station < 3) {
        // The distance of the far edge BC from the station: to its line
        // where the foot of the perpendicular lies on it, else to the nearer end.
        const int b = station == 2 ? 0 : station + 1;
        const int c = b == 2 ? 0 : b + 1;
        const double along =
            -(x[b] * (x[c] - x[b]) + y[b] * (y[c] - y[b]));  // foot at along / edge
        const double cross = x[b] * y[c] - y[b] * x[c];
        const double reach = along > 0.0 && along < edge[b] ? cross * cross / edge[b]
                                                            : smaller(distance[b], distance[c]);
        const double s = edge[b] / (4.0 * reach);
        int first = 0;  // the first fan rule within its limit, as for the product rules
        for (int n = 0; n < FAN_COUNT; ++n)
            first += s > FAN_S_LIMIT[n] ? 1 : 0;
        return first < FAN_COUNT ? PrismForm{FIRST_FAN_FORM + first, station}
                                 : PrismForm{CLOSED_FORM, 0};
    }
    const double nearest = smaller(smaller(distance[0], distance[1]), distance[2]);
    const double longest = larger(larger(edge[0], edge[1]), edge[2]);
    const double s = longest / (4.0 * nearest);
    if (!(s <= LARGEST_RULE_S))
        return {CLOSED_FORM, 0};
    // The first rule within its limit, counted without branches (the limits
    // rise): the number of limits below s.
    int first = 0;
    for (int n = 0; n < RULE_COUNT; ++n)
        first += s > RULE_S_LIMIT[n] ? 1 : 0;
    if (first < CHEAP_RULE_COUNT)
        return {FIRST_RULE_FORM + first, 0};
    // From here the closed form is cheaper than the rules, where it is
    // accurate enough.
    const double farthest = larger(larger(distance[0], distance[1]), distance[2]);
    const double closedFormError =
        CLOSED_FORM_ERROR_SCALE * std::sqrt(farthest / longest) * ((farthest + highest) / highest);
    if (closedFormError <= TARGET_ERROR)
        return {CLOSED_FORM, 0};
    if (first < RULE_COUNT)
        return {FIRST_RULE_FORM + first, 0};
    // Near the station (s above every limit): the closed form or the most
    // subdivided rule, whichever has the smaller error.
    double ruleError = RULE_ERROR_SCALE;
    const double partS = s / (SUBDIVISION_S_RATIO * SUBDIVISION_S_RATIO);
    for (int k = 1; k < 8; ++k)
        ruleError *= partS;
    return {ruleError < closedFormError ? FIRST_RULE_FORM + RULE_COUNT - 1 : CLOSED_FORM, 0};
}

}  // namespace korvel::prismkernel
