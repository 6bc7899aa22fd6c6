// The circumscribed circle of a new triangle and the test of a point against
// a stored circle, one at a time: the lane formulas of CircleLanes.hpp on
// plain doubles. All are inline: the insertion forms a circle for every new
// triangle and tests circles by the thousand.
#pragma once

#include "common/PointSet.hpp"
#include "common/ScalarLanes.hpp"
#include "common/Triangulation.hpp"
#include "surface/CircleLanes.hpp"

namespace korvel {

// Circle through a, b and p (km); see circleThroughLanes.
inline Circumcircle circleThrough(const ElevationPoint& a, const ElevationPoint& b,
                                  const ElevationPoint& p) {
    Circumcircle circle;
    circleThroughLanes<lanes::ScalarLanes>(a.x, a.y, b.x, b.y, p.x, p.y, circle.centreX,
                                           circle.centreY, circle.radiusSquared);
    return circle;
}

// The band of the circle test for the circle that circleThrough(a, b, p)
// returned, km^2; see circleBandLanes.
inline double circleBand(const ElevationPoint& a, const ElevationPoint& b, const ElevationPoint& p,
                         const Circumcircle& circle,
                         double positionUncertainty = POSITION_UNCERTAINTY) {
    return circleBandLanes<lanes::ScalarLanes>(a.x, a.y, b.x, b.y, p.x, p.y, circle.radiusSquared,
                                               positionUncertainty);
}

// The circle test of a point against a stored circle and its band.
struct CircleTest {
    bool inside = false;  // inside the circle or on it within the band
    bool close = false;   // within the band of the circle: a tie, decided as on it
};

// The value the test decides on, km^2: r = radiusSquared - dx^2 - dy^2, in
// this order; positive inside the circle.
inline double circleTestValue(const Circumcircle& circle, double x, double y) {
    double r, ry;
    circlePowerLanes<lanes::ScalarLanes>(circle.centreX, circle.centreY, circle.radiusSquared, x, y,
                                         r, ry);
    return ry;
}

// r = radiusSquared - dx^2 and r - dy^2 against -band (circleTestLanes).
inline CircleTest testCircle(const Circumcircle& circle, double band, double x, double y) {
    const CircleTestLanes<lanes::ScalarLanes> test = circleTestLanes<lanes::ScalarLanes>(
        circle.centreX, circle.centreY, circle.radiusSquared, band, x, y);
    return {test.inside, test.close};
}

inline bool circleContains(const Circumcircle& circle, double band, double x, double y) {
    return testCircle(circle, band, x, y).inside;
}

// The plain test: inside the circle or exactly on it (no band).
inline bool circleContains(const Circumcircle& circle, double x, double y) {
    return circleContains(circle, 0.0, x, y);
}

}  // namespace korvel
