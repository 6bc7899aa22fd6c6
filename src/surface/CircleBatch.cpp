#include "surface/CircleBatch.hpp"

#include "common/ScalarLanes.hpp"
#include "common/Sse2Lanes.hpp"
#include "surface/CircleBatchAvx2.hpp"
#include "surface/CircleBatchBody.hpp"

namespace korvel {

void circlesOfHole(const ElevationPoint* vertices, std::int32_t p, const Edge* hole,
                   std::size_t count, Circumcircle* circles, double* bands, SurfaceLanes laneSet) {
    const ElevationPoint& vp = vertices[p];
    std::size_t k = 0;
    if (laneSet == SurfaceLanes::AVX2)
        k = circlesOfEdgesAvx2(vertices, vp, hole, k, count, circles, bands);
    if (laneSet != SurfaceLanes::SCALAR)
        k = circlesOfEdges<lanes::Sse2Lanes>(vertices, vp, hole, k, count, circles, bands);
    circlesOfEdges<lanes::ScalarLanes>(vertices, vp, hole, k, count, circles, bands);
}

}  // namespace korvel
