// The circles and bands of the new triangles of one insertion, formed
// together.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/PointSet.hpp"
#include "common/Triangulation.hpp"
#include "surface/CavityEdgeList.hpp"
#include "surface/SurfaceLanes.hpp"

namespace korvel {

// For every edge k of hole[0..count): circles[k] = circleThrough(a, b, p) and
// bands[k] = circleBand(a, b, p, circles[k]) with a and b the edge's vertices,
// p = vertices[p], bit for bit as those functions give them. vertices is
// indexed by vertex number. With AVX2 (only where the processor has it) the
// work runs four edges at a time, the rest two at a time with SSE2 (or
// everything with SSE2), then one at a time: the same IEEE double operations
// in the same order, so the same bits.
void circlesOfHole(const ElevationPoint* vertices, std::int32_t p, const Edge* hole,
                   std::size_t count, Circumcircle* circles, double* bands, SurfaceLanes laneSet);

}  // namespace korvel
