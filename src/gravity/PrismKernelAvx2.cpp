// The prism kernel four prisms at a time with AVX2, compiled with -mavx2
// only (no fused multiply-add), with SLEEF's deterministic functions for
// 256-bit vectors.
#include <sleef.h>

#include "common/Avx2Lanes.hpp"
#include "gravity/PrismKernelForms.hpp"
#include "gravity/PrismKernelPaths.hpp"

namespace korvel::prismkernel {

namespace {

// The kernel's lane set: the instruction set's lanes and SLEEF's functions for
// them. Each path file has its own, alike in shape, because each is compiled
// with its own flags.
struct Avx2Ops : lanes::Avx2Lanes {
    static V log1p(V a) { return {Sleef_cinz_log1pd4_u10avx(a.v)}; }
    static V atan2(V y, V x) { return {Sleef_cinz_atan2d4_u10avx(y.v, x.v)}; }
};

}  // namespace

void evaluateFormAvx2(int form, const PrismLanes& p, double* values, std::size_t count) {
    evaluateFormBy<Avx2Ops>(form, p, values, count);
}

}  // namespace korvel::prismkernel
