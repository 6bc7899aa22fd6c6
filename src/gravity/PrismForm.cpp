#include "gravity/PrismForm.hpp"

#include "common/ScalarLanes.hpp"
#include "gravity/PrismFormBody.hpp"

namespace korvel::prismkernel {

// The form a prism is evaluated in. A prism with the station as a vertex at
// the station level takes the fan rule of the fewest points whose error is
// below TARGET_ERROR, where there is one (else the closed form); every other
// prism the form of prismFormLanes. Plain double arithmetic, the same on
// every path.
PrismForm prismForm(const double x[3], const double y[3], const double z[3]) {
    const FormLanes<lanes::ScalarLanes> lanes = prismFormLanes<lanes::ScalarLanes>(x, y, z);
    const PrismForm other{static_cast<std::int32_t>(lanes.form), 0};
    if (!lanes.atStation)
        return other;
    int station = -1;
    for (int k = 0; k < 3; ++k) {
        if (x[k] == 0.0 && y[k] == 0.0 && z[k] == 0.0)
            station = station == -1 ? k : 3;  // 3: more than one
    }
    if (station == 3)
        return other;
    // The distance of the far edge BC from the station: to its line where the
    // foot of the perpendicular lies on it, else to the nearer end.
    const int b = station == 2 ? 0 : station + 1;
    const int c = b == 2 ? 0 : b + 1;
    const double ex = x[c] - x[b], ey = y[c] - y[b];
    const double edge = ex * ex + ey * ey;
    const double along = -(x[b] * (x[c] - x[b]) + y[b] * (y[c] - y[b]));  // foot at along / edge
    const double cross = x[b] * y[c] - y[b] * x[c];
    const double distanceB = x[b] * x[b] + y[b] * y[b];
    const double distanceC = x[c] * x[c] + y[c] * y[c];
    const double reach = along > 0.0 && along < edge ? cross * cross / edge
                         : distanceC < distanceB     ? distanceC
                                                     : distanceB;
    const double s = edge / (4.0 * reach);
    int first = 0;  // the first fan rule within its limit, as for the product rules
    for (int n = 0; n < FAN_COUNT; ++n)
        first += s > FAN_S_LIMIT[n] ? 1 : 0;
    return first < FAN_COUNT ? PrismForm{FIRST_FAN_FORM + first, station}
                             : PrismForm{CLOSED_FORM, 0};
}

}  // namespace korvel::prismkernel
