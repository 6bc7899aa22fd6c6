// The triangulation checks of tests/support as GoogleTest assertions, so
// that a failed check names what failed.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/TriangulationChecks.hpp"

namespace korvel::test {

inline ::testing::AssertionResult asAssertion(const checks::CheckResult& result) {
    if (result)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << result.failure();
}

inline ::testing::AssertionResult isValidTriangulation(const Triangulation& t, int n) {
    return asAssertion(checks::isValidTriangulation(t, n));
}

inline ::testing::AssertionResult identicalTables(const Triangulation& expected,
                                                  const Triangulation& actual) {
    return asAssertion(checks::identicalTables(expected, actual));
}

using checks::delaunayViolations;
using checks::delaunayViolationsBeyondBand;
using checks::innerTriangleCount;

}  // namespace korvel::test
