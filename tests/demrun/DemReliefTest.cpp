#include "demrun/DemRelief.hpp"

#include <gtest/gtest.h>

#include <gdal_priv.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "tests/prep/RasterFixture.hpp"
#include "demrun/OsrMapPlane.hpp"
#include "prep/DemRaster.hpp"

namespace korvel::demrun {
namespace {

// The shade of the plane z = p east + q north under the sun at azimuth 315
// and altitude 45 degrees (its normal against the sun's direction).
double planeShade(double p, double q) {
    return std::max(0.0,
                    (0.5 * p - 0.5 * q + std::numbers::sqrt2 / 2) / std::sqrt(1 + p * p + q * q));
}

struct Image {
    int size = 0;
    std::vector<unsigned char> grey, alpha;
};

// The grey and alpha bands of PNG bytes, read back through GDAL.
Image decoded(const std::string& png) {
    const std::string name = "/vsimem/relief-test.png";
    VSILFILE* f = VSIFileFromMemBuffer(
        name.c_str(), reinterpret_cast<GByte*>(const_cast<char*>(png.data())), png.size(), FALSE);
    VSIFCloseL(f);
    Image image;
    auto* dataset = static_cast<GDALDataset*>(GDALOpen(name.c_str(), GA_ReadOnly));
    EXPECT_NE(dataset, nullptr);
    if (dataset) {
        EXPECT_EQ(dataset->GetRasterCount(), 2);
        image.size = dataset->GetRasterXSize();
        image.grey.resize(static_cast<std::size_t>(image.size) * image.size);
        image.alpha.resize(image.grey.size());
        EXPECT_EQ(dataset->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, image.size, image.size,
                                                      image.grey.data(), image.size, image.size,
                                                      GDT_Byte, 0, 0, nullptr),
                  CE_None);
        EXPECT_EQ(dataset->GetRasterBand(2)->RasterIO(GF_Read, 0, 0, image.size, image.size,
                                                      image.alpha.data(), image.size, image.size,
                                                      GDT_Byte, 0, 0, nullptr),
                  CE_None);
        GDALClose(dataset);
    }
    VSIUnlink(name.c_str());
    return image;
}

// A DEM that is one inclined plane, 10 by 20 km in UTM 33 N: the relief
// is the plane's shade in every cell whose neighbours lie on the DEM, and
// transparent beyond it.
TEST(DemRelief, ThePlanesShadeOverTheDemAndNothingBeyond) {
    prep::initialiseGdal();
    const std::string dem = "/vsimem/relief-plane.tif";
    constexpr double P = 0.2, Q = -0.1;  // metres per metre east and north
    test::RasterLayout layout;
    layout.crs = "EPSG:32633";
    layout.originX = 500000.0;
    layout.originY = 5000000.0;
    layout.cellX = layout.cellY = 100.0;
    layout.columns = 100;  // 500 to 510 km east
    layout.rows = 200;     // 4980 to 5000 km north
    ASSERT_TRUE(test::writeRaster(dem, layout, [&](double x, double y) {
        return 300.0 + P * (x - 500000.0) + Q * (y - 4990000.0);
    }));
    OGRSpatialReference utm;
    utm.SetFromUserInput("EPSG:32633");
    const DemRelief relief(dem, utm, 1, 1);
    // 12 km square from 4 km inside the DEM's west edge: the eastern third
    // lies beyond the DEM.
    constexpr int PIXELS = 60;
    const PanelSquare square{504.0, 4998.0, 12.0};
    const auto png = relief.reliefPng(MapPanel::Plane, nullptr, square, PIXELS);
    ASSERT_TRUE(png);
    const Image image = decoded(*png);
    ASSERT_EQ(image.size, PIXELS);
    const int expectedGrey = static_cast<int>(std::lround(120.0 + 135.0 * planeShade(P, Q)));
    for (int r = 1; r < PIXELS - 1; ++r) {
        for (int c = 1; c < PIXELS - 1; ++c) {
            const double eastKm = square.westKm + (c + 0.5) * square.sideKm / PIXELS;
            const std::size_t k = static_cast<std::size_t>(r) * PIXELS + c;
            if (eastKm < 509.8) {
                EXPECT_EQ(image.alpha[k], 255) << r << " " << c;
                EXPECT_NEAR(image.grey[k], expectedGrey, 1) << r << " " << c;
            } else if (eastKm > 510.0) {
                EXPECT_EQ(image.alpha[k], 0) << r << " " << c;
            }
        }
    }
    // Geographic stations over a DEM given for plane ones: no relief.
    EXPECT_FALSE(relief.reliefPng(MapPanel::Geographic, nullptr, square, PIXELS));
    VSIUnlink(dem.c_str());
}

// Geographic stations: the image's cells go back through the map's plane to
// longitude and latitude. A flat DEM of 0.2 by 0.2 degrees near Cape Town in
// a panel wider than it: flat grey (the sun's sine) where a cell's centre
// lies on the DEM, transparent where it lies off it.
TEST(DemRelief, GeographicCellsThroughTheMapsPlane) {
    prep::initialiseGdal();
    const std::string dem = "/vsimem/relief-flat-geographic.tif";
    test::RasterLayout layout;
    layout.crs = "EPSG:4326";
    layout.originX = 18.2;   // 18.2 to 18.4 E
    layout.originY = -33.6;  // 33.6 to 33.8 S
    layout.cellX = layout.cellY = 0.002;
    layout.columns = layout.rows = 100;
    ASSERT_TRUE(test::writeRaster(dem, layout, [](double, double) { return 1000.0; }));
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    const GeoPoint centre{18.3, -33.7};
    const MadePlane made = mapPlanesOn(wgs84)(centre);
    ASSERT_TRUE(made.plane) << made.error;
    const DemRelief relief(dem, wgs84, 3, 1);
    constexpr int PIXELS = 50;
    const PanelSquare square{-15.0, 15.0, 30.0};  // 30 km about the centre; the DEM is ~18 by 22 km
    const auto png = relief.reliefPng(MapPanel::Geographic, made.plane.get(), square, PIXELS);
    ASSERT_TRUE(png);
    const Image image = decoded(*png);
    ASSERT_EQ(image.size, PIXELS);
    const int flatGrey = static_cast<int>(std::lround(120.0 + 135.0 * std::numbers::sqrt2 / 2));
    int on = 0, off = 0;
    for (int r = 0; r < PIXELS; ++r) {
        for (int c = 0; c < PIXELS; ++c) {
            const PlanePoint p{square.westKm + (c + 0.5) * square.sideKm / PIXELS,
                               square.northKm - (r + 0.5) * square.sideKm / PIXELS};
            const auto g = made.plane->toGeographic(p);
            ASSERT_TRUE(g);
            const std::size_t k = static_cast<std::size_t>(r) * PIXELS + c;
            // A cell's width of the DEM from its edge either way is left out.
            const bool inside = g->lonDeg > 18.204 && g->lonDeg < 18.396 && g->latDeg < -33.604 &&
                                g->latDeg > -33.796;
            const bool outside =
                g->lonDeg < 18.2 || g->lonDeg > 18.4 || g->latDeg > -33.6 || g->latDeg < -33.8;
            if (inside) {
                ++on;
                EXPECT_EQ(image.alpha[k], 255) << r << " " << c;
                EXPECT_NEAR(image.grey[k], flatGrey, 1) << r << " " << c;
            } else if (outside) {
                ++off;
                EXPECT_EQ(image.alpha[k], 0) << r << " " << c;
            }
        }
    }
    EXPECT_GT(on, 500);
    EXPECT_GT(off, 500);
    VSIUnlink(dem.c_str());
}

}  // namespace
}  // namespace korvel::demrun
