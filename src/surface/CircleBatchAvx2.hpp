// The circles and bands of four new triangles at a time with AVX2.
#pragma once

#include "common/PointSet.hpp"
#include "common/Triangulation.hpp"
#include "surface/CavityEdgeList.hpp"

namespace korvel {

// circlesOfGroup with AVX2: the circles and bands of the four edges from
// hole[0] on. Only to be called where the processor has AVX2
// (surfaceLanesAvailable).
void circlesOfQuadAvx2(const ElevationPoint* vertices, const ElevationPoint& vp, const Edge* hole,
                       Circumcircle* circles, double* bands);

}  // namespace korvel
