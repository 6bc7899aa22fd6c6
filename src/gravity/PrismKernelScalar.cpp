// The prism kernel one prism at a time, in plain C++ with SLEEF's portable
// functions of the deterministic family (those the vector paths use too).
#include <sleef.h>

#include <cmath>

#include "gravity/PrismKernelBody.hpp"
#include "gravity/PrismKernelPaths.hpp"

namespace korvel::prismkernel {

namespace {

// One-lane counterpart of a vector register: a value is a plain double and a mask a bool. The
// kernel templates take this type as a parameter and do their arithmetic through it.
struct ScalarOps {
    using V = double;
    using M = bool;
    static V broadcast(double value) { return value; }
    static V sqrt(V v) { return std::sqrt(v); }
    static V abs(V v) { return std::fabs(v); }
    // A standard library log1p may round its last bits differently, which would break the
    // bit-for-bit agreement with the vector paths.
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
    // Both a and b are computed before the call, so this picks a result but does not skip work or
    // guard an operation.
    static V select(M m, V a, V b) { return m ? a : b; }
};

}  // namespace

// Takes a count of any size, with no multiple to respect; zero writes nothing.
void prismAttractionsScalar(const PrismLanes& p, double* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        values[i] = prismLanes<ScalarOps>(p.x[0][i], p.x[1][i], p.x[2][i], p.y[0][i], p.y[1][i],
                                          p.y[2][i], p.z[0][i], p.z[1][i], p.z[2][i]);
    }
}

namespace {

// N and DEPTH are compile-time constants, so the order is chosen once per call, not per prism.
// DEPTH halvings give 4^DEPTH parts: 1, 4 or 16.
template <int N, int DEPTH>
void ruleScalar(const PrismLanes& p, double* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        values[i] =
            ruleLanes<ScalarOps, N, DEPTH>(p.x[0][i], p.x[1][i], p.x[2][i], p.y[0][i], p.y[1][i],
                                           p.y[2][i], p.z[0][i], p.z[1][i], p.z[2][i]);
    }
}

// N points go on each of the PANELS parts, so <24, 4> takes 96 points per prism.
template <int N, int PANELS>
void fanScalar(const PrismLanes& p, double* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        values[i] =
            fanLanes<ScalarOps, N, PANELS>(p.x[0][i], p.x[1][i], p.x[2][i], p.y[0][i], p.y[1][i],
                                           p.y[2][i], p.z[0][i], p.z[1][i], p.z[2][i]);
    }
}

}  // namespace

void ruleAttractionsScalar(int order, const PrismLanes& p, double* values, std::size_t count) {
    switch (order) {
        case 3:
            return ruleScalar<3, 0>(p, values, count);
        case 4:
            return ruleScalar<4, 0>(p, values, count);
        case 5:
            return ruleScalar<5, 0>(p, values, count);
        case 6:
            return ruleScalar<6, 0>(p, values, count);
        case 7:
            return ruleScalar<7, 0>(p, values, count);
        case 8:
            return ruleScalar<8, 0>(p, values, count);
        // The tens digit is the subdivision depth: 18 is order 8 at depth 1, over 4 parts.
        case 18:
            return ruleScalar<8, 1>(p, values, count);
        // Takes 28, and also every order not listed above, without reporting an error.
        default:
            return ruleScalar<8, 2>(p, values, count);
    }
}

void fanAttractionsScalar(int order, const PrismLanes& p, double* values, std::size_t count) {
    switch (order) {
        case 8:
            return fanScalar<8, 1>(p, values, count);
        case 12:
            return fanScalar<12, 1>(p, values, count);
        case 16:
            return fanScalar<16, 1>(p, values, count);
        case 24:
            return fanScalar<24, 1>(p, values, count);
        // The hundreds digit is the number of parts: 2 parts of 24 points, 48 in all.
        case 224:
            return fanScalar<24, 2>(p, values, count);
        // Takes 424 and every unlisted order.
        default:
            return fanScalar<24, 4>(p, values, count);
    }
}

}  // namespace korvel::prismkernel
