#include "surface/SortByPosition.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace korvel {
namespace {

// One point with its position in the input, the last key of the order.
struct Entry {
    double x;
    double y;
    double z;
    int input;
};

// a before b in one coordinate: ascending, a NaN after every number and tied
// with another NaN, so that the whole order stays a strict weak order.
bool coordinateBefore(double a, double b) {
    return a < b || (std::isnan(b) && !std::isnan(a));
}

bool entryBefore(const Entry& a, const Entry& b) {
    if (coordinateBefore(a.x, b.x))
        return true;
    if (coordinateBefore(b.x, a.x))
        return false;
    if (coordinateBefore(a.y, b.y))
        return true;
    if (coordinateBefore(b.y, a.y))
        return false;
    return a.input < b.input;
}

}  // namespace

void sortByPosition(PointSet& points, int n) {
    if (n < 2)
        return;
    std::vector<Entry> entries(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k)
        entries[k - 1] = {points.x[k], points.y[k], points.z[k], k};
    // The input position makes every key distinct, so any correct sort gives
    // this one order.
    std::sort(entries.begin(), entries.end(), entryBefore);
    for (int k = 1; k <= n; ++k) {
        const Entry& e = entries[k - 1];
        points.x[k] = e.x;
        points.y[k] = e.y;
        points.z[k] = e.z;
    }
}

}  // namespace korvel
