// Lambert conformal conic projection with two standard parallels on Clarke 1866.
#pragma once

namespace korvel {

// The projection every caller of this program uses (each caller passes them on
// every call).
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

// Cone constants built for one pair of standard parallels.
struct LambertCone {
    // Marks an empty cache: no standard parallel can have this value, so the first
    // projection always builds the cone.
    static constexpr double UNSET_PARALLEL = 1.0e20;

    double parallel1 = UNSET_PARALLEL;  // degrees north the constants were built for
    double parallel2 = UNSET_PARALLEL;
    double n = 0.0;   // cone constant (dimensionless)
    double aF = 0.0;  // semi-major axis times the cone's scale constant F, metres
};

// Two-parallel Lambert conformal conic projection whose cone set-up is cached in
// the object. The run owns one instance; the set-up is rebuilt only when a call
// brings a different pair of parallels (exact comparison of the doubles).
class LambertConformalConic {
  public:
    // Projects a geographic position.
    //
    // latitude, parallel1, parallel2: decimal degrees, positive north;
    // parallel1 and parallel2 must differ.
    // longitude, centralMeridian: decimal degrees, POSITIVE WEST.
    // Returns metres with the origin at the apex of the cone (the pole): x = -rho sin theta
    // grows eastward, y = -rho cos theta grows northward and is negative over the
    // area of use. No false origin is applied.
    PlanePosition geographicToLambert(double latitude, double longitude, double centralMeridian,
                                      double parallel1, double parallel2);

    // The cone currently held.
    const LambertCone& cone() const { return cone_; }

    // How many times the cone has been built since construction.
    int setUpCount() const { return setUpCount_; }

  private:
    void setUp(double parallel1, double parallel2);

    LambertCone cone_;
    int setUpCount_ = 0;
};

}  // namespace korvel
