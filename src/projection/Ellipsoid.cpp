#include "projection/Ellipsoid.hpp"

#include <cmath>

namespace korvel {

double meridianArc(double latitudeDegrees) {
    const double phi = latitudeDegrees;
    const double r = phi * UTM_DEGREES_TO_RADIANS;
    // The series terms are accumulated left to right; the first multiplies phi in
    // degrees, the periodic terms take multiples of r in radians.
    const double s = MERIDIAN_ARC_A0 * phi - MERIDIAN_ARC_A2 * std::sin(2.0 * r) +
                     MERIDIAN_ARC_A4 * std::sin(4.0 * r) - MERIDIAN_ARC_A6 * std::sin(6.0 * r) +
                     MERIDIAN_ARC_A8 * std::sin(8.0 * r);
    return s * UTM_SCALE_FACTOR;
}

}  // namespace korvel
