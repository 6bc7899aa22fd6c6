/*
 * Checks the atmospheric correction at five heights against values worked by hand, to within 1e-7
 * mGal. The heights run from 400 m below sea level, where the linear term adds to the constant, to
 * 8848 m, where it cancels the constant and the square term decides the result.
 */
#include "anomaly/AtmosphericCorrection.hpp"

#include <gtest/gtest.h>

namespace korvel::anomaly {
namespace {

// Hinze et al. (2005), equation 3, by hand: 0.874 - 9.9e-5 h + 3.56e-9 h^2.
TEST(AtmosphericCorrection, GivesHandValuesOfHinzesFormula) {
    const struct {
        double heightM;
        double expectedMgal;
    } cases[] = {
        {0.0, 0.874},         {1000.0, 0.77856},  // 0.874 - 0.099 + 0.00356
        {3000.0, 0.60904},                        // 0.874 - 0.297 + 0.03204
        {-400.0, 0.9141696},                      // 0.874 + 0.0396 + 0.0005696
        {8848.0, 0.27675009},                     // 0.874 - 0.875952 + 0.27870209
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(atmosphericCorrectionMgal(c.heightM), c.expectedMgal, 1.0e-7)
            << "height " << c.heightM;
    }
}

}  // namespace
}  // namespace korvel::anomaly
