// The prism kernel eight prisms at a time with AVX-512F, compiled with
// -mavx512f (contraction into fused multiply-add stays off), with SLEEF's
// deterministic functions for 512-bit vectors.
#include <sleef.h>

#include "common/Avx512Lanes.hpp"
#include "gravity/PrismKernelForms.hpp"
#include "gravity/PrismKernelPaths.hpp"

namespace korvel::prismkernel {

namespace {

// The kernel's lane set: the instruction set's lanes and SLEEF's functions for
// them. Each path file has its own, alike in shape, because each is compiled
// with its own flags.
struct Avx512Ops : lanes::Avx512Lanes {
    static V log1p(V a) { return {Sleef_cinz_log1pd8_u10avx512fnofma(a.v)}; }
    static V atan2(V y, V x) { return {Sleef_cinz_atan2d8_u10avx512fnofma(y.v, x.v)}; }
};

}  // namespace

void evaluateFormAvx512(int form, const PrismLanes& p, double* values, std::size_t count) {
    evaluateFormBy<Avx512Ops>(form, p, values, count);
}

}  // namespace korvel::prismkernel
