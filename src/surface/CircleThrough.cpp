#include "CircleThrough.hpp"

namespace korvel {

Circumcircle circleThrough(const ElevationPoint& a, const ElevationPoint& b,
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

}  // namespace korvel
