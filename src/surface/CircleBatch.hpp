// The circles and bands of the new triangles of one insertion, formed
// together.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CavityEdgeList.hpp"
#include "PointSet.hpp"
#include "Triangulation.hpp"

namespace korvel {

// For every edge k of hole[0..count): circles[k] = circleThrough(a, b, p) and
// bands[k] = circleBand(a, b, p, circles[k]) with a and b the edge's vertices,
// p = vertices[p], bit for bit as those functions give them. vertices is
// indexed by vertex number. The work runs two edges at a time in SSE2
// registers (the same IEEE double operations in the same order, so the same
// bits); defining KORVEL_SCALAR_CIRCLES builds the scalar form on SSE2
// machines too (to test it).
void circlesOfHole(const ElevationPoint* vertices, std::int32_t p, const Edge* hole,
                   std::size_t count, Circumcircle* circles, double* bands);

}  // namespace korvel
