#include "surface/SortByX.hpp"

#include <array>

namespace korvel {
namespace {

struct Range {
    int lo = 0;
    int hi = 0;
};

void copyPoint(PointSet& points, int to, int from) {
    points.x[to] = points.x[from];
    points.y[to] = points.y[from];
    points.z[to] = points.z[from];
}

// Pivot position for the range i..j: the median of the first, middle and last
// x for six points or more, decided by these rules in this order; the first
// point for five points or fewer.
int choosePivot(const PointSet& points, int i, int j) {
    if (j - i < 5)
        return i;
    const int m = (i + j) / 2;
    const double a = points.x[i];
    const double b = points.x[m];
    const double c = points.x[j];
    if (c > a && b < a)
        return i;
    if (b > a && c < a)
        return i;
    if (a > c && b < c)
        return j;
    if (b <= c)
        return m;
    if (a < c)
        return j;
    return m;
}

// Partitions lo..hi (two points or more) around the chosen pivot and returns
// the pivot's final position s: every x left of s is at most the pivot's x,
// every x right of it at least. Points equal in x to the pivot are never
// moved by the scans, which fixes the tie order.
int partition(PointSet& points, int lo, int hi) {
    int i = lo;
    int j = hi;
    const int p = choosePivot(points, i, j);
    const ElevationPoint pivot = points.point(p);
    if (p != i)
        copyPoint(points, p, i);
    // Position i is free. Alternate a scan from the right (looking for a
    // smaller x to move left into the free position) with a scan from the
    // left (looking for a larger x to move right into the free position).
    bool fromRight = true;
    while (i < j) {
        if (fromRight) {
            if (points.x[j] < pivot.x) {
                copyPoint(points, i, j);
                ++i;
                fromRight = false;
            } else {
                --j;
            }
        } else {
            if (points.x[i] > pivot.x) {
                copyPoint(points, j, i);
                --j;
                fromRight = true;
            } else {
                ++i;
            }
        }
    }
    points.setPoint(i, pivot);
    return i;
}

}  // namespace

void sortByX(PointSet& points, int n) {
    std::array<Range, SORT_STACK_CAPACITY> stack;
    int depth = 0;
    stack[depth++] = {1, n};
    while (depth > 0) {
        Range current = stack[--depth];
        for (;;) {
            const int lo = current.lo;
            const int hi = current.hi;
            if (hi - lo <= 0)
                break;
            const int s = partition(points, lo, hi);
            // Go on with the smaller part and defer the larger one, so that
            // the stack stays shallow; a part of one point is already sorted.
            if (s - lo > hi - s) {
                if (hi - s >= 2) {
                    stack[depth++] = {lo, s - 1};
                    current = {s + 1, hi};
                } else if (s - lo >= 2) {
                    current = {lo, s - 1};
                } else {
                    break;
                }
            } else {
                if (s - lo >= 2) {
                    stack[depth++] = {s + 1, hi};
                    current = {lo, s - 1};
                } else if (hi - s >= 2) {
                    current = {s + 1, hi};
                } else {
                    break;
                }
            }
        }
    }
}

}  // namespace korvel
