// Compiled with -mavx2 (and nothing else of the newer instruction sets, so no
// fused multiply-add): called only where the processor has AVX2.
#include "surface/CircleBatchAvx2.hpp"

#include "common/Avx2Lanes.hpp"
#include "surface/CircleBatchBody.hpp"

namespace korvel {

std::size_t circlesOfEdgesAvx2(const ElevationPoint* vertices, const ElevationPoint& vp,
                               const Edge* hole, std::size_t first, std::size_t count,
                               Circumcircle* circles, double* bands) {
    return circlesOfEdges<lanes::Avx2Lanes>(vertices, vp, hole, first, count, circles, bands);
}

}  // namespace korvel
