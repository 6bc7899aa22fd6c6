// Ordering of a station's points by position: by x, then by y.
#pragma once

#include "common/PointSet.hpp"

namespace korvel {

// Sorts positions 1..n of the point set in place into ascending x, points of
// equal x into ascending y, moving x, y and z together. Points at exactly the
// same position (-0.0 and 0.0 are the same coordinate) keep their input order.
// The order is total: it depends on the set of points alone, not on the order
// they were given in, except among exact duplicates, where the earlier comes
// first (so it is the earlier of two exact replicates that survives, and the
// triangulation's tie decisions, such as the diagonal of a lattice cell, are
// the same for any order of the points). Points with a NaN coordinate come
// last, in input order. n in 0..MAX_POINTS; element 0 is not touched.
void sortByPosition(PointSet& points, int n);

}  // namespace korvel
