/*
 * Takes a hole's edges in groups of four, two, then one, each loop resuming where the wider one
 * stopped.
 */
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
    if (laneSet == SurfaceLanes::AVX2) {
        // Written as k + 4 because the unsigned count - 4 would wrap for fewer than four edges.
        for (; k + 4 <= count; k += 4)
            circlesOfQuadAvx2(vertices, vp, &hole[k], &circles[k], &bands[k]);
    }
    // With AVX2 and 7 edges, 0 to 3 are done by now, 4 and 5 go here and 6 below.
    if (laneSet != SurfaceLanes::SCALAR) {
        for (; k + 2 <= count; k += 2)
            circlesOfGroup<lanes::Sse2Lanes>(vertices, vp, &hole[k], &circles[k], &bands[k]);
    }
    for (; k < count; ++k)
        circlesOfGroup<lanes::ScalarLanes>(vertices, vp, &hole[k], &circles[k], &bands[k]);
}

}  // namespace korvel
