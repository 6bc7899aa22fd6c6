/*
 * Opens a raster through GDAL, copies a window of its first band into memory as doubles, and
 * answers elevation queries from that copy alone. open fixes the geotransform, its inverse, the
 * CRS and the no-data value; readWindow must then succeed before cell or bilinear can give a
 * value. Map positions become pixel positions through the inverse transform, and a cell outside
 * the window or without data yields none instead of a number.
 */
#include "prep/DemRaster.hpp"

#include <algorithm>
#include <cmath>

#include <cpl_error.h>
#include <gdal_priv.h>

namespace korvel::prep {

namespace {

// Rows read in one request while the window is read, so that the progress
// line moves.
constexpr int ROWS_PER_READ = 256;
// GDAL's cache of raster blocks, bytes.
constexpr GIntBig BLOCK_CACHE_BYTES = GIntBig{256} << 20;

std::string lastGdalMessage() {
    const char* m = CPLGetLastErrorMsg();
    return (m != nullptr && *m != '\0') ? std::string(m) : std::string("unknown cause");
}

}  // namespace

void initialiseGdal() {
    CPLSetErrorHandler(CPLQuietErrorHandler);
    GDALAllRegister();
    // Each block of the raster is read once: GDAL's cache of blocks need not
    // grow to its default share of the machine's memory (unless the user
    // sets GDAL_CACHEMAX).
    if (CPLGetConfigOption("GDAL_CACHEMAX", nullptr) == nullptr)
        GDALSetCacheMax64(BLOCK_CACHE_BYTES);
}

std::variant<std::unique_ptr<DemRaster>, std::string> DemRaster::open(const std::string& path) {
    // Clears earlier errors, so that the message reported below belongs to this call.
    CPLErrorReset();
    auto* dataset = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly));
    if (dataset == nullptr)
        return path + ": GDAL cannot open the raster (" + lastGdalMessage() + ")";
    // From here the object owns the dataset, so every early return below closes it through the
    // destructor.
    std::unique_ptr<DemRaster> dem(new DemRaster());
    dem->dataset_ = dataset;
    if (dataset->GetRasterCount() < 1)
        return path + ": the raster has no band";
    dem->rows_ = dataset->GetRasterYSize();
    dem->columns_ = dataset->GetRasterXSize();
    const OGRSpatialReference* crs = dataset->GetSpatialRef();
    if (dataset->GetGeoTransform(dem->geoTransform_) != CE_None || crs == nullptr || crs->IsEmpty())
        return path +
               ": the raster has no georeferencing (no geotransform or no coordinate reference "
               "system)";
    if (!GDALInvGeoTransform(dem->geoTransform_, dem->inverseTransform_))
        return path + ": the raster's geotransform cannot be inverted";
    dem->crs_ = *crs;
    // Keeps coordinates in the geotransform's x, y order, whatever axis order the CRS definition
    // declares.
    dem->crs_.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    int hasNoData = 0;
    const double noData = dataset->GetRasterBand(1)->GetNoDataValue(&hasNoData);
    // Without a declared no-data value the number returned by GDAL means nothing, so noData_ stays
    // empty.
    if (hasNoData)
        dem->noData_ = noData;
    return dem;
}

DemRaster::~DemRaster() {
    if (dataset_ != nullptr)
        GDALClose(dataset_);
}

void DemRaster::cellCentre(int row, int column, double& x, double& y) const {
    // The half step moves from the cell's corner to its centre: with an x origin of 100, cells 10
    // wide and no rotation, column 2 gives 100 + 2.5 * 10 = 125.
    const double c = column + 0.5;
    const double r = row + 0.5;
    x = geoTransform_[0] + c * geoTransform_[1] + r * geoTransform_[2];
    y = geoTransform_[3] + c * geoTransform_[4] + r * geoTransform_[5];
}

