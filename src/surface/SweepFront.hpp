// The triangles whose circumscribed circles a later point may still fall in,
// when the points are inserted in ascending x.
#pragma once

#include <cstdint>
#include <vector>

#include "common/Triangulation.hpp"
#include "surface/SurfaceLanes.hpp"

namespace korvel {

// The bounding box of the points still to be inserted, km. A coordinate that
// is not a number takes no part (its point falls in no circle); with no
// points left the box is empty (xmin = +infinity, xmax = -infinity).
struct PointsAhead {
    double xmin = 0.0;
    double xmax = 0.0;
    double ymin = 0.0;
    double ymax = 0.0;
};

// A compact array of the circles of live triangles that may still be deleted,
// each with its slot, in no particular order. Scanning it in place of every
// slot finds the same triangles, because a circle is given up only once the
// circle test, evaluated exactly as the insertion evaluates it, rejects every
// point that is still to come.
//
// The test forms dx = x - centreX, r = radiusSquared - dx * dx, then
// dy = y - centreY, r - dy * dy, in double precision, and a point is inside
// when both r values are at least -band (the circle's band, see
// circleBand). Every step is monotone under rounding: moving x away from
// centreX gives a |dx| at least as large, a larger |dx| a square at least as
// large, a larger square an r at least as small, and the same for y. Over a
// box of points the test is therefore passed most easily at the point of the
// box nearest the centre, (centreX clamped to the box's x range, centreY
// clamped to its y range): where it fails there, it fails at every point of
// the box, and no point still to come can delete the triangle. (A value that
// is not a number only ever fails the test.) For points in ascending x the
// box's left side is the sweep line x = x(p), and the circles that it has
// passed are given up: dx > 0 and radiusSquared - dx * dx < -band at the
// sweep line. The box's other sides give up, for instance, the circles of
// triangles along the hull whose centres lie far outside the points.
//
// Storage for MAX_TRIANGLES circles is allocated once.
class SweepFront {
  public:
    // laneSet: the instruction set of find and scan (they decide alike on
    // every one; a narrower one tests the others' decisions); one the
    // processor lacks stands for the widest it has.
    explicit SweepFront(SurfaceLanes laneSet = widestSurfaceLanes());

    // Empties the front.
    void clear();
    // Adds the circle of a live triangle in the given slot (1..MAX_TRIANGLES),
    // with the band of its test.
    void add(std::int32_t slot, const Circumcircle& circle, double band);
    // Gives a slot a new circle (the slot's triangle was deleted and the slot
    // filled again), adding the slot when it is not held.
    void set(std::int32_t slot, const Circumcircle& circle, double band);

    // Appends to `inside` the slots whose circles contain (x, y) or pass
    // through it within their bands, decided as testCircle decides (in no
    // particular order), and gives up for good every other circle that no
    // point in `ahead` can fall in; (x, y) is meant to be one of those points.
    // `close` tells whether (x, y) lay within the band of any circle. Returns
    // the number of circles tested.
    int scan(const PointsAhead& ahead, double x, double y, std::vector<std::int32_t>& inside,
             bool& close);

    // The same slots and `close` as scan, without giving up any circle: a
    // circle that scan would give up stays held until a later scan, and is
    // only tested in vain meanwhile (no point still to come falls in it).
    // Returns the number of circles tested.
    int find(double x, double y, std::vector<std::int32_t>& inside, bool& close) const;

    // Number of circles held, and whether a slot's circle is one of them.
    int size() const { return count_; }
    bool holds(std::int32_t slot) const { return index_[slot] >= 0; }

  private:
    void removeAt(int index);
    int listAndGiveUp(int foundCount, int passedCount, std::vector<std::int32_t>& inside);

    // Members 0..count_ - 1, one array per field so that the scan reads them
    // in blocks; the arrays have room for four members past MAX_TRIANGLES.
    std::vector<double> centreX_;
    std::vector<double> centreY_;
    std::vector<double> radiusSquared_;
    std::vector<double> band_;
    std::vector<std::int32_t> slot_;
    int count_ = 0;
    std::vector<std::int32_t> index_;  // per slot: its index among the members, or NOT_HELD
    // Members found by the current scan: circles that contain the point, and
    // circles given up.
    mutable std::vector<std::int32_t> found_;
    std::vector<std::int32_t> passed_;
    SurfaceLanes laneSet_ = SurfaceLanes::SSE2;  // the instruction set of find and scan
};

}  // namespace korvel
