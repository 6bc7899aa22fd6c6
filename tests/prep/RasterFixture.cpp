/*
 * Fills a one-band Float64 raster in memory from a function of x and y, row by row, then has the
 * layout's driver copy it to the path. Geotransform, CRS and no-data value are set on the
 * in-memory dataset before the copy, so that CreateCopy can carry them over. A missing driver, a
 * failed row or a failed copy gives false.
 */
#include "tests/prep/RasterFixture.hpp"

#include <cmath>
#include <vector>

#include <gdal_priv.h>
#include <ogr_spatialref.h>

namespace korvel::test {

bool writeRaster(const std::string& path, const RasterLayout& layout,
                 const std::function<double(double, double)>& z) {
    GDALAllRegister();
    // AAIGrid has no Create: the raster is made in memory and copied.
    GDALDriver* memory = GetGDALDriverManager()->GetDriverByName("MEM");
    GDALDriver* target = GetGDALDriverManager()->GetDriverByName(layout.driver.c_str());
    if (memory == nullptr || target == nullptr)
        return false;
    GDALDataset* ds = memory->Create("", layout.columns, layout.rows, 1, GDT_Float64, nullptr);
    if (ds == nullptr)
        return false;
    if (layout.georeferenced) {
        double gt[6] = {layout.originX, layout.cellX, 0.0, layout.originY, 0.0, -layout.cellY};
        ds->SetGeoTransform(gt);
    }
    if (!layout.crs.empty()) {
        OGRSpatialReference srs;
        srs.SetFromUserInput(layout.crs.c_str());
        ds->SetSpatialRef(&srs);
    }
    GDALRasterBand* band = ds->GetRasterBand(1);
    if (layout.noData)
        band->SetNoDataValue(*layout.noData);
    std::vector<double> row(layout.columns);
    bool ok = true;
    for (int r = 0; r < layout.rows && ok; ++r) {
        for (int c = 0; c < layout.columns; ++c) {
            // Half a cell in from the corner: with originX 0 and cellX 1, column 0 is sampled at x
            // = 0.5.
            const double x = layout.originX + (c + 0.5) * layout.cellX;
            const double y = layout.originY - (r + 0.5) * layout.cellY;
            const double v = z(x, y);
            // Without a noData value in the layout, NaN is written as it is.
            row[c] = std::isnan(v) && layout.noData ? *layout.noData : v;
        }
        ok = band->RasterIO(GF_Write, 0, r, layout.columns, 1, row.data(), layout.columns, 1,
                            GDT_Float64, 0, 0, nullptr) == CE_None;
    }
    GDALDataset* out = nullptr;
    if (ok) {
        out = target->CreateCopy(path.c_str(), ds, FALSE, nullptr, nullptr, nullptr);
        ok = out != nullptr;
    }
    if (out != nullptr)
        GDALClose(out);
    GDALClose(ds);
    return ok;
}

}  // namespace korvel::test
