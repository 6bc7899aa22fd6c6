/*
 * Asks the running processor about AVX2 and falls back to SSE2 without it.
 */
#include "surface/SurfaceLanes.hpp"

namespace korvel {

bool surfaceLanesAvailable(SurfaceLanes lanes) {
    return lanes != SurfaceLanes::AVX2 || __builtin_cpu_supports("avx2");
}

SurfaceLanes widestSurfaceLanes() {
    // SCALAR is never the result here.
    return surfaceLanesAvailable(SurfaceLanes::AVX2) ? SurfaceLanes::AVX2 : SurfaceLanes::SSE2;
}

}  // namespace korvel
