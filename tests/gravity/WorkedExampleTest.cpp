// The prisms of the worked example's stations (examples/STATION.TST with
// examples/TERRAIN.TST), read, placed, gathered, sorted and triangulated by
// the program's own steps: every prism against the long-double quadrature,
// and for the stations wholly on land within the near field the correction
// and each bin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/ConsoleSink.hpp"
#include "common/Settings.hpp"
#include "common/StringLineSource.hpp"
#include "gravity/PrismKernel.hpp"
#include "gravity/TerrainCorrection.hpp"
#include "platform/PosixFileSystem.hpp"
#include "projection/GridPlacement.hpp"
#include "projection/LambertConformalConic.hpp"
#include "run/ElevationGathering.hpp"
#include "run/StationComputation.hpp"
#include "run/StationReader.hpp"
#include "tests/gravity/NumericalPrism.hpp"

namespace korvel {
namespace {

// Each station passes through one fixed chain: header, check, frame, grid, placement, gathering
// and computation, where a step uses what the earlier ones filled in. The test then walks the
// triangulation left in the workspace, applies its own selection of triangles, and compares
// prismAttraction with extendedPrismIntegral for the selected ones. The quadrature values also
// build up a total and distance bins. These are held against the result of computeStation only if
// no triangle met on the walk has cleared the landNearField flag.
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(WorkedExample, EveryPrismAndTheLandStationsSumsAgreeWithTheExtendedPrecisionQuadrature) {
    const std::string dir = KORVEL_EXAMPLES_DIR;
    StringLineSource stations(readWhole(dir + "/STATION.TST"));
    const LambertConformalConic cone;
    PosixFileSystem files;
    Settings settings;
    settings.rockDensity = BUILT_IN_ROCK_DENSITY;
    settings.waterDensity = BUILT_IN_WATER_DENSITY;
    int computed = 0, summed = 0;
    double worstPrism = 0.0;
    for (;;) {
        StationHeader station;
        if (readStation(stations, station) != StationReadStatus::Station)
            break;
        ASSERT_TRUE(checkStation(station));
        const auto frame = deriveStation(station, cone);
        ASSERT_TRUE(frame);
        PointSet points;
        // The grid comes from the same source as the header, so it is read before the skip below;
        // otherwise a skipped station could leave its grid lines in front of the next header.
        ASSERT_TRUE(readStationGrid(stations, station, points));
        if ((station.gridType == 1 || station.gridType == 2) &&
            placeGrid(station, points, *frame) != GridPlacement::Placed) {
            continue;  // a grid error page
        }
        NullConsole console;
        ASSERT_EQ(
            gatherElevations(station, *frame, dir + "/TERRAIN.TST", false, points, files, console),
            GatherStatus::Done);
        StationWorkspace workspace;
        const StationResult result = computeStation(station, points, settings, workspace, console);
        ++computed;

        // The triangles the summation takes, as it takes them.
        const Triangulation& surface = workspace.triangulation;
        // Heights are taken from the station, or from sea level when it lies lower. A station at
        // 1.5 gives a vertex at 2.0 the height 0.5 and puts the sea at -1.5; one at -0.2 gives
        // level 0.
        const double level = station.elevationKm >= 0.0 ? station.elevationKm : 0.0;
        const long double scale = static_cast<long double>(BUILT_IN_ROCK_DENSITY * GRAVITY_FACTOR);
        std::vector<long double> bins(result.histogram.binContribution.size(), 0.0L);
        long double total = 0.0L;
        bool landNearField = station.elevationKm >= 0.0;
        for (int i = 1; i <= surface.triangleCount; ++i) {
            const Triangle& t = surface.triangles[i];
            // The negated less-than also skips a radius equal to the extent, or one that is not a
            // number.
            if (t.v1 < 4 || !(surface.circles[i].radiusSquared < surface.extent))
                continue;
            double x[3], y[3], z[3], sea[3];
            const int numbers[3] = {t.v1, t.v2, t.v3};
            // Both flags can end up false: heights 0.1, -0.2 and 0.3 are neither all land nor all
            // water. A vertex at exactly 0 counts as land.
            bool land = true, underWater = true;
            for (int k = 0; k < 3; ++k) {
                const ElevationPoint& v = surface.vertices[numbers[k]];
                x[k] = v.x;
                y[k] = v.y;
                z[k] = v.z - level;
                sea[k] = -level;
                land = land && v.z >= 0.0;
                underWater = underWater && v.z < 0.0;
            }
            // The station is the origin, and the centroid decides for the whole triangle: a
            // centroid at (4, 3) gives distance 5, used for the radius, the near field and the
            // bin.
            const double xc = (x[0] + x[1] + x[2]) / 3.0, yc = (y[0] + y[1] + y[2]) / 3.0;
            const double distance = std::sqrt(xc * xc + yc * yc);
            if (!(distance < station.radiusKm))
                continue;
            if (distance > FAR_FIELD_DISTANCE)
                landNearField = false;  // possibly a line element
            if (!land)
                landNearField = false;
            // The triangle's own prism, and the sea-level prism under water.
            for (const double* heights : {z, sea}) {
                // This compares addresses, not heights: it tells which of the two arrays the loop
                // is on.
                if (heights == sea && !underWater)
                    continue;
                const long double expected = test::extendedPrismIntegral(x, y, heights);
                const double value = prismAttraction(x, y, heights);
                // The error is relative, so a prism whose quadrature is exactly zero has to be
                // left out of the division.
                if (expected != 0.0L) {
                    worstPrism = std::fmax(
                        worstPrism, static_cast<double>(std::fabs((value - expected) / expected)));
                    // The worst are flat triangles beside the station, in closed
                    // form, at about 2.2e-11.
                    EXPECT_LT(std::fabs((value - expected) / expected), 5e-11L)
                        << "station " << computed << ", triangle " << i;
                }
                if (heights == z) {
                    total += expected * scale;
                    // Distance 0.4 falls in bin 1 and 5.0 in bin 6, so bin 0 stays empty here.
                    bins[static_cast<int>(std::trunc(distance) + 1.0)] += expected * scale;
                }
            }
        }
        if (!landNearField)
            continue;
        ++summed;
        EXPECT_NEAR(result.terrainCorrection, static_cast<double>(total), 1e-12 * total)
            << "station " << computed;
        for (std::size_t n = 0; n < bins.size(); ++n) {
            if (bins[n] != 0.0L) {
                EXPECT_NEAR(result.histogram.binContribution[n], static_cast<double>(bins[n]),
                            1e-12 * bins[n])
                    << "station " << computed << ", bin " << n;
            }
        }
    }
    std::printf("worked example: %d stations computed, %d summed; worst prism %.2e\n", computed,
                summed, worstPrism);
    // A station file that cannot be opened reads as empty text and ends the loop at once; these
    // minimums turn that into a failure.
    EXPECT_GE(computed, 5);
    EXPECT_GE(summed, 2);
}

}  // namespace
}  // namespace korvel
