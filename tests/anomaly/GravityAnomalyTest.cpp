/*
 * Checks how stationAnomaly combines the separate reductions of one station and which input it
 * refuses. A StationGravity goes in, and an AnomalyResult comes back with a status and the terms;
 * the tests assert an Ok status before they read the terms. The complete Bouguer anomaly is
 * optional, because it needs a terrain correction that a station may lack.
 */
#include "anomaly/GravityAnomaly.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace korvel::anomaly {
namespace {

// A station at 45 N, 1000 m, observing 980500 mGal, with a terrain correction
// of 2.5 mGal: every term by hand from the papers' formulas and the cap
// integrated numerically (113.007601974 mGal for 1000 m of 2.67 g/cm3).
TEST(GravityAnomaly, CombinesTheTermsWithTheirSigns) {
    StationGravity s;
    s.observedMgal = 980500.0;
    s.geodeticLatitudeDegrees = 45.0;
    s.heightM = 1000.0;
    s.densityGcm3 = 2.67;
    s.terrainMgal = 2.5;
    const AnomalyResult r = stationAnomaly(s);
    ASSERT_EQ(r.status, AnomalyStatus::Ok);
    const AnomalyTerms& t = r.terms;
    EXPECT_NEAR(t.normalGravityMgal, 980619.920249539, 1.0e-6);
    EXPECT_NEAR(t.freeAirCorrectionMgal, 308.477075, 1.0e-8);
    EXPECT_NEAR(t.atmosphericCorrectionMgal, 0.77856, 1.0e-9);
    EXPECT_NEAR(t.bouguerCorrectionMgal, 113.007601974, 1.0e-6);
    // 980500 - 980619.920249539 + 308.477075 + 0.77856
    EXPECT_NEAR(t.freeAirAnomalyMgal, 189.335385461, 1.0e-6);
    // The cap is subtracted and the terrain correction added: 189.335385461 - 113.007601974 =
    // 76.327783487, then + 2.5 = 78.827783487. A wrong sign on either would show here.
    EXPECT_NEAR(t.simpleBouguerAnomalyMgal, 76.327783487, 1.0e-6);
    // An assertion, so that the test stops before the next line dereferences an empty optional.
    ASSERT_TRUE(t.completeBouguerAnomalyMgal);
    EXPECT_NEAR(*t.completeBouguerAnomalyMgal, 78.827783487, 1.0e-6);
}

// Leaving terrainMgal unset is no error: the status stays Ok and just the complete anomaly is
// absent. The density is left at its default too.
TEST(GravityAnomaly, HasNoCompleteAnomalyWithoutTheTerrain) {
    StationGravity s;
    s.observedMgal = 979000.0;
    s.geodeticLatitudeDegrees = 10.0;
    s.heightM = 200.0;
    const AnomalyResult r = stationAnomaly(s);
    ASSERT_EQ(r.status, AnomalyStatus::Ok);
    EXPECT_FALSE(r.terms.completeBouguerAnomalyMgal);
}

// Values no reduction holds for are refused, not computed into numbers.
TEST(GravityAnomaly, RefusesWhatIsNoStationOnEarth) {
    // Comparisons with NaN are false, so a check that asks whether a value lies outside its range
    // would let NaN through; the NaN rows guard against that.
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    // Each refused row spoils one field and keeps the others acceptable, so the expected status
    // does not depend on the order of the checks. The last row shows that the common values do
    // pass.
    const struct {
        double gravity, latitude, height, terrain;
        AnomalyStatus expected;
    } cases[] = {
        {9.80665, 45.0, 100.0, 0.0, AnomalyStatus::GravityOutOfRange},      // m/s^2
        {980.665, 45.0, 100.0, 0.0, AnomalyStatus::GravityOutOfRange},      // Gal
        {980665000.0, 45.0, 100.0, 0.0, AnomalyStatus::GravityOutOfRange},  // microGal
        {NaN, 45.0, 100.0, 0.0, AnomalyStatus::GravityOutOfRange},
        {980000.0, 91.0, 100.0, 0.0, AnomalyStatus::LatitudeOutOfRange},
        {980000.0, NaN, 100.0, 0.0, AnomalyStatus::LatitudeOutOfRange},
        {980000.0, 45.0, 12000.0, 0.0, AnomalyStatus::HeightOutOfRange},
        {980000.0, 45.0, -6371000.0, 0.0, AnomalyStatus::HeightOutOfRange},
        {980000.0, 45.0, NaN, 0.0, AnomalyStatus::HeightOutOfRange},
        {980000.0, 45.0, 100.0, NaN, AnomalyStatus::NotFinite},
        {980000.0, 45.0, 100.0, 1.0, AnomalyStatus::Ok},
    };
    for (const auto& c : cases) {
        StationGravity s;
        s.observedMgal = c.gravity;
        s.geodeticLatitudeDegrees = c.latitude;
        s.heightM = c.height;
        s.terrainMgal = c.terrain;
        EXPECT_EQ(stationAnomaly(s).status, c.expected)
            << c.gravity << " mGal, " << c.latitude << " deg, " << c.height << " m";
    }
}

}  // namespace
}  // namespace korvel::anomaly
