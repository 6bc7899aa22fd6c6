/*
 * Evaluates a quadratic in height whose linear coefficient shrinks towards the poles.
 */
#include "anomaly/FreeAirCorrection.hpp"

#include <cmath>
#include <numbers>

namespace korvel::anomaly {

double freeAirCorrectionMgal(double geodeticLatitudeDegrees, double heightM) {
    const double s = std::sin(geodeticLatitudeDegrees * (std::numbers::pi / 180.0));
    const double gradient =
        FREE_AIR_GRADIENT_MGAL_PER_M - FREE_AIR_GRADIENT_LATITUDE_MGAL_PER_M * (s * s);
    // At the equator and 1000 m: 308.7691 - 0.0721 = 308.697 mGal.
    return gradient * heightM - FREE_AIR_SECOND_ORDER_MGAL_PER_M2 * (heightM * heightM);
}

}  // namespace korvel::anomaly
