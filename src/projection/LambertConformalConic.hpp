// Lambert conformal conic projection with two standard parallels on Clarke 1866.
#pragma once

namespace korvel {

// The projection every caller of this program uses.
// Central meridian, degrees west.
inline constexpr double LAMBERT_CENTRAL_MERIDIAN = 92.0;
// First standard parallel, degrees north.
inline constexpr double LAMBERT_PARALLEL_1 = 49.0;
// Second standard parallel, degrees north.
inline constexpr double LAMBERT_PARALLEL_2 = 77.0;

// A position in a projection plane: x east, y north.
struct PlanePosition {
    double x;
    double y;
};

// A geographic position: decimal degrees, latitude positive north, longitude
// POSITIVE WEST.
struct GeographicPosition {
    double latitude;
    double longitude;
};

// Cone constants built for one pair of standard parallels.
struct LambertCone {
    double parallel1 = 0.0;  // degrees north the constants were built for
    double parallel2 = 0.0;
    double n = 0.0;   // cone constant (dimensionless)
    double aF = 0.0;  // semi-major axis times the cone's scale constant F, metres
};

// Two-parallel Lambert conformal conic projection. The cone is built once, in
// the constructor, and never changes afterwards: one object serves any number
// of threads at the same time.
class LambertConformalConic {
  public:
    // The program's cone: standard parallels LAMBERT_PARALLEL_1 and LAMBERT_PARALLEL_2.
    LambertConformalConic();
    // A cone with standard parallels parallel1 and parallel2 (decimal degrees,
    // positive north; they must differ).
    LambertConformalConic(double parallel1, double parallel2);

    // Projects a geographic position.
    //
    // latitude: decimal degrees, positive north.
    // longitude, centralMeridian: decimal degrees, POSITIVE WEST.
    // Returns metres with the origin at the apex of the cone (the pole): x = -rho sin theta
    // grows eastward, y = -rho cos theta grows northward and is negative over the
    // area of use. No false origin is applied. The cone is cut at the meridian
    // 180 degrees from the central one: longitudes are used as given, not wrapped.
    PlanePosition geographicToLambert(double latitude, double longitude,
                                      double centralMeridian) const;

    // The inverse of geographicToLambert, in closed form: the geographic
    // position of a plane position (x, y metres, origin at the apex), with the
    // longitude on the sheet of the unrolled cone whose angle is nearest
    // `nearAngle` (rad, as convergence gives it; the angle is known only up to
    // full turns, and a cone with n < 1 closes in less than a full turn of
    // longitude), not wrapped into -180..180. The latitude comes from the
    // cone's t by a fixed-point iteration: within a micrometre of the forward
    // projection's point.
    GeographicPosition lambertToGeographic(double x, double y, double centralMeridian,
                                           double nearAngle) const;

    // The plane radius rho of a parallel (latitude in decimal degrees, positive
    // north), metres: geographicToLambert's distance from the apex, which
    // depends on the latitude alone.
    double planeRadius(double latitude) const;

    // The cone's angle theta = n (longitude - centralMeridian), radians, positive
    // west of the central meridian: the angle by which plane north at that
    // longitude is turned from the plane's y axis (the meridian convergence).
    // Degrees west as for geographicToLambert.
    double convergence(double longitude, double centralMeridian) const;

    // The point scale factor k = n rho W / (a^2 cos phi) at a latitude (decimal
    // degrees, positive north): plane length per length on the ellipsoid, the
    // same in every direction. 1 on the standard parallels. Not finite, or 0,
    // at the poles, where the cone has no scale.
    double scaleFactor(double latitude) const;

    // The cone constants.
    const LambertCone& cone() const { return cone_; }

  private:
    LambertCone cone_;
};

}  // namespace korvel
