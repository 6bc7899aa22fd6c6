#include "demrun/DemRelief.hpp"

#include <gtest/gtest.h>

#include <gdal_priv.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "../prep/RasterFixture.hpp"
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
    prep::testing::RasterLayout layout;
    layout.crs = "EPSG:32633";
    layout.originX = 500000.0;
    layout.originY = 5000000.0;
    layout.cellX = layout.cellY = 100.0;
    layout.columns = 100;  // 500 to 510 km east
    layout.rows = 200;     // 4980 to 5000 km north
    ASSERT_TRUE(prep::testing::writeRaster(dem, layout, [&](double x, double y) {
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

}  // namespace
}  // namespace korvel::demrun
