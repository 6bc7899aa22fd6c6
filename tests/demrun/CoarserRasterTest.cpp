/*
 * Checks the averaging of a raster into coarser cells: block means, extent, cells without data,
 * and a raster already coarse enough. The input is written from a formula into GDAL's in-memory
 * file system, and the first test works out each expected mean again from that formula. The result
 * is a variant of raster or error text, so the tests assert which one it holds before std::get,
 * which would throw on the other.
 */
#include "demrun/CoarserRaster.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <gdal_priv.h>

#include "prep/DemRaster.hpp"
#include "tests/prep/RasterFixture.hpp"

namespace korvel::demrun {
namespace {

// A 100 m UTM raster of 1000 x 600 cells whose cell (c, r) holds
// c + 1000 r m, with no data in the cells of one column and one whole block.
double cellValue(int c, int r) {
    // In blocks of 7, column 13 is the last column of the blocks at k = 1, which still average 42
    // cells. The 10 x 10 hole wholly contains one block, columns 42 to 48 and rows 21 to 27, which
    // has nothing to average.
    if (c == 13 || (c >= 40 && c < 50 && r >= 20 && r < 30))
        return std::numeric_limits<double>::quiet_NaN();
    return c + 1000.0 * r;
}

TEST(CoarserRaster, AveragesBlocksOfCellsLeavingOutThoseWithoutData) {
    prep::initialiseGdal();
    const std::string path = "/vsimem/coarser-raster.tif";
    test::RasterLayout layout;
    layout.crs = "EPSG:32633";
    layout.originX = 500000.0;
    layout.originY = 5000000.0;
    layout.cellX = layout.cellY = 100.0;
    layout.columns = 1000;
    layout.rows = 600;
    layout.noData = -9999.0;
    ASSERT_TRUE(test::writeRaster(path, layout, [](double x, double y) {
        return cellValue(static_cast<int>((x - 500000.0) / 100.0),
                         static_cast<int>((5000000.0 - y) / 100.0));
    }));
    // 166.735 km over 512 nodes a side: 651 m, so blocks of 7 cells.
    const auto coarser = coarserRaster(path, 166.735);
    ASSERT_TRUE(std::holds_alternative<CoarserRaster>(coarser));
    const CoarserRaster& c = std::get<CoarserRaster>(coarser);
    // The 651 m is 2 x 166.735 km / 512, or 6.51 cells of 100 m, and 7 is the next whole number.
    EXPECT_EQ(c.factor, 7);
    GDALDatasetUniquePtr ds(GDALDataset::Open(c.path.c_str(), GDAL_OF_RASTER));
    ASSERT_TRUE(ds);
    // Integer division leaves out incomplete blocks: 142 x 7 = 994 columns and 85 x 7 = 595 rows
    // are used, and 6 columns in the east and 5 rows in the south are not.
    ASSERT_EQ(ds->GetRasterXSize(), 1000 / 7);
    ASSERT_EQ(ds->GetRasterYSize(), 600 / 7);
    double gt[6];
    ASSERT_EQ(ds->GetGeoTransform(gt), CE_None);
    EXPECT_EQ(gt[0], 500000.0);
    EXPECT_EQ(gt[1], 700.0);
    EXPECT_EQ(gt[3], 5000000.0);
    EXPECT_EQ(gt[5], -700.0);
    const int columns = ds->GetRasterXSize(), rows = ds->GetRasterYSize();
    std::vector<double> values(static_cast<std::size_t>(columns * rows));
    ASSERT_EQ(ds->GetRasterBand(1)->RasterIO(GF_Read, 0, 0, columns, rows, values.data(), columns,
                                             rows, GDT_Float64, 0, 0, nullptr),
              CE_None);
    int hasNoData = 0;
    const double noData = ds->GetRasterBand(1)->GetNoDataValue(&hasNoData);
    ASSERT_TRUE(hasNoData);
    int checked = 0;
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < columns; ++k) {
            double sum = 0.0;
            int n = 0;
            for (int j = 0; j < 7; ++j) {
                for (int i = 0; i < 7; ++i) {
                    const double v = cellValue(7 * k + i, 7 * r + j);
                    if (!std::isnan(v)) {
                        sum += v;
                        ++n;
                    }
                }
            }
            const double got = values[static_cast<std::size_t>(r * columns + k)];
            if (n == 0) {
                EXPECT_EQ(got, noData) << k << " " << r;
            } else {
                // (GDAL averages in single precision: 0.1 mm a km)
                ASSERT_NEAR(got, sum / n, 1e-7 * std::fabs(sum / n) + 1e-6) << k << " " << r;
                ++checked;
            }
        }
    }
    // One of the 142 x 85 = 12070 blocks is empty, so 12069 must have been compared; a second
    // empty one would fail here.
    EXPECT_GT(checked, columns * rows - 2);
    VSIUnlink(path.c_str());
}

TEST(CoarserRaster, ARasterCoarseEnoughIsTakenAsItIsAndAMissingOneNamed) {
    prep::initialiseGdal();
    const std::string path = "/vsimem/coarse-already.tif";
    test::RasterLayout layout;
    layout.crs = "EPSG:4326";
    layout.originX = 10.0;
    layout.originY = 50.0;
    layout.cellX = layout.cellY = 0.01;  // about 1 km
    layout.columns = layout.rows = 300;
    ASSERT_TRUE(test::writeRaster(path, layout, [](double, double) { return 100.0; }));
    const auto coarser = coarserRaster(path, 166.735);
    ASSERT_TRUE(std::holds_alternative<CoarserRaster>(coarser));
    EXPECT_EQ(std::get<CoarserRaster>(coarser).factor, 1);
    EXPECT_EQ(std::get<CoarserRaster>(coarser).path, path);
    VSIUnlink(path.c_str());
    const auto missing = coarserRaster("/vsimem/none.tif", 166.735);
    ASSERT_TRUE(std::holds_alternative<std::string>(missing));
    EXPECT_EQ(std::get<std::string>(missing), "/vsimem/none.tif: GDAL cannot open the raster");
}

}  // namespace
}  // namespace korvel::demrun
