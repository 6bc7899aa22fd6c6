// The prism kernel one prism at a time, in plain C++ with SLEEF's portable
// functions of the deterministic family (those the vector paths use too).
#include <sleef.h>

#include "common/ScalarLanes.hpp"
#include "gravity/PrismKernelForms.hpp"
#include "gravity/PrismKernelPaths.hpp"

namespace korvel::prismkernel {

namespace {

// The kernel's lane set: the instruction set's lanes and SLEEF's functions for
// them. Each path file has its own, alike in shape, because each is compiled
// with its own flags.
struct ScalarOps : lanes::ScalarLanes {
    static V log1p(V v) { return Sleef_cinz_log1pd1_u10purec(v); }
    static V atan2(V y, V x) { return Sleef_cinz_atan2d1_u10purec(y, x); }
};

}  // namespace

void evaluateFormScalar(int form, const PrismLanes& p, double* values, std::size_t count) {
    evaluateFormBy<ScalarOps>(form, p, values, count);
}

}  // namespace korvel::prismkernel
