// One double as a lane set of width 1: the operations that the lane-by-lane
// formulas (the prism kernel, the circles and circle tests of the surface,
// the choice of a prism's form) are written over, in plain C++. Each lane
// set (ScalarLanes, Sse2Lanes, Avx2Lanes, Avx512Lanes) performs the same
// correctly rounded IEEE operations, so a formula gives the same bits on
// every one.
//
// Conventions shared by the lane sets: min(a, b) is a < b ? a : b and max(a, b)
// is a > b ? a : b, as the x86 minimum and maximum instructions are (the
// second operand where either is not a number); the comparisons are ordered
// (false for a value that is not a number) except ne, which is unordered, as
// != is; a mask's bits() has bit k set for lane k.
//
// The four lane sets are alike in shape on purpose: each maps the same list of
// operations onto its own instruction set, and none can live in a file with
// another, since each is compiled only into files with its own flags.
//
// Everything here is in an unnamed namespace: each file that includes a lane
// set gets its own copy, compiled with that file's instruction set flags, so
// that the linker can never hand a file compiled for a plainer processor a
// copy compiled for a wider one.
#pragma once

#include <cmath>

namespace korvel::lanes {
namespace {

struct ScalarLanes {
    using V = double;
    using M = bool;
    static constexpr int WIDTH = 1;
    static V load(const double* from) { return *from; }
    static void store(double* to, V v) { *to = v; }
    static V fromLanes(const double (&values)[1]) { return values[0]; }
    static V broadcast(double value) { return value; }
    static V sqrt(V v) { return std::sqrt(v); }
    static V abs(V v) { return std::fabs(v); }
    static V min(V a, V b) { return a < b ? a : b; }
    static V max(V a, V b) { return a > b ? a : b; }
    static M lt(V a, V b) { return a < b; }
    static M le(V a, V b) { return a <= b; }
    static M gt(V a, V b) { return a > b; }
    static M ge(V a, V b) { return a >= b; }
    static M eq(V a, V b) { return a == b; }
    static M ne(V a, V b) { return a != b; }
    static M andMask(M a, M b) { return a && b; }
    static M orMask(M a, M b) { return a || b; }
    // a && !b
    static M andNotMask(M a, M b) { return a && !b; }
    static bool none(M m) { return !m; }
    static unsigned bits(M m) { return m ? 1U : 0U; }
    static V select(M m, V a, V b) { return m ? a : b; }
    // 1.0 where m holds, else 0.0 (a conversion, no branch).
    static V unitWhere(M m) { return static_cast<double>(m); }
};

}  // namespace
}  // namespace korvel::lanes
