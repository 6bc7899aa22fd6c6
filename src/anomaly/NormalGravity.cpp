/*
 * Weights the equatorial and polar gravity by the squared cosine and sine of the latitude.
 */
#include "anomaly/NormalGravity.hpp"

#include <cmath>
#include <numbers>

namespace korvel::anomaly {

double normalGravityMgal(double geodeticLatitudeDegrees) {
    const double phi = geodeticLatitudeDegrees * (std::numbers::pi / 180.0);
    const double c = std::cos(phi);
    const double s = std::sin(phi);
    constexpr double a = GRS80_SEMI_MAJOR_AXIS_M;
    constexpr double b = GRS80_SEMI_MINOR_AXIS_M;
    const double c2 = c * c;
    const double s2 = s * s;
    // At latitude 0, s2 is 0 and this becomes a * gamma_e / a, the equatorial value.
    return (a * GRS80_EQUATORIAL_GRAVITY_MGAL * c2 + b * GRS80_POLAR_GRAVITY_MGAL * s2) /
           std::sqrt(a * a * c2 + b * b * s2);
}

}  // namespace korvel::anomaly
