#include "demrun/GeodeticLatitudes.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "common/Units.hpp"
#include "prep/PositionMapping.hpp"

namespace korvel::demrun {
namespace {

prep::StationTable tableOf(prep::PositionColumns columns,
                           std::initializer_list<std::pair<double, double>> positions) {
    prep::StationTable t;
    t.columns = columns;
    for (const auto& [first, second] : positions) {
        prep::StationRow row;
        row.first = first;
        row.second = second;
        t.rows.push_back(row);
    }
    return t;
}

// Latitudes in WGS 84 are taken as they are, bit for bit.
TEST(GeodeticLatitudes, TakesWgs84LatitudesAsTheyAre) {
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    const auto t =
        tableOf(prep::PositionColumns::Geographic, {{18.27, -33.73}, {-179.5, 89.25}, {0.0, 0.0}});
    const std::vector<double> lat = geodeticLatitudes(t, wgs84, UNIT_GEOGRAPHIC);
    ASSERT_EQ(lat.size(), 3u);
    EXPECT_EQ(lat[0], -33.73);
    EXPECT_EQ(lat[1], 89.25);
    EXPECT_EQ(lat[2], 0.0);
}

// On the central meridian of a UTM zone the northing is k0 times the
// meridian arc: the latitude of a northing there against the arc of WGS 84
// by Helmert's series in the third flattening n (to n^4: 1e-10 of the arc),
// solved for the latitude by Newton's iteration. The equator of a southern
// zone lies at 10,000 km north, its northings given in feet in one case.
TEST(GeodeticLatitudes, InvertsAProjectedPositionOnTheCentralMeridian) {
    const double a = 6378137.0, f = 1.0 / 298.257223563, n = f / (2.0 - f);
    const double k0 = 0.9996;
    auto arc = [&](double phi) {
        const double A = a / (1.0 + n) * (1.0 + n * n / 4.0 + n * n * n * n / 64.0);
        return A * (phi - (1.5 * n - 9.0 / 16.0 * n * n * n) * std::sin(2.0 * phi) +
                    (15.0 / 16.0 * n * n - 15.0 / 32.0 * n * n * n * n) * std::sin(4.0 * phi) -
                    35.0 / 48.0 * n * n * n * std::sin(6.0 * phi) +
                    315.0 / 512.0 * n * n * n * n * std::sin(8.0 * phi));
    };
    OGRSpatialReference utm34s;
    ASSERT_EQ(utm34s.importFromEPSG(32734), OGRERR_NONE);
    // 34S: central meridian 21 E, false northing 10,000 km.
    const double northing = 10000000.0 - 3740000.0;
    const auto t =
        tableOf(prep::PositionColumns::Projected, {{500000.0, northing}, {500000.0, 10000000.0}});
    const std::vector<double> lat = geodeticLatitudes(t, utm34s, UNIT_METERS);
    ASSERT_EQ(lat.size(), 2u);
    double phi = -3740000.0 / (k0 * a);
    for (int i = 0; i < 20; ++i)
        phi -= (k0 * arc(phi) + 3740000.0) / (k0 * a * (1.0 - f));
    EXPECT_NEAR(lat[0], phi * 180.0 / 3.14159265358979323846, 1.0e-8);
    EXPECT_NEAR(lat[1], 0.0, 1.0e-9);

    const auto feet =
        tableOf(prep::PositionColumns::Projected, {{500000.0 / 0.3048, northing / 0.3048}});
    EXPECT_NEAR(geodeticLatitudes(feet, utm34s, UNIT_FEET)[0], lat[0], 1.0e-9);
}

// A position no projection holds gives no latitude (NaN), not a number
// that would pass for one.
TEST(GeodeticLatitudes, GivesNaNWhereAPositionDoesNotTransform) {
    OGRSpatialReference utm34s;
    ASSERT_EQ(utm34s.importFromEPSG(32734), OGRERR_NONE);
    const auto t = tableOf(prep::PositionColumns::Projected, {{1.0e12, 1.0e12}});
    const std::vector<double> lat = geodeticLatitudes(t, utm34s, UNIT_METERS);
    ASSERT_EQ(lat.size(), 1u);
    EXPECT_TRUE(std::isnan(lat[0]));
}

}  // namespace
}  // namespace korvel::demrun
