// Rasters written through GDAL for the tests: the fixtures are made by the
// tests themselves, never stored.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace korvel::test {

struct RasterLayout {
    std::string driver = "GTiff";  // GTiff or AAIGrid
    std::string crs;               // "EPSG:4326", "EPSG:32734"; empty: no CRS
    bool georeferenced = true;     // false: no geotransform
    double originX = 0.0;          // upper-left corner, CRS units
    double originY = 0.0;
    double cellX = 1.0;  // cell width, CRS units
    double cellY = 1.0;  // cell height (positive; rows run south)
    int columns = 10;
    int rows = 10;
    std::optional<double> noData;
};

// Writes the raster with z(x, y) at every cell centre (x, y in the CRS), or
// noData where z returns NaN. Returns false on a GDAL failure.
bool writeRaster(const std::string& path, const RasterLayout& layout,
                 const std::function<double(double, double)>& z);

}  // namespace korvel::test
