// The containment test of the sweep front four circles at a time with AVX2.
#pragma once

#include <cstdint>

namespace korvel {

// Whether this processor runs the AVX2 form.
bool sweepAvx2Available();

// For members 0..count - 1 of the arrays (which have room for three more
// past the last), the containment test of SweepFront::find: r =
// radiusSquared - dx^2, then r - dy^2, both at least -band, close when the
// second is at most band. Writes the indices of the members found to found
// (which has room for count + 3), returns their number and sets anyClose to
// whether any member found was close. The same IEEE double operations as the
// SSE2 and scalar forms, so the same decisions. Only to be called where
// sweepAvx2Available() is true.
int findInsideAvx2(const double* centreXs, const double* centreYs, const double* radiusSquareds,
                   const double* bands, int count, double x, double y, std::int32_t* found,
                   bool& anyClose);

// The whole test of SweepFront::scan for members 0..count - 1: writes the
// indices of the members that contain the point to found and of those given
// up (no point of the box ahead = {xmin, xmax, ymin, ymax} can fall in them)
// to passed, both ascending (each with room for count + 3), sets passedCount
// and anyClose and returns the number found. The same IEEE double operations
// as the two-lane form, so the same decisions. Only where
// sweepAvx2Available() is true.
int scanAvx2(const double* centreXs, const double* centreYs, const double* radiusSquareds,
             const double* bands, int count, const double ahead[4], double x, double y,
             std::int32_t* found, std::int32_t* passed, int& passedCount, bool& anyClose);

}  // namespace korvel
