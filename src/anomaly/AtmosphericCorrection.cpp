/*
 * Evaluates the header's quadratic at one height, keeping no state.
 */
#include "anomaly/AtmosphericCorrection.hpp"

namespace korvel::anomaly {

double atmosphericCorrectionMgal(double heightM) {
    // At 1000 m: 0.874 - 0.099 + 0.00356 = 0.77856 mGal.
    return ATMOSPHERE_AT_SEA_LEVEL_MGAL - ATMOSPHERE_LINEAR_MGAL_PER_M * heightM +
           ATMOSPHERE_QUADRATIC_MGAL_PER_M2 * (heightM * heightM);
}

}  // namespace korvel::anomaly
