/*
 * Tests the text form of the DEM settings in both directions. Two tests send settings through
 * formatDemSettings and parseDemSettings and compare the fields; the third feeds faulty texts to
 * the parser alone. The parser returns a variant that holds either the settings or a message.
 */
#include "prep/DemSettings.hpp"

#include <gtest/gtest.h>

namespace korvel::prep {
namespace {

// What korvel-prep writes, korvel-batch reads back: every setting, the
// densities to the last bit (a held single-precision value among them).
TEST(DemSettings, WrittenSettingsReadBack) {
    DemSettings d;
    // The space checks that a value runs on to the end of its line.
    d.dem = "/data/dem 1.tif";
    d.radiusKm = 12.5;
    d.unitCode = 2;
    d.elevationUnitCode = 2;
    d.stationsCrs = "EPSG:2227";
    // This is the single-precision number nearest 2.67, written as a double. Printed with six
    // digits it would read back as 2.67 and fail the exact comparison below.
    d.rockDensity = 2.6700000762939453;
    d.waterDensity = 0.0;
    const auto back = parseDemSettings(formatDemSettings(d));
    // The streamed message is evaluated only when the assertion fails, which is when back holds
    // the string; on success std::get<std::string> would throw.
    ASSERT_TRUE(std::holds_alternative<DemSettings>(back)) << std::get<std::string>(back);
    const DemSettings& r = std::get<DemSettings>(back);
    // Nothing above sets the station file, so this is the name that stands when it is left alone.
    EXPECT_EQ(r.stations, DEM_STATIONS_FILE_NAME);
    EXPECT_EQ(r.dem, d.dem);
    EXPECT_EQ(r.radiusKm, d.radiusKm);
    EXPECT_EQ(r.unitCode, 2);
    EXPECT_EQ(r.elevationUnitCode, 2);
    EXPECT_EQ(r.stationsCrs, d.stationsCrs);
    EXPECT_EQ(r.rockDensity, d.rockDensity);
    EXPECT_EQ(r.waterDensity, 0.0);
    // The DEM run's defaults are written as nothing.
    EXPECT_TRUE(r.curvature);
    EXPECT_FALSE(r.outerRadiusKm);
    EXPECT_FALSE(r.withoutFarZone);
    EXPECT_FALSE(r.farDem);
}

// The curved Earth and the far zone: the plane model, a far zone's reach and
// raster, or no far zone at all.
TEST(DemSettings, TheFarZoneAndTheCurvatureReadBack) {
    DemSettings d;
    d.dem = "/data/dem.tif";
    d.curvature = false;
    d.outerRadiusKm = 166.735;
    d.farDem = "/data/far dem.tif";
    auto back = parseDemSettings(formatDemSettings(d));
    ASSERT_TRUE(std::holds_alternative<DemSettings>(back)) << std::get<std::string>(back);
    EXPECT_FALSE(std::get<DemSettings>(back).curvature);
    EXPECT_EQ(std::get<DemSettings>(back).outerRadiusKm, 166.735);
    EXPECT_EQ(std::get<DemSettings>(back).farDem, d.farDem);
    DemSettings none;
    none.dem = "/data/dem.tif";
    none.withoutFarZone = true;
    back = parseDemSettings(formatDemSettings(none));
    ASSERT_TRUE(std::holds_alternative<DemSettings>(back)) << std::get<std::string>(back);
    EXPECT_TRUE(std::get<DemSettings>(back).withoutFarZone);
    // No far zone is a state of its own: here withoutFarZone is true and the reach is empty, while
    // the defaults have an empty reach with withoutFarZone false.
    EXPECT_FALSE(std::get<DemSettings>(back).outerRadiusKm);
}

TEST(DemSettings, FaultsNameTheLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"model = dem_graded\ndem = a.tif\nradius = ten\n", "line 3: radius is no number: 'ten'"},
        {"model = other\n", "line 1: unknown model 'other'"},
        {"model = dem_graded\r\ndem = a.tif\r\ncolour = red\r\n",
         "line 3: unknown setting 'colour'"},
        {"model = dem_graded\nunits = furlongs\n", "line 2: unknown units 'furlongs'"},
        {"# only a comment\nmodel = dem_graded\n", "it names no model or no dem"},
        {"model dem_graded\n", "line 1: no '=' in 'model dem_graded'"},
        {"model = dem_graded\ncurvature = yes\n", "line 2: curvature must be on or off, not 'yes'"},
        {"model = dem_graded\nouter-radius = far\n", "line 2: outer-radius is no number: 'far'"},
    };
    for (const auto& c : cases) {
        const auto r = parseDemSettings(c.text);
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.text;
        EXPECT_EQ(std::get<std::string>(r), c.message);
    }
}

}  // namespace
}  // namespace korvel::prep
