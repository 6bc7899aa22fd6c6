// Independent checks of a triangulation, computed from the vertices alone
// (never from the stored circles), in long double: plain functions, for the
// tests and the fuzz harnesses alike.
#pragma once

#include <sstream>
#include <string>

#include "common/Triangulation.hpp"

namespace korvel::checks {

// Whether a check holds, and what failed when it does not.
class CheckResult {
  public:
    // A check that holds.
    CheckResult() = default;
    // A check that failed; what failed follows with <<.
    static CheckResult failed() {
        CheckResult result;
        result.failed_ = true;
        return result;
    }
    template <class T>
    CheckResult& operator<<(const T& value) {
        std::ostringstream text;
        text << value;
        failure_ += text.str();
        return *this;
    }
    explicit operator bool() const { return !failed_; }
    const std::string& failure() const { return failure_; }

  private:
    bool failed_ = false;
    std::string failure_;
};

// Tables valid for n inserted points: triangleCount = 1 + 2n; every triangle's
// vertex numbers ascend and lie in 1..n + 3; every triangle has positive
// area; every edge is shared by exactly two triangles except the three edges
// of the enclosing triangle, which belong to one; and the areas add up to the
// enclosing triangle's 18 D^2 (relative 1e-12). Together these say that the
// triangles tile the enclosing triangle without overlap.
CheckResult isValidTriangulation(const Triangulation& t, int n);

// Number of (triangle, vertex) pairs in which the vertex lies strictly inside
// the triangle's circumscribed circle by more than a rounding margin: the
// in-circle determinant must not exceed 1e-10 times the sum of the absolute
// values of its terms (the double-precision circles that the insertion
// decides with are good to about 1e-16 of those terms; a real violation is of
// the order of the terms themselves).
int delaunayViolations(const Triangulation& t, int n);

// The same, with a vertex that lies inside a circle by no more than twice the
// band of the circle test (circleBand of the triangle's vertices in their
// order, the last being the one whose insertion made it) not counted: the
// Delaunay property within the band, which decides a point within it as on
// the circle.
int delaunayViolationsBeyondBand(const Triangulation& t, int n);

// Bit-for-bit equality of two triangulations: triangleCount, extent and every
// element of the vertex, triangle and circle tables, used or not (doubles
// compared as bit patterns, so that 0.0 and -0.0 differ). On a difference it
// names the first table element that differs.
CheckResult identicalTables(const Triangulation& expected, const Triangulation& actual);

// Number of live triangles whose first vertex number is 4 or more (triangles
// that do not touch the enclosing triangle).
int innerTriangleCount(const Triangulation& t);

}  // namespace korvel::checks
