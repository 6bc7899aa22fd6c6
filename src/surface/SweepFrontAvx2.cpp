// Compiled with -mavx2 (and nothing else of the newer instruction sets, so no
// fused multiply-add): called only where the processor has AVX2.
#include "surface/SweepFrontAvx2.hpp"

#include "common/Avx2Lanes.hpp"
#include "surface/SweepFrontBody.hpp"

namespace korvel {

int findInsideAvx2(const double* centreXs, const double* centreYs, const double* radiusSquareds,
                   const double* bands, int count, double x, double y, std::int32_t* found,
                   bool& anyClose) {
    return findInsideLanes<lanes::Avx2Lanes>(centreXs, centreYs, radiusSquareds, bands, count, x,
                                             y, found, anyClose);
}

int scanAvx2(const double* centreXs, const double* centreYs, const double* radiusSquareds,
             const double* bands, int count, const double (&ahead)[4], double x, double y,
             std::int32_t* found, std::int32_t* passed, int& passedCount, bool& anyClose) {
    return scanLanes<lanes::Avx2Lanes>(centreXs, centreYs, radiusSquareds, bands, count, ahead, x,
                                       y, found, passed, passedCount, anyClose);
}

}  // namespace korvel
