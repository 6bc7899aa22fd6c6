// The instruction sets the surface's circle work (the circles of an
// insertion's new triangles, the sweep front's circle tests) runs on. Every
// one gives the same bits; the narrower ones are there for processors without
// AVX2 and to be tested against each other.
#pragma once

namespace korvel {

enum class SurfaceLanes {
    SCALAR,  // one circle at a time
    SSE2,    // two at a time, any x86-64 processor
    AVX2,    // four at a time
};

// Whether this processor can run `lanes` (SCALAR and SSE2 always).
bool surfaceLanesAvailable(SurfaceLanes lanes);

// The widest one this processor has.
SurfaceLanes widestSurfaceLanes();

}  // namespace korvel
