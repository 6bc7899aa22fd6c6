// The circles and bands of four new triangles at a time with AVX2.
#pragma once

#include <cstddef>

#include "common/PointSet.hpp"
#include "common/Triangulation.hpp"
#include "surface/CavityEdgeList.hpp"

namespace korvel {

// circlesOfEdges with AVX2: the edges from `first` on, four at a time while
// four remain; returns the first edge left. Only to be called where the
// processor has AVX2 (surfaceLanesAvailable).
std::size_t circlesOfEdgesAvx2(const ElevationPoint* vertices, const ElevationPoint& vp,
                               const Edge* hole, std::size_t first, std::size_t count,
                               Circumcircle* circles, double* bands);

}  // namespace korvel
