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

// Writes the attraction of prisms 0..count-1 to values[0..count-1]. The
// vector paths need count to be a multiple of their width (4 for AVX2, 8 for
// AVX-512).
void prismAttractionsScalar(const PrismLanes& prisms, double* values, std::size_t count);
void prismAttractionsAvx2(const PrismLanes& prisms, double* values, std::size_t count);
void prismAttractionsAvx512(const PrismLanes& prisms, double* values, std::size_t count);

// The same by the rule of order `order` (3 to 8, exact to degree 2 * order
// - 1; see ruleIntegral) over the triangle, or of order 8 over the 4 or 16
// parts of one or two midpoint subdivisions (`order` 18, 28), for prisms well
// away from the station.
void ruleAttractionsScalar(int order, const PrismLanes& prisms, double* values, std::size_t count);
void ruleAttractionsAvx2(int order, const PrismLanes& prisms, double* values, std::size_t count);
void ruleAttractionsAvx512(int order, const PrismLanes& prisms, double* values, std::size_t count);

// The same for prisms whose vertex 0 is the station at the station level, by
// the Gauss-Legendre rule (see fanLanes) of `order` points (8, 12, 16 or 24)
// along the far edge, or of 24 points on each of its 2 or 4 parts (`order`
// 224, 424).
void fanAttractionsScalar(int order, const PrismLanes& prisms, double* values, std::size_t count);
void fanAttractionsAvx2(int order, const PrismLanes& prisms, double* values, std::size_t count);
void fanAttractionsAvx512(int order, const PrismLanes& prisms, double* values, std::size_t count);

}  // namespace korvel::prismkernel
