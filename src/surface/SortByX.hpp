// Ordering of a station's points by ascending x.
#pragma once

#include "common/PointSet.hpp"

namespace korvel {

// Capacity of the quicksort's stack of pending ranges. Because the larger part
// of every partition is the one deferred, the stack never holds more than
// about log2(n) + 1 ranges: 500 entries are far more than 2900 points need.
inline constexpr int SORT_STACK_CAPACITY = 500;

// Sorts positions 1..n of the point set in place by ascending x, moving x, y
// and z together. A non-recursive quicksort on x alone with a median-of-three
// pivot for ranges of six points or more; it is not stable, and its tie order
// is part of the result: it decides which of two replicates survives and how
// the triangulation numbers its vertices. n in 0..MAX_POINTS.
void sortByX(PointSet& points, int n);

}  // namespace korvel
