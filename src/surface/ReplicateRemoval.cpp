#include "ReplicateRemoval.hpp"

#include <cmath>
#include <cstdint>

#include "FieldFormat.hpp"
#include "SortByX.hpp"

namespace korvel {
namespace {

bool isMarked(const PointSet& points, int k) {
    return points.z[k] >= MARKED_THRESHOLD;
}

// Marks the replicates inside the cluster first..last (positions in x order).
// Each unmarked point removes every later unmarked point of the cluster that
// lies within t of it in y; the cluster's x extent is already within t.
// Returns the number of points marked.
std::int32_t markClusterReplicates(PointSet& points, int first, int last, double t) {
    std::int32_t marked = 0;
    for (int k = first; k <= last; ++k) {
        if (isMarked(points, k))
            continue;
        for (int l = k + 1; l <= last; ++l) {
            if (isMarked(points, l))
                continue;
            if (std::fabs(points.y[l] - points.y[k]) <= t) {
                points.z[l] = REMOVED_MARK;
                ++marked;
            }
        }
    }
    return marked;
}

}  // namespace

int sortAndRemoveReplicates(PointSet& points, int n, double tolerance, ConsoleSink& console) {
    console.line(" --- SORTING THE INPUT DATA");
    sortByX(points, n);
    console.line(" --- CHECKING FOR REPLICATES");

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
        const std::int32_t marked = markClusterReplicates(points, i, e, t);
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

    std::int32_t kept = 0;
    for (int k = 1; k <= n; ++k) {
        if (isMarked(points, k))
            continue;
        ++kept;
        if (kept != k)
            points.setPoint(kept, points.point(k));
    }
    console.line(LineBuilder(" --- REPLICATES REMOVED     : ").I(removed, 10));
    console.line(LineBuilder(" --- NUMBER OF POINTS KEPT  : ").I(kept, 10));
    return kept;
}

}  // namespace korvel
