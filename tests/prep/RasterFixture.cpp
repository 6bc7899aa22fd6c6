#include "RasterFixture.hpp"

#include <cmath>
#include <vector>

#include <gdal_priv.h>
#include <ogr_spatialref.h>

namespace korvel::prep::testing {

bool writeRaster(const std::string& path, const RasterSpec& spec,
                 const std::function<double(double, double)>& z) {
    GDALAllRegister();
    // AAIGrid has no Create: the raster is made in memory and copied.
    GDALDriver* memory = GetGDALDriverManager()->GetDriverByName("MEM");
    GDALDriver* target = GetGDALDriverManager()->GetDriverByName(spec.driver.c_str());
    if (memory == nullptr || target == nullptr)
        return false;
    GDALDataset* ds = memory->Create("", spec.columns, spec.rows, 1, GDT_Float64, nullptr);
    if (ds == nullptr)
        return false;
    if (spec.georeferenced) {
        double gt[6] = {spec.originX, spec.cellX, 0.0, spec.originY, 0.0, -spec.cellY};
        ds->SetGeoTransform(gt);
    }
    if (!spec.crs.empty()) {
        OGRSpatialReference srs;
        srs.SetFromUserInput(spec.crs.c_str());
        ds->SetSpatialRef(&srs);
    }
    GDALRasterBand* band = ds->GetRasterBand(1);
    if (spec.noData)
        band->SetNoDataValue(*spec.noData);
    std::vector<double> row(spec.columns);
    bool ok = true;
    for (int r = 0; r < spec.rows && ok; ++r) {
        for (int c = 0; c < spec.columns; ++c) {
            const double x = spec.originX + (c + 0.5) * spec.cellX;
            const double y = spec.originY - (r + 0.5) * spec.cellY;
            const double v = z(x, y);
            row[c] = std::isnan(v) && spec.noData ? *spec.noData : v;
        }
        ok = band->RasterIO(GF_Write, 0, r, spec.columns, 1, row.data(), spec.columns, 1,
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

}  // namespace korvel::prep::testing
