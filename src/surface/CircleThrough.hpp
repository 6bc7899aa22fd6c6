// The circumscribed circle of a new triangle and the test of a point against
// a stored circle, both in the exact order of operations the triangulation's
// results depend on. Both are inline: the insertion forms a circle for every
// new triangle and tests circles by the thousand.
#pragma once

#include <algorithm>
#include <cmath>

#include "common/PointSet.hpp"
#include "common/Triangulation.hpp"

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

// Unit roundoff of double precision, 2^-53.
inline constexpr double UNIT_ROUNDOFF = 0x1.0p-53;

// Uncertainty of a point's plane position relative to the station, km: 2^-38
// (3.6e-12 km, a few nanometres). The run forms a position as the difference
// of two plane coordinates (the point's and the station's), each as large as
// 2^14 km (UTM northings and Lambert coordinates stay below that) and each
// rounded twice on the way (read from its decimal digits, then converted by
// the unit's factor) by up to half a unit in the last place there, 2^-40 km:
// four roundings in all.
inline constexpr double POSITION_UNCERTAINTY = 0x1.0p-38;

// Largest condition kappa of a circle that gets a band (see circleBand): up
// to it, u kappa stays below 2^-23 and the terms that the first-order bound
// leaves out stay far below it.
inline constexpr double BAND_CONDITION_LIMIT = 0x1.0p30;

// Largest band relative to the circle's squared radius: a tie is decided
// within a millionth of the radius or not at all.
inline constexpr double BAND_RADIUS_LIMIT = 0x1.0p-20;

// The band of the circle test for the circle that circleThrough(a, b, p)
// returned, km^2: a point whose computed r = radiusSquared - dx^2 - dy^2
// (testCircle) is at least -band is taken to lie inside the circle or on
// it. The band covers the rounding of the circle formula as computed and of
// the test, and the uncertainty of the positions themselves, so that a point
// that lies exactly on the circle of three others (the four corners of a
// lattice cell) counts as on it whatever the last bits of the coordinates.
//
// Bound, to first order in u = 2^-53 and in the position uncertainty e, with
// M = the largest coordinate magnitude of a, b, p (km), rho the radius,
// d_i = a - p, b - p as computed, n_i = |d_ix| + |d_iy|, det as computed and
// kappa = n_1 n_2 / |det| (>= 1; 1 for a right angle at p):
//  - c_i = (a + p).d_i / 2 is formed with 3 roundings from terms of size at
//    most 2 M |d_i|, and the exact circle has C.d_i = m_i.d_i with
//    |C - m_i| <= rho (m_i the midpoint of the chord). The exact solution X
//    of the computed 2 x 2 system therefore has the residual
//    |(X - C).d_i| <= u (3 M + rho) n_i, and moving a vertex by e adds at
//    most 7 rho e; Cramer's rule turns the residuals into
//    |X - C|_1 <= (n_2 res_1 + n_1 res_2) / |det|.
//  - Cramer's numerators (terms of size M n_1 n_2), the determinant (relative
//    error 2 u P / |det| with P <= n_1 n_2, times |X|_1 <= 2 (M + rho)) and
//    the division add u kappa (8 M + 4 rho) + 2 u (M + rho).
//    Together E = |centre - C|_1.
//  - For a point q on or near the circle, the power rho^2 - |q - C|^2 and
//    the stored circle's radiusSquared - |q - centre|^2 differ by exactly
//    2 (q - p).(centre - C), at most 4 rho E (|q - p| <= 2 rho), plus the
//    roundings of radiusSquared and of the test, 8 u rho^2, plus 6 rho e for
//    moving p and q by e.
// Bound B = 4 rho E + 8 u rho^2 + 6 rho e; the band is 2 B, the factor 2
// covering the second-order terms and the use of computed magnitudes in
// place of exact ones while kappa <= 2^30. A point inside the circle or on
// it then has r >= -B and counts as inside; a point more than 3 B outside has
// r < -2 B and counts as outside.
// Where the three vertices fix no circle this way (det exactly 0, which the
// held substitute replaces, kappa beyond 2^30, or a band beyond 2^-20 of the
// squared radius) the band is 0: the test is decided as computed.
//
// For a cell of a 0.1 km lattice, at the station or 50 km from it, the band
// is 2.3e-11 km^2, nearly all of it the position uncertainty: a tie is
// decided within 0.17 micrometres of the circle (band / 2 rho).
//
// positionUncertainty is e (km); the triangulation uses POSITION_UNCERTAINTY.
inline double circleBand(const ElevationPoint& a, const ElevationPoint& b, const ElevationPoint& p,
                         const Circumcircle& circle,
                         double positionUncertainty = POSITION_UNCERTAINTY) {
    const double d1x = a.x - p.x;
    const double d1y = a.y - p.y;
    const double d2x = b.x - p.x;
    const double d2y = b.y - p.y;
    const double det = d1x * d2y - d1y * d2x;
    if (!(det != 0.0))
        return 0.0;
    const double n1 = std::fabs(d1x) + std::fabs(d1y);
    const double n2 = std::fabs(d2x) + std::fabs(d2y);
    const double perDet = 1.0 / std::fabs(det);
    const double kappa = n1 * n2 * perDet;
    if (!(kappa <= BAND_CONDITION_LIMIT))
        return 0.0;
    const double magnitude = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x),
                                       std::fabs(b.y), std::fabs(p.x), std::fabs(p.y)});
    const double rho = std::sqrt(circle.radiusSquared);
    const double u = UNIT_ROUNDOFF;
    const double e = positionUncertainty;
    const double res1 = u * (3.0 * magnitude + rho) * n1 + 7.0 * rho * e;
    const double res2 = u * (3.0 * magnitude + rho) * n2 + 7.0 * rho * e;
    const double centreError = (n2 * res1 + n1 * res2) * perDet +
                               u * kappa * (8.0 * magnitude + 4.0 * rho) +
                               2.0 * u * (magnitude + rho);
    const double bound = 4.0 * rho * centreError + 8.0 * u * rho * rho + 6.0 * rho * e;
    const double band = 2.0 * bound;
    if (!(band <= BAND_RADIUS_LIMIT * circle.radiusSquared))
        return 0.0;
    return band;
}

// The circle test of a point against a stored circle and its band.
struct CircleTest {
    bool inside = false;  // inside the circle or on it within the band
    bool close = false;   // within the band of the circle: a tie, decided as on it
};

// The value the test decides on, km^2: r = radiusSquared - dx^2 - dy^2, in
// this order; positive inside the circle.
inline double circleTestValue(const Circumcircle& circle, double x, double y) {
    const double dx = x - circle.centreX;
    const double r = circle.radiusSquared - dx * dx;
    const double dy = y - circle.centreY;
    return r - dy * dy;
}

// r = radiusSquared - dx^2, rejected below -band on the x term alone, then
// r - dy^2 against -band. With band 0 this is the plain test (a point exactly
// on the circle counts as inside).
inline CircleTest testCircle(const Circumcircle& circle, double band, double x, double y) {
    const double dx = x - circle.centreX;
    double r = circle.radiusSquared - dx * dx;
    if (r < -band)
        return {};
    const double dy = y - circle.centreY;
    r = r - dy * dy;
    return {r >= -band, r >= -band && r <= band};
}

inline bool circleContains(const Circumcircle& circle, double band, double x, double y) {
    return testCircle(circle, band, x, y).inside;
}

// The plain test: inside the circle or exactly on it (no band).
inline bool circleContains(const Circumcircle& circle, double x, double y) {
    return circleContains(circle, 0.0, x, y);
}

}  // namespace korvel