void DemRaster::pixelOf(double x, double y, double& column, double& row) const {
    column = inverseTransform_[0] + x * inverseTransform_[1] + y * inverseTransform_[2];
    row = inverseTransform_[3] + x * inverseTransform_[4] + y * inverseTransform_[5];
}

bool DemRaster::readWindow(const PixelWindow& window, ProgressReport progress, void* context,
                           std::string& message) {
    // The window and its zero-filled values are replaced before anything is read. After a false
    // return the unread cells still hold 0.0, so the values must not be used.
    window_ = window;
    values_.assign(static_cast<std::size_t>(window.cellCount()), 0.0);
    if (window.empty())
        return true;
    GDALRasterBand* band = dataset_->GetRasterBand(1);
    const int width = window.col1 - window.col0;
    const int height = window.row1 - window.row0;
    // A window of 600 rows is read as 256, 256 and 88 rows, with progress reported at 256, 512 and
    // 600.
    for (int r = 0; r < height; r += ROWS_PER_READ) {
        const int n = std::min(ROWS_PER_READ, height - r);
        CPLErrorReset();
        if (band->RasterIO(GF_Read, window.col0, window.row0 + r, width, n,
                           values_.data() + static_cast<std::size_t>(r) * width, width, n,
                           GDT_Float64, 0, 0, nullptr) != CE_None) {
            message = "reading the raster failed (" + lastGdalMessage() + ")";
            return false;
        }
        if (progress != nullptr)
            progress(context, r + n, height);
    }
    return true;
}

std::optional<double> DemRaster::cell(int row, int column) const {
    if (row < window_.row0 || row >= window_.row1 || column < window_.col0 ||
        column >= window_.col1)
        return std::nullopt;
    // Row and column count from the window's corner: with row0 = 10, col0 = 5 and col1 = 9, cell
    // (12, 7) is at index 2 * 4 + 2 = 10.
    const double v =
        values_[static_cast<std::size_t>(row - window_.row0) * (window_.col1 - window_.col0) +
                (column - window_.col0)];
    if (isNoData(v))
        return std::nullopt;
    return v;
}

std::optional<double> DemRaster::bilinear(double x, double y) const {
    double column = 0.0;
    double row = 0.0;
    pixelOf(x, y, column, row);
    // Written as a negated conjunction so that a NaN position is refused too; the far edges
    // themselves still count as inside.
    if (!(column >= 0.0 && row >= 0.0 && column <= columns_ && row <= rows_))
        return std::nullopt;
    // Cell centres lie at half-integer pixel positions. Between the raster's
    // edge and the centres of its edge cells the edge cells' values hold: a
    // cell's value stands for its whole area.
    const double u = std::clamp(column - 0.5, 0.0, static_cast<double>(columns_ - 1));
    const double v = std::clamp(row - 0.5, 0.0, static_cast<double>(rows_ - 1));
    // Stops one short of the last column so that c0 + 1 exists. With 5 columns, position 4.8 gives
    // u = 4, c0 = 3 and fu = 1, all weight on column 4. In a raster one column wide, c0 and c1 are
    // both 0.
    const int c0 = std::min(static_cast<int>(std::floor(u)), std::max(columns_ - 2, 0));
    const int r0 = std::min(static_cast<int>(std::floor(v)), std::max(rows_ - 2, 0));
    const double fu = u - c0;
    const double fv = v - r0;
    const int c1 = std::min(c0 + 1, columns_ - 1);
    const int r1 = std::min(r0 + 1, rows_ - 1);
    const auto z00 = cell(r0, c0);
    const auto z01 = cell(r0, c1);
    const auto z10 = cell(r1, c0);
    const auto z11 = cell(r1, c1);
    // All four cells must hold data, even one whose weight is zero.
    if (!z00 || !z01 || !z10 || !z11)
        return std::nullopt;
    return (1.0 - fv) * ((1.0 - fu) * *z00 + fu * *z01) + fv * ((1.0 - fu) * *z10 + fu * *z11);
}

}  // namespace korvel::prep
