// The circumscribed circle of a new triangle and the test of a point against
// a stored circle, both in the exact order of operations the triangulation's
// results depend on. Both are inline: the insertion forms a circle for every
// new triangle and tests circles by the thousand.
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
inline Circumcircle circleThrough(const ElevationPoint& a, const ElevationPoint& b,
                                  const ElevationPoint& p) {
    const double d1x = a.x - p.x;
    const double d1y = a.y - p.y;
    const double d2x = b.x - p.x;
    const double d2y = b.y - p.y;
    // |c - (a + p)/2| . d1 = 0 and the same for b: the centre c satisfies
    // c . d1 = c1 and c . d2 = c2.
    const double c1 = (a.x + p.x) * d1x / 2.0 + (a.y + p.y) * d1y / 2.0;
    const double c2 = (b.x + p.x) * d2x / 2.0 + (b.y + p.y) * d2y / 2.0;
    double det = d1x * d2y - d1y * d2x;
    if (det == 0.0)
        det = COLLINEAR_DETERMINANT;
    Circumcircle circle;
    circle.centreX = (c1 * d2y - c2 * d1y) / det;
    circle.centreY = (d1x * c2 - d2x * c1) / det;
    const double ex = p.x - circle.centreX;
    const double ey = p.y - circle.centreY;
    circle.radiusSquared = ex * ex + ey * ey;
    return circle;
}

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
