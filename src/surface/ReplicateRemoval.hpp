// Ordering of a station's points by position and removal of replicates:
// points that lie within a small tolerance of an earlier point in both x and y.
#pragma once

#include <optional>

#include "common/ComputationEvents.hpp"
#include "common/PointSet.hpp"

namespace korvel {

// Replicate tolerance in x and y, km: nominal 0.01 (10 m), held as the
// single-precision 0.01 widened to double.
inline constexpr double REPLICATE_TOLERANCE = 0.009999999776482582;

// Elevation written over a replicate's z to mark it for removal, km: nominal
// 1.0e20, held as the single-precision 1.0e20 widened to double.
inline constexpr double REMOVED_MARK = 1.0000000200408773e+20;

// A point whose z is at least this counts as marked, km: nominal 1.0e19, held
// as the single-precision 1.0e19 widened to double. Real elevations never
// come near it.
inline constexpr double MARKED_THRESHOLD = 9.999999980506448e+18;

// Sorts positions 1..n of the point set by position (sortByPosition: x, then
// y, then input order) and removes replicates: within each cluster of points
// whose x lies within tolerance of the cluster's first point, a point within
// tolerance in y of an earlier unmarked point of the cluster is removed; the
// earlier point in sorted order survives (of exact duplicates, the one given
// first), except that the point equal to `keep` (the station's own point: its
// x, y and z; the first such in sorted order) always survives: where it would
// be removed by an earlier point, that earlier point is removed in its place
// and removes no other. A difference of exactly the tolerance counts as
// within. The kept points are compacted into positions 1..keptCount in their
// sorted order; the positions after them are left undefined. Returns
// keptCount; n itself and the point set's counters are not changed (the
// caller takes keptCount as the new number of points). Which points survive
// depends on the set of points alone, not on their order, except among exact
// duplicates.
//
// Events: sortingPoints and checkingReplicates always, and, only when a
// replicate was found, replicatesRemoved with the counts of removed and kept
// points.
//
// Coordinates in km relative to the station; tolerance in km. n in
// 0..MAX_POINTS.
int sortAndRemoveReplicates(PointSet& points, int n, double tolerance, ComputationEvents& events,
                            std::optional<ElevationPoint> keep = std::nullopt);

}  // namespace korvel
