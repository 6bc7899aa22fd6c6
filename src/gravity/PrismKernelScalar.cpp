// The prism kernel one prism at a time, in plain C++ with SLEEF's portable
// functions of the deterministic family (those the vector paths use too).
#include <sleef.h>

#include <cmath>

#include "PrismKernelBody.hpp"
#include "PrismKernelPaths.hpp"

namespace korvel::prismkernel {

namespace {

struct ScalarOps {
    using V = double;
    using M = bool;
    static V broadcast(double value) { return value; }
    static V sqrt(V v) { return std::sqrt(v); }
    static V abs(V v) { return std::fabs(v); }
    static V log1p(V v) { return Sleef_cinz_log1pd1_u10purec(v); }
    static V atan2(V y, V x) { return Sleef_cinz_atan2d1_u10purec(y, x); }
    static M lt(V a, V b) { return a < b; }
    static M le(V a, V b) { return a <= b; }
    static M gt(V a, V b) { return a > b; }
    static M ge(V a, V b) { return a >= b; }
    static M eq(V a, V b) { return a == b; }
    static M ne(V a, V b) { return a != b; }
    static M andMask(M a, M b) { return a && b; }
    static M orMask(M a, M b) { return a || b; }
    static V select(M m, V a, V b) { return m ? a : b; }
};

}  // namespace

void prismAttractionsScalar(const PrismLanes& p, double* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        values[i] = prismLanes<ScalarOps>(p.x[0][i], p.x[1][i], p.x[2][i], p.y[0][i], p.y[1][i],
                                          p.y[2][i], p.z[0][i], p.z[1][i], p.z[2][i]);
    }
}

}  // namespace korvel::prismkernel
