// The prism attraction over many prisms at once, one function per
// instruction set, each in its own source file compiled with that set's
// flags. All give the same bits; PrismKernel chooses among them.
#pragma once

#include <cstddef>

namespace korvel::prismkernel {

// The vertex coordinates of `count` prisms in structure-of-arrays form:
// x[k][p], y[k][p], z[k][p] of vertex k of prism p (conventions of
// PrismKernelBody.hpp).
struct PrismLanes {
    const double* x[3];
    const double* y[3];
    const double* z[3];
};

// Writes the attraction of prisms 0..count-1, all of one form of evaluation,
// to values[0..count-1].
using FormFunction = void (*)(const PrismLanes& prisms, double* values, std::size_t count);

// The attraction of prisms 0..count-1 by form `form` (0 to FORM_COUNT - 1, see
// PrismForm.hpp: the closed form, a product rule for prisms well away from
// the station, or a fan rule for prisms with the station as vertex 0 at the
// station level). The vector paths need count to be a multiple of their width
// (4 for AVX2, 8 for AVX-512). A form out of range is an error (checked in
// debug builds).
void evaluateFormScalar(int form, const PrismLanes& prisms, double* values, std::size_t count);
void evaluateFormAvx2(int form, const PrismLanes& prisms, double* values, std::size_t count);
void evaluateFormAvx512(int form, const PrismLanes& prisms, double* values, std::size_t count);

}  // namespace korvel::prismkernel
