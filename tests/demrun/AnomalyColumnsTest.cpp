#include "demrun/AnomalyColumns.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace korvel::demrun {
namespace {

prep::StationRow rowWith(const std::string& cell) {
    prep::StationRow row;
    row.gravityCell = cell;
    row.gravityMgal = prep::parseCellNumber(cell);
    return row;
}

AnomalyStation computedStation() {
    AnomalyStation s;
    s.geodeticLatitudeDegrees = 45.0;
    s.heightM = 1000.0;
    s.tcInnerMgal = 2.5;
    return s;
}

// (the terrain correction's zones are columns of every DEM run, before these)
TEST(AnomalyColumns, NamesTheSevenColumnsInTheirOrder) {
    const std::vector<std::string> expected = {"normal_gravity_mgal",
                                               "free_air_correction_mgal",
                                               "atmospheric_correction_mgal",
                                               "bouguer_correction_mgal",
                                               "free_air_anomaly_mgal",
                                               "simple_bouguer_anomaly_mgal",
                                               "complete_bouguer_anomaly_mgal"};
    EXPECT_EQ(anomalyColumnNames(), expected);
}

// The station of the library's test (45 N, 1000 m, 980500 mGal, 2.5 mGal of
// terrain), its terms by hand (the free-air anomaly 189.335385461 from gamma
// 980619.920249539); without an outer zone the terrain is the inner zone's,
// with one their sum.
TEST(AnomalyColumns, WritesEveryTermOfAComputedStation) {
    const AnomalyCells c = anomalyCells(rowWith("980500"), computedStation());
    EXPECT_EQ(c.fault, "");
    const std::vector<std::string> expected = {"980619.920250", "308.477075", "0.778560",
                                               "113.007602",    "189.335385", "76.327783",
                                               "78.827783"};
    EXPECT_EQ(c.fields, expected);
    AnomalyStation withOuter = computedStation();
    withOuter.tcOuterMgal = -0.25;
    EXPECT_EQ(anomalyCells(rowWith("980500"), withOuter).fields[6], "78.577783");
}

// What a station lacks leaves its cells empty, and why, but for a station
// that the run could not compute (it says so itself).
TEST(AnomalyColumns, LeavesTheCellsEmptyAndSaysWhy) {
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    AnomalyStation noLatitude = computedStation();
    noLatitude.geodeticLatitudeDegrees = NaN;
    AnomalyStation tooHigh = computedStation();
    tooHigh.heightM = 12000.0;
    AnomalyStation noHeight = computedStation();
    noHeight.heightM.reset();
    noHeight.tcInnerMgal.reset();
    const struct {
        const char* name;
        std::string cell;
        AnomalyStation station;
        std::string fault;
    } cases[] = {
        {"not a number", "n/a", computedStation(), "its gravity cell holds 'n/a', not a number"},
        {"empty", "", computedStation(), "has no gravity value"},
        {"m/s^2", "9.80665", computedStation(),
         "its gravity, 9.80665, is no absolute gravity in mGal (975000 to 985000 expected)"},
        {"no latitude", "980000", noLatitude,
         "its position does not transform to a geodetic latitude"},
        {"too high", "980000", tooHigh,
         "its elevation, 12000.000 m, lies outside -11000..9000 m, where the reduction holds"},
        {"no elevation", "980000", noHeight, ""},
    };
    for (const auto& c : cases) {
        const AnomalyCells cells = anomalyCells(rowWith(c.cell), c.station);
        EXPECT_EQ(cells.fault, c.fault) << c.name;
        ASSERT_EQ(cells.fields.size(), 7u) << c.name;
        for (const std::string& field : cells.fields)
            EXPECT_EQ(field, "") << c.name;
    }
}

// A station beyond the DEM has no terrain: the terms without it are written,
// the complete anomaly is empty.
TEST(AnomalyColumns, GivesAStationWithoutTerrainItsFreeAirAndSimpleBouguerAnomalies) {
    AnomalyStation s = computedStation();
    s.tcInnerMgal.reset();
    const AnomalyCells c = anomalyCells(rowWith("980500"), s);
    EXPECT_EQ(c.fault, "");
    const std::vector<std::string> expected = {"980619.920250", "308.477075", "0.778560",
                                               "113.007602",    "189.335385", "76.327783", ""};
    EXPECT_EQ(c.fields, expected);
}

}  // namespace
}  // namespace korvel::demrun
