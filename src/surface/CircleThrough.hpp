// The circumscribed circle of a new triangle and the test of a point against
// a stored circle, both in the exact order of operations the triangulation's
// results depend on.
#pragma once

#include "PointSet.hpp"
#include "Triangulation.hpp"

namespace korvel {

// Determinant used in place of an exact 0 when the three vertices lie on one
// line: nominal 1.0e-15, held as the single-precision 1.0e-15 widened to
// double. The circle then becomes enormous, its centre far out on one side of
// the line.
inline constexpr double COLLINEAR_DETERMINANT = 1.0000000036274937e-15;

// Circle through a, b and p (km). With d1 = a - p and d2 = b - p, the centre
// solves the two linear equations of points equidistant from p and a, and
// from p and b; the squared radius is measured from p.
Circumcircle circleThrough(const ElevationPoint& a, const ElevationPoint& b,
                           const ElevationPoint& p);

// Whether (x, y) lies inside the circle or exactly on it (no tolerance). The
// x term alone rejects most circles before the y term is formed.
inline bool circleContains(const Circumcircle& circle, double x, double y) {
    const double dx = x - circle.centreX;
    double r = circle.radiusSquared - dx * dx;
    if (r < 0.0)
        return false;
    const double dy = y - circle.centreY;
    r = r - dy * dy;
    return r >= 0.0;
}

}  // namespace korvel
