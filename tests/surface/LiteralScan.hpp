// A plain transcription of the insertion loop, without any check of the
// hole, kept beside the tests as the yardstick: freed slots are pushed while
// the circles are scanned, and edges cancel or are appended as each deleted
// triangle is met. Where rounding breaks the hole, it goes on regardless and
// reports where.
#pragma once

#include "common/PointSet.hpp"
#include "common/Triangulation.hpp"

namespace korvel::test {

struct LiteralResult {
    Triangulation tables;
    // Insertions whose edge list did not end with two more edges than the
    // triangles deleted, and the first vertex number where that happened.
    int brokenInsertions = 0;
    int firstBrokenVertex = 0;
};

LiteralResult literalTriangulation(const PointSet& points, int n);

}  // namespace korvel::test
