#include "projection/Utm.hpp"

#include <gtest/gtest.h>

namespace korvel {
namespace {

struct UtmCase {
    const char* what;
    double latitude;   // degrees north
    double longitude;  // degrees west
    std::int32_t zone;
    double northing;  // metres
    double easting;   // metres
};

// Expected values: the same series, held constants and zone rule evaluated
// independently in python3 (double precision). Tolerance 0.1 mm.
TEST(GeographicToUtm, ReproducesTableOfCases) {
    constexpr double TOLERANCE_M = 1.0e-4;
    const UtmCase cases[] = {
        // Easting exactly the false easting, northing the meridian arc of 45.
        {"central meridian", 45.0, 75.0, 18, 4982733.021045, 500000.0},
        {"south, 10000000 - arc", -45.0, 75.0, 18, 5017266.978955, 500000.0},
        // 78 W: 3 degrees west of 75 W, still zone 18.
        {"west zone edge", 45.0, 78.0, 18, 4987112.254976, 263546.935960},
        // 72 W starts zone 19 (central meridian 69 W): again 3 degrees west of it,
        // so the same easting as 78 W, not its mirror image.
        {"east zone edge", 45.0, 72.0, 19, 4987112.254976, 263546.935960},
        // Zone 1, central meridian 177 W.
        {"zone 1", 45.0, 180.0, 1, 4987112.254976, 263546.935960},
        // Zone 31, central meridian 3 E.
        {"zone 31", 45.0, -3.0, 31, 4982733.021045, 500000.0},
        // 180 E is the meridian 180 W: zone 1, not a zone 61 that does not exist,
        // with the northing and easting of 180 W.
        {"180 E in zone 1", 45.0, -180.0, 1, 4987112.254976, 263546.935960},
        {"equator on meridian", 0.0, 75.0, 18, 0.0, 500000.0},
        {"equator off meridian", 0.0, 78.0, 18, 0.0, 166017.888506},
        {"south in zone 1", -30.0, 180.0, 1, 6677604.172786, 210584.476793},
        {"east of meridian", 60.0, -3.5, 31, 6651309.764558, 527889.749883},
    };
    for (const UtmCase& c : cases) {
        const UtmPosition p = geographicToUtm(c.latitude, c.longitude);
        EXPECT_EQ(p.zone, c.zone) << c.what;
        EXPECT_NEAR(p.northing, c.northing, TOLERANCE_M) << c.what;
        EXPECT_NEAR(p.easting, c.easting, TOLERANCE_M) << c.what;
    }
}

// Published transverse Mercator example on Clarke 1866 with k0 = 0.9996 (Snyder,
// Map Projections - A Working Manual, USGS PP 1395, p. 269): 40.5 N, 73.5 W on
// the 75 W meridian gives x = 127106.5 m, y = 4484124.4 m. The third-order series
// and the held constants stay within 0.5 m of it.
TEST(GeographicToUtm, AgreesWithPublishedTransverseMercatorExample) {
    constexpr double TOLERANCE_M = 0.5;
    const UtmPosition p = geographicToUtm(40.5, 73.5);
    EXPECT_EQ(p.zone, 18);
    EXPECT_NEAR(p.easting, 500000.0 + 127106.5, TOLERANCE_M);
    EXPECT_NEAR(p.northing, 4484124.4, TOLERANCE_M);
}

}  // namespace
}  // namespace korvel
