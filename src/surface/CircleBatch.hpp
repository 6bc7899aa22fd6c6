// The circles and bands of the new triangles of one insertion, formed
// together.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/PointSet.hpp"
#include "common/Triangulation.hpp"
#include "surface/CavityEdgeList.hpp"

namespace korvel {

// For every edge k of hole[0..count): circles[k] = circleThrough(a, b, p) and
// bands[k] = circleBand(a, b, p, circles[k]) with a and b the edge's vertices,
// p = vertices[p], bit for bit as those functions give them. vertices is
// indexed by vertex number. The work runs four edges at a time in AVX2
// registers when avx2 is set (only where the processor has AVX2, see
// sweepAvx2Available), the rest two at a time in SSE2 registers: the same
// IEEE double operations in the same order, so the same bits. Defining
// KORVEL_SCALAR_CIRCLES builds the scalar form in place of SSE2 (to test it).
void circlesOfHole(const ElevationPoint* vertices, std::int32_t p, const Edge* hole,
                   std::size_t count, Circumcircle* circles, double* bands, bool avx2);

}  // namespace korvel
