// The circles and bands of the new triangles of one insertion, a lane set's
// width at a time (CircleLanes.hpp): the body of circlesOfHole, instantiated
// in CircleBatch.cpp and, with AVX2, in CircleBatchAvx2.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/PointSet.hpp"
#include "common/Triangulation.hpp"
#include "surface/CavityEdgeList.hpp"
#include "surface/CircleLanes.hpp"

namespace korvel {

// circles[lane] and bands[lane] for the L::WIDTH edges hole[0], hole[1], ...
template <class L>
void circlesOfGroup(const ElevationPoint* vertices, const ElevationPoint& vp, const Edge* hole,
                    Circumcircle* circles, double* bands) {
    using V = typename L::V;
    constexpr int W = L::WIDTH;
    const V px = L::broadcast(vp.x);
    const V py = L::broadcast(vp.y);
    double ax[W], ay[W], bx[W], by[W];
    for (int lane = 0; lane < W; ++lane) {
        const ElevationPoint& a = vertices[hole[lane].a];
        const ElevationPoint& b = vertices[hole[lane].b];
        ax[lane] = a.x, ay[lane] = a.y, bx[lane] = b.x, by[lane] = b.y;
    }
    const V axs = L::fromLanes(ax), ays = L::fromLanes(ay);
    const V bxs = L::fromLanes(bx), bys = L::fromLanes(by);
    V centreX, centreY, radiusSquared;
    circleThroughLanes<L>(axs, ays, bxs, bys, px, py, centreX, centreY, radiusSquared);
    L::store(bands, circleBandLanes<L>(axs, ays, bxs, bys, px, py, radiusSquared,
                                       POSITION_UNCERTAINTY));
    alignas(32) double cx[W], cy[W], r2[W];
    L::store(cx, centreX);
    L::store(cy, centreY);
    L::store(r2, radiusSquared);
    for (int lane = 0; lane < W; ++lane)
        circles[lane] = {cx[lane], cy[lane], r2[lane]};
}

}  // namespace korvel
