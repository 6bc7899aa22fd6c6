// Compiled with -mavx2 (and nothing else of the newer instruction sets, so no
// fused multiply-add): called only where the processor has AVX2.
#include "surface/CircleBatchAvx2.hpp"

#include "common/Avx2Lanes.hpp"
#include "surface/CircleBatchBody.hpp"

namespace korvel {

void circlesOfQuadAvx2(const ElevationPoint* vertices, const ElevationPoint& vp, const Edge* hole,
                       Circumcircle* circles, double* bands) {
    circlesOfGroup<lanes::Avx2Lanes>(vertices, vp, hole, circles, bands);
}

}  // namespace korvel
