#include "CircleThrough.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace korvel {
namespace {

// Exact by hand: the right triangle (0, 0), (1, 0), (0, 1) has its circle
// centred on the hypotenuse's midpoint.
TEST(CircleThrough, RightTriangle) {
    const Circumcircle c = circleThrough({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(c.centreX, 0.5);
    EXPECT_EQ(c.centreY, 0.5);
    EXPECT_EQ(c.radiusSquared, 0.5);
}

// Reference: the circumcentre of the three points (as doubles) in exact
// rational arithmetic (Python fractions), rounded; tolerance 1e-15 km.
TEST(CircleThrough, GeneralTriangle) {
    const Circumcircle c = circleThrough({0.3, -1.2, 0}, {2.5, 0.7, 0}, {-0.4, 0.9, 0});
    EXPECT_NEAR(c.centreX, 1.0088235294117647, 1e-15);
    EXPECT_NEAR(c.centreY, 0.20294117647058826, 1e-15);
    EXPECT_NEAR(c.radiusSquared, 2.470674740484429, 1e-14);
}

// Collinear vertices: the determinant 0 becomes the held 1.0e-15 and the
// centre goes far out on one side. By hand for (0, 0), (2, 0) and p = (1, 0):
// c1 = -0.5, c2 = 1.5, so centreY = (-1 * 1.5 - 1 * -0.5) / det = -1 / det
// and radiusSquared = 1 + centreY^2.
TEST(CircleThrough, CollinearVerticesUseTheHeldDeterminant) {
    EXPECT_EQ(COLLINEAR_DETERMINANT, static_cast<double>(1.0e-15f));
    const Circumcircle c = circleThrough({0, 0, 0}, {2, 0, 0}, {1, 0, 0});
    EXPECT_EQ(c.centreX, 0.0);
    EXPECT_EQ(c.centreY, -1.0 / COLLINEAR_DETERMINANT);
    EXPECT_EQ(c.radiusSquared, 1.0 + c.centreY * c.centreY);
    EXPECT_GT(c.radiusSquared, 9.9e29);
}

TEST(CircleContains, PointOnTheCircleCountsAsInside) {
    const Circumcircle unit{0.5, 0.5, 0.5};
    struct Case {
        double x, y;
        bool inside;
    };
    const Case cases[] = {
        {0.5, 0.5, true},                        // centre
        {1.0, 1.0, true},                        // on the circle: r = 0 exactly
        {0.0, 0.0, true},                        // on the circle
        {1.0, std::nextafter(1.0, 2.0), false},  // just beyond, decided by the y term
        {std::nextafter(1.0, 2.0), 1.0, false},  // just beyond
        {1.3, 0.5, false},                       // rejected on the x term alone
        {0.5, 1.3, false},                       // rejected on the y term
    };
    for (const auto& c : cases) {
        EXPECT_EQ(circleContains(unit, c.x, c.y), c.inside) << c.x << ", " << c.y;
    }
}

}  // namespace
}  // namespace korvel
