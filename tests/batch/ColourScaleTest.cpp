#include "batch/ColourScale.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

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
    // A component that is not a number is no integer to round to.
    EXPECT_EQ(hexColour({std::nan(""), 1.0, std::nan("")}), "#00ff00");
}

// The map's scale took the range of NaN corrections, and a single or equal
// huge correction gave a range of no span: floor(log10(0)) converted to int.
TEST(ColourScale, RangeOfTheFiniteValuesWithASpan) {
    constexpr double NAN_ = std::numeric_limits<double>::quiet_NaN();
    constexpr double INF = std::numeric_limits<double>::infinity();
    constexpr double MAX = std::numeric_limits<double>::max();
    const struct {
        std::vector<double> values;
        double lo, hi;
    } cases[] = {
        {{1.0, 5.0, 3.3}, 1.0, 5.0},
        {{NAN_, 1.0, INF, 3.0, -INF}, 1.0, 3.0},
        {{2.5}, 2.0, 3.0},                          // one value: 0.5 either side
        {{2.5, 2.5, 2.5}, 2.0, 3.0},                // all equal
        {{}, -0.5, 0.5},                            // none
        {{NAN_, INF}, -0.5, 0.5},                   // none finite
        {{1000.0, 1000.0 + 1e-12}, 999.5, 1000.5},  // narrower than the values resolve
        {{0.0, 1e-7}, 5e-8 - 0.5, 5e-8 + 0.5},      // about its middle
        {{0.0, 2e-6}, 0.0, 2e-6},                   // wider than 1e-6: kept
        {{-MAX, MAX}, -MAX, MAX},                   // a span beyond the largest double
        {{1e300}, 1e300 - 1e294, 1e300 + 1e294},    // 1e-6 of the magnitude either side
        {{MAX}, MAX - MAX * 1e-6, MAX},             // no double beyond the largest
    };
    for (const auto& c : cases) {
        const ColourRange range = colourRange(c.values);
        EXPECT_DOUBLE_EQ(range.lo, c.lo) << c.values.size() << " values from " << c.lo;
        EXPECT_DOUBLE_EQ(range.hi, c.hi) << c.values.size() << " values from " << c.lo;
        EXPECT_LT(range.lo, range.hi);
        EXPECT_TRUE(std::isfinite(range.lo) && std::isfinite(range.hi));
    }
}

TEST(ColourScale, PositionInTheRange) {
    constexpr double MAX = std::numeric_limits<double>::max();
    EXPECT_DOUBLE_EQ(scalePosition({1.0, 5.0}, 1.0), 0.0);
    EXPECT_DOUBLE_EQ(scalePosition({1.0, 5.0}, 5.0), 1.0);
    EXPECT_DOUBLE_EQ(scalePosition({1.0, 5.0}, 2.0), 0.25);
    EXPECT_DOUBLE_EQ(scalePosition({-0.3, 0.3}, 0.15), 0.75);
    // (v - lo) / (hi - lo) overflows here: inf / inf.
    EXPECT_DOUBLE_EQ(scalePosition({-MAX, MAX}, -MAX), 0.0);
    EXPECT_DOUBLE_EQ(scalePosition({-MAX, MAX}, 0.0), 0.5);
    EXPECT_DOUBLE_EQ(scalePosition({-MAX, MAX}, MAX), 1.0);
}

}  // namespace
}  // namespace korvel
