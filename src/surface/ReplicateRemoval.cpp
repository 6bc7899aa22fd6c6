#include "surface/ReplicateRemoval.hpp"

#include <cmath>
#include <cstdint>

#include "surface/SortByPosition.hpp"

namespace korvel {
namespace {

bool isMarked(const PointSet& points, int k) {
    return points.z[k] >= MARKED_THRESHOLD;
}

// Position (1..n, in sorted order) of the first point equal to keep in x, y and
// z, or 0 when there is none.
int positionOf(const PointSet& points, int n, const std::optional<ElevationPoint>& keep) {
    if (!keep)
        return 0;
    for (int k = 1; k <= n; ++k) {
        if (points.x[k] == keep->x && points.y[k] == keep->y && points.z[k] == keep->z)
            return k;
    }
    return 0;
}

// Marks the replicates inside the cluster first..last (positions in sorted order).
// Each unmarked point removes every later unmarked point of the cluster that
// lies within t of it in y; the cluster's x extent is already within t. The
// point at position kept (0 for none) is never marked: where point k would
// mark it, point k is marked instead and so removes no more points. Returns
// the number of points marked.
std::int32_t markClusterReplicates(PointSet& points, int first, int last, double t, int kept) {
    std::int32_t marked = 0;
    for (int k = first; k <= last; ++k) {
        if (isMarked(points, k))
            continue;
        for (int l = k + 1; l <= last; ++l) {
            if (isMarked(points, l))
                continue;
            if (std::fabs(points.y[l] - points.y[k]) <= t) {
                ++marked;
                if (l == kept) {
                    points.z[k] = REMOVED_MARK;
                    break;
                }
                points.z[l] = REMOVED_MARK;
            }
        }
    }
    return marked;
}

}  // namespace

int sortAndRemoveReplicates(PointSet& points, int n, double tolerance, ComputationEvents& events,
                            std::optional<ElevationPoint> keep) {
    events.sortingPoints();
    sortByPosition(points, n);
    events.checkingReplicates();
    const int kept = positionOf(points, n, keep);

    const double t = tolerance;
    std::int32_t removed = 0;
    bool found = false;

    int i = 1;
    while (i <= n - 1) {
        if (std::fabs(points.x[i] - points.x[i + 1]) > t) {
            ++i;
            continue;
        }
        // A cluster begins at i: every member is within t in x of its first
        // point i, not merely of its neighbour.
        int j = i + 1;
        while (j <= n && std::fabs(points.x[j] - points.x[i]) <= t)
            ++j;
        const int e = j - 1;
        const std::int32_t marked = markClusterReplicates(points, i, e, t, kept);
        if (marked > 0) {
            removed += marked;
            found = true;
        }
        // The last member is never compared with the first point after the
        // cluster.
        i = e + 1;
    }

    if (!found)
        return n;

    std::int32_t keptCount = 0;
    for (int k = 1; k <= n; ++k) {
        if (isMarked(points, k))
            continue;
        ++keptCount;
        if (keptCount != k)
            points.setPoint(keptCount, points.point(k));
    }
    events.replicatesRemoved(removed, keptCount);
    return keptCount;
}

}  // namespace korvel
