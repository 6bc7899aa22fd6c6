#include "prep/DemSettings.hpp"

#include <gtest/gtest.h>

namespace korvel::prep {
namespace {

// What korvel-prep writes, korvel-batch reads back: every setting, the
// densities to the last bit (a held single-precision value among them).
TEST(DemSettings, WrittenSettingsReadBack) {
    DemSettings d;
    d.dem = "/data/dem 1.tif";
    d.radiusKm = 12.5;
    d.unitCode = 2;
    d.elevationUnitCode = 2;
    d.stationsCrs = "EPSG:2227";
    d.rockDensity = 2.6700000762939453;
    d.waterDensity = 0.0;
    const auto back = parseDemSettings(formatDemSettings(d));
    ASSERT_TRUE(std::holds_alternative<DemSettings>(back)) << std::get<std::string>(back);
    const DemSettings& r = std::get<DemSettings>(back);
    EXPECT_EQ(r.stations, DEM_STATIONS_FILE_NAME);
    EXPECT_EQ(r.dem, d.dem);
    EXPECT_EQ(r.radiusKm, d.radiusKm);
    EXPECT_EQ(r.unitCode, 2);
    EXPECT_EQ(r.elevationUnitCode, 2);
    EXPECT_EQ(r.stationsCrs, d.stationsCrs);
    EXPECT_EQ(r.rockDensity, d.rockDensity);
    EXPECT_EQ(r.waterDensity, 0.0);
}

TEST(DemSettings, FaultsNameTheLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"model = dem_graded\ndem = a.tif\nradius = ten\n", "line 3: radius is no number: 'ten'"},
        {"model = other\n", "line 1: unknown model 'other'"},
        {"model = dem_graded\r\ndem = a.tif\r\ncolour = red\r\n", "line 3: unknown setting 'colour'"},
        {"model = dem_graded\nunits = furlongs\n", "line 2: unknown units 'furlongs'"},
        {"# only a comment\nmodel = dem_graded\n", "it names no model or no dem"},
        {"model dem_graded\n", "line 1: no '=' in 'model dem_graded'"},
    };
    for (const auto& c : cases) {
        const auto r = parseDemSettings(c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.text;
        EXPECT_EQ(std::get<std::string>(r), c.message);
    }
}

}  // namespace
}  // namespace korvel::prep
