// The sweep front's circle tests four circles at a time with AVX2.
#pragma once

#include <cstdint>

namespace korvel {

// findInsideLanes and scanLanes (SweepFrontBody.hpp) with AVX2. Only to be
// called where the processor has AVX2 (surfaceLanesAvailable).
int findInsideAvx2(const double* centreXs, const double* centreYs, const double* radiusSquareds,
                   const double* bands, int count, double x, double y, std::int32_t* found,
                   bool& anyClose);
int scanAvx2(const double* centreXs, const double* centreYs, const double* radiusSquareds,
             const double* bands, int count, const double (&ahead)[4], double x, double y,
             std::int32_t* found, std::int32_t* passed, int& passedCount, bool& anyClose);

}  // namespace korvel
