// Exact orientation of three points in the plane.
#pragma once

namespace korvel {

// The sign of the determinant
//     | ax - cx   ay - cy |
//     | bx - cx   by - cy |
// evaluated exactly: +1 when a, b, c turn counter-clockwise (c lies left of
// the directed line from a to b), -1 when they turn clockwise, 0 when they
// lie on one line. A floating-point evaluation decides whenever its error
// bound allows; otherwise the determinant is summed exactly as an expansion
// of doubles, so the answer is never wrong by rounding.
int orientationSign(double ax, double ay, double bx, double by, double cx, double cy);

}  // namespace korvel
