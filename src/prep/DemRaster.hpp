// A DEM raster read through GDAL: any format GDAL reads, in any coordinate
// reference system it knows, its first band taken as elevations.
#pragma once

#include <cmath>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <ogr_spatialref.h>

class GDALDataset;

namespace korvel::prep {

// Whole-pixel window of the raster: rows row0..row1 - 1, columns col0..col1 - 1.
struct PixelWindow {
    int row0 = 0;
    int col0 = 0;
    int row1 = 0;
    int col1 = 0;
    bool empty() const { return row1 <= row0 || col1 <= col0; }
    long long cellCount() const {
        return empty() ? 0 : static_cast<long long>(row1 - row0) * (col1 - col0);
    }
};

// Counts a long step in place: called with the work done and the whole.
using ProgressReport = void (*)(void* context, long long done, long long total);

class DemRaster {
  public:
    // Opens a raster. The message, when it cannot be used, names the file and
    // the cause: GDAL cannot open it, it has no band, or it carries no
    // georeferencing (no geotransform or no coordinate reference system).
    static std::variant<std::unique_ptr<DemRaster>, std::string> open(const std::string& path);
    ~DemRaster();
    DemRaster(const DemRaster&) = delete;
    DemRaster& operator=(const DemRaster&) = delete;

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // The raster's coordinate reference system, longitude before latitude when
    // it is geographic.
    const OGRSpatialReference& crs() const { return crs_; }

    // Whether the raster's rows run along its CRS's x and its columns along
    // y (no rotation terms), so that a cell centre's x depends on its column
    // alone and its y on its row alone.
    bool northUp() const { return geoTransform_[2] == 0.0 && geoTransform_[4] == 0.0; }

    // The centre of cell (row, column) in the raster's CRS.
    void cellCentre(int row, int column, double& x, double& y) const;
    // The fractional pixel position (column, row from the raster's upper-left
    // corner) of a position in the raster's CRS: cell (r, c) spans r..r+1, c..c+1.
    void pixelOf(double x, double y, double& column, double& row) const;

    // Reads the cells of a window into memory, as stored (in the raster's
    // elevation unit), replacing any window read before. False, with a
    // message, when the read fails.
    bool readWindow(const PixelWindow& window, ProgressReport progress, void* context,
                    std::string& message);
    const PixelWindow& window() const { return window_; }

    // The elevation of a cell of the window read, none for a no-data cell.
    std::optional<double> cell(int row, int column) const;
    // The window's cells as stored, row by row, and whether a stored value
    // means no data (not finite, or the raster's no-data value): cell() for
    // a whole window at once.
    const std::vector<double>& windowValues() const { return values_; }
    bool isNoData(double value) const {
        return !std::isfinite(value) || (noData_ && value == *noData_);
    }

    // Bilinear interpolation between the four cell centres around a position
    // of the raster's CRS; between the raster's edge and its edge cells'
    // centres, the interpolation along the edge. None when the position lies
    // outside the raster, a cell it needs lies outside the window read, or one
    // of them holds no data.
    std::optional<double> bilinear(double x, double y) const;

  private:
    DemRaster() = default;

    GDALDataset* dataset_ = nullptr;
    int rows_ = 0;
    int columns_ = 0;
    double geoTransform_[6] = {};
    double inverseTransform_[6] = {};
    OGRSpatialReference crs_;
    std::optional<double> noData_;
    PixelWindow window_;
    std::vector<double> values_;  // window cells, row by row
};

// Quiets GDAL's own error printing (messages are taken from it and reported
// by the caller), registers its drivers and bounds its cache of blocks. Call
// once before open.
void initialiseGdal();

}  // namespace korvel::prep
