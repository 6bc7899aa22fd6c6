#include "batch/Hillshade.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace korvel {
namespace {

// The shade of the plane z = p east + q north under a sun at azimuth 315
// and altitude 45 degrees: the cosine of the angle between the plane's
// normal (-p, -q, 1) and the sun's direction (-1/2, 1/2, 1/sqrt 2).
double planeShade(double p, double q) {
    const double lit = (0.5 * p - 0.5 * q + std::numbers::sqrt2 / 2) / std::sqrt(1 + p * p + q * q);
    return std::max(0.0, lit);
}

TEST(Hillshade, PlanesShadedAsTheirAngleToTheSun) {
    const struct {
        double p, q;  // km per km east and north
    } planes[] = {{0, 0}, {0.3, 0}, {0, -0.3}, {1, -1}, {-1, 1}, {-0.2, 0.7}, {2, 0.5}};
    constexpr int N = 5;
    constexpr double CELL_KM = 0.25;
    for (const auto& plane : planes) {
        std::vector<double> z(N * N);
        for (int r = 0; r < N; ++r)
            for (int c = 0; c < N; ++c)
                z[r * N + c] = plane.p * c * CELL_KM - plane.q * r * CELL_KM;  // rows go south
        const std::vector<double> shade = hillshade(z, N, N, CELL_KM);
        // The inner cells: all eight neighbours on the plane.
        for (int r = 1; r < N - 1; ++r)
            for (int c = 1; c < N - 1; ++c)
                EXPECT_NEAR(shade[r * N + c], planeShade(plane.p, plane.q), 1e-12)
                    << plane.p << " " << plane.q;
    }
}

TEST(Hillshade, NoDataAndEdges) {
    const double NaN = std::nan("");
    // A flat grid with a hole: the hole has no shade, its neighbours and the
    // edges are flat (sin 45 degrees).
    std::vector<double> z(9, 0.5);
    z[4] = NaN;
    const std::vector<double> shade = hillshade(z, 3, 3, 1.0);
    EXPECT_TRUE(std::isnan(shade[4]));
    for (int k : {0, 1, 2, 3, 5, 6, 7, 8})
        EXPECT_NEAR(shade[k], std::numbers::sqrt2 / 2, 1e-15) << k;
    // A grid that does not hold its cells: no shade at all.
    EXPECT_TRUE(std::isnan(hillshade(std::vector<double>(5, 0.0), 3, 3, 1.0)[0]));
}

}  // namespace
}  // namespace korvel
