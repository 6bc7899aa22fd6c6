#include "batch/ColourScale.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace korvel {
namespace {

// CIE 1976 lightness L* (0-100) of an sRGB colour (IEC 61966-2-1 transfer
// function, D65 luminance weights).
double lightness(const Rgb& c) {
    auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double y = 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    const double f = y > 216.0 / 24389.0 ? std::cbrt(y) : (24389.0 / 27.0 * y + 16.0) / 116.0;
    return 116.0 * f - 16.0;
}

TEST(ColourScale, EndsAreThePublishedColours) {
    // The first and last entries of the published table: #440154 and #fde725.
    EXPECT_EQ(hexColour(viridis(0.0)), "#440154");
    EXPECT_EQ(hexColour(viridis(1.0)), "#fde725");
    // Its middle entry 128 (t = 128/255) is #21918c.
    EXPECT_EQ(hexColour(viridis(128.0 / 255.0)), "#21918c");
    // Out of range and not-a-number values take the ends.
    EXPECT_EQ(hexColour(viridis(-3.0)), "#440154");
    EXPECT_EQ(hexColour(viridis(7.0)), "#fde725");
    EXPECT_EQ(hexColour(viridis(std::nan(""))), "#440154");
}

TEST(ColourScale, LightnessRisesSteadilyAlongTheScale) {
    // A perceptually uniform scale for ordered values: lightness strictly
    // increasing over most of the range from black to white, in steps that
    // stay close to the mean step.
    constexpr int STEPS = 255;
    double previous = lightness(viridis(0.0));
    const double first = previous;
    const double last = lightness(viridis(1.0));
    EXPECT_GT(last - first, 70.0);
    const double mean = (last - first) / STEPS;
    for (int k = 1; k <= STEPS; ++k) {
        const double l = lightness(viridis(static_cast<double>(k) / STEPS));
        const double step = l - previous;
        EXPECT_GT(step, 0.4 * mean) << "at " << k;
        EXPECT_LT(step, 1.8 * mean) << "at " << k;
        previous = l;
    }
}

TEST(ColourScale, HexRoundsEachComponent) {
    EXPECT_EQ(hexColour({0.0, 0.5, 1.0}), "#0080ff");
    EXPECT_EQ(hexColour({-1.0, 0.999, 2.0}), "#00ffff");
}

}  // namespace
}  // namespace korvel
