// The circles and bands of four new triangles at a time with AVX2.
#pragma once

#include "common/PointSet.hpp"
#include "common/Triangulation.hpp"
#include "surface/CavityEdgeList.hpp"

namespace korvel {

// circleThrough and circleBand for the edges edges[0..3] and the point vp,
// bit for bit, into circles[0..3] and bands[0..3]. Only to be called where
// the processor has AVX2 (sweepAvx2Available).
void circlesOfQuadAvx2(const ElevationPoint* vertices, const ElevationPoint& vp, const Edge* edges,
                       Circumcircle* circles, double* bands);

}  // namespace korvel
