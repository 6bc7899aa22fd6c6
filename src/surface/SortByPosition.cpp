#include "surface/SortByPosition.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace korvel {
namespace {

// One point and its position in the input, the last key of the order.
struct Entry {
    double x;
    double y;
    double z;
    int input;
};

// The order of points with numbers for coordinates: x, then y, then input
// position. No two entries are equal in it, so any correct sort gives the
// one order.
bool entryBefore(const Entry& a, const Entry& b) {
    if (a.x < b.x)
        return true;
    if (b.x < a.x)
        return false;
    if (a.y < b.y)
        return true;
    if (b.y < a.y)
        return false;
    return a.input < b.input;
}

bool hasNaN(const PointSet& points, int k) {
    return std::isnan(points.x[k]) || std::isnan(points.y[k]);
}

}  // namespace

void sortByPosition(PointSet& points, int n) {
    if (n < 2)
        return;
    // Points with a NaN coordinate go after the others in input order, and
    // are kept out of the sort, where a NaN would break the comparison.
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) {
        if (!hasNaN(points, k))
            entries.push_back({points.x[k], points.y[k], points.z[k], k});
    }
    const auto numbered = static_cast<std::ptrdiff_t>(entries.size());
    for (int k = 1; k <= n; ++k) {
        if (hasNaN(points, k))
            entries.push_back({points.x[k], points.y[k], points.z[k], k});
    }
    std::sort(entries.begin(), entries.begin() + numbered, entryBefore);
    for (int k = 1; k <= n; ++k) {
        const Entry& e = entries[static_cast<std::size_t>(k - 1)];
        points.setPoint(k, {e.x, e.y, e.z});
    }
}

}  // namespace korvel
