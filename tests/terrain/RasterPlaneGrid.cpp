/*
 * Reads a square patch of raster elevations about a station into a grid measured in km east and
 * north of it, with rows turned to run south to north. Both public readers open the raster through
 * the same check, test the kind of CRS, and work out the node spacing in km and the station's
 * fractional node position. They then hand over to one shared routine, which sizes the window,
 * reads the part that overlaps the raster and converts it. Failures come back as a message in the
 * result, and the dataset closes when the reader returns.
 */
#include "tests/terrain/RasterPlaneGrid.hpp"

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace korvel::test {
namespace {

// Kilometres per metre.
constexpr double KM_PER_METRE = 0.001;

// Datasets from GDALOpen are released with GDALClose, so the smart pointer needs this deleter in
// place of plain delete. Early returns then close the file too.
struct DatasetCloser {
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetCloser>;

// Builds a fresh result whose ok flag keeps its default of false, so a window already half filled
// by the caller is dropped.
RasterRead failure(const std::string& path, const std::string& cause) {
    RasterRead read;
    read.error = path + ": " + cause;
    return read;
}

// The window of nodes about the station at (stationColumn, stationRow),
// reaching `columnsReach`, `rowsReach` nodes on each side, read from band 1.
// Spacings in km; the station's node coordinates from the geotransform.
RasterRead readWindow(GDALDataset& dataset, const std::string& path, double stationColumn,
                      double stationRow, double dxKm, double dyKm, double reachKm) {
    // Must come before the casts below: converting NaN or a value outside the range of int64 to an
    // integer is undefined behaviour.
    if (!std::isfinite(stationColumn) || !std::isfinite(stationRow) ||
        std::fabs(stationColumn) > 1e12 || std::fabs(stationRow) > 1e12)
        return failure(path, "the station is not on the raster's plane");
    const std::int64_t rasterColumns = dataset.GetRasterXSize();
    const std::int64_t rasterRows = dataset.GetRasterYSize();
    // One node beyond the rounded-up reach. With reachKm 1 and dxKm 0.3 this is ceil(3.33) + 1 =
    // 5.
    const std::int64_t reachColumns = static_cast<std::int64_t>(std::ceil(reachKm / dxKm)) + 1;
    const std::int64_t reachRows = static_cast<std::int64_t>(std::ceil(reachKm / dyKm)) + 1;
    const std::int64_t firstColumn =
        static_cast<std::int64_t>(std::floor(stationColumn)) - reachColumns;
    const std::int64_t firstRow = static_cast<std::int64_t>(std::floor(stationRow)) - reachRows;
    // The station lies between floor(stationColumn) and the next node, hence two middle nodes plus
    // the reach on both sides. For a reach of 5 and station column 100.4, the 12 columns run from
    // 95 to 106, or -1.62 to 1.68 km at 0.3 km spacing.
    const std::int64_t columns = 2 * reachColumns + 2;
    const std::int64_t rows = 2 * reachRows + 2;

    RasterRead read;
    RasterPlaneGrid& window = read.window;
    window.firstColumn = firstColumn;
    window.lastRow = firstRow + rows - 1;
    window.stationColumn = stationColumn;
    window.stationRow = stationRow;
    window.rasterColumns = rasterColumns;
    window.rasterRows = rasterRows;
    PlaneGrid& grid = window.grid;
    grid.dxKm = dxKm;
    grid.dyKm = dyKm;
    grid.columns = columns;
    grid.rows = rows;
    grid.x0Km = (static_cast<double>(firstColumn) - stationColumn) * dxKm;
    // The southernmost row has the largest raster row number, so this is negative and north grows
    // with j.
    grid.y0Km = (stationRow - static_cast<double>(window.lastRow)) * dyKm;
    // Starts as NaN throughout; the copy below skips no-data nodes and never visits nodes off the
    // raster, so both keep this value.
    grid.elevationKm.assign(static_cast<std::size_t>(columns * rows),
                            std::numeric_limits<double>::quiet_NaN());

    // The part of the window on the raster.
    const std::int64_t c0 = std::max<std::int64_t>(firstColumn, 0);
    // c1 and r1 are exclusive ends.
    const std::int64_t c1 = std::min<std::int64_t>(firstColumn + columns, rasterColumns);
    const std::int64_t r0 = std::max<std::int64_t>(firstRow, 0);
    const std::int64_t r1 = std::min<std::int64_t>(firstRow + rows, rasterRows);
    // A window wholly off the raster counts as a successful read with NaN everywhere, so callers
    // cannot take ok as proof of data.
    if (c1 <= c0 || r1 <= r0) {
        read.ok = true;
        return read;
    }
    GDALRasterBand* band = dataset.GetRasterBand(1);
    std::vector<double> values(static_cast<std::size_t>((c1 - c0) * (r1 - r0)));
    // The buffer has the same size as the region, so GDAL does not resample; it converts the
    // band's own type to double.
    if (band->RasterIO(GF_Read, static_cast<int>(c0), static_cast<int>(r0),
                       static_cast<int>(c1 - c0), static_cast<int>(r1 - r0), values.data(),
                       static_cast<int>(c1 - c0), static_cast<int>(r1 - r0), GDT_Float64, 0,
                       0) != CE_None)
        return failure(path, "cannot read the raster's elevations");
    int hasNoData = 0;
    const double noData = band->GetNoDataValue(&hasNoData);
    const double scale = band->GetScale();
    const double offset = band->GetOffset();
    for (std::int64_t r = r0; r < r1; ++r) {
        for (std::int64_t c = c0; c < c1; ++c) {
            const double value = values[static_cast<std::size_t>((r - r0) * (c1 - c0) + (c - c0))];
            const std::int64_t j = window.lastRow - r;
            const std::int64_t i = c - firstColumn;
            // Compared as stored, before scale and offset, because the no-data value is given in
            // raw band units. A NaN no-data value never compares equal, but it stays NaN through
            // the arithmetic below.
            if (hasNoData && value == noData)
                continue;
            grid.elevationKm[static_cast<std::size_t>(j * columns + i)] =
                (value * scale + offset) * KM_PER_METRE;
        }
    }
    read.ok = true;
    return read;
}

// Opens the raster and checks a north-up geotransform without rotation.
Dataset openNorthUp(const std::string& path, double geoTransform[6], std::string& error) {
    GDALAllRegister();
    // The cause goes into the message; GDAL's own report stays off stderr.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    Dataset dataset(static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly)));
    CPLPopErrorHandler();
    if (!dataset) {
        error = path + ": cannot open the raster";
        return nullptr;
    }
    if (dataset->GetRasterCount() < 1 || dataset->GetGeoTransform(geoTransform) != CE_None) {
        error = path + ": no elevation band or no georeferencing";
        return nullptr;
    }
    // The negated comparisons also reject a NaN pixel size. Later code relies on these signs for
    // positive spacings.
    if (geoTransform[2] != 0.0 || geoTransform[4] != 0.0 || !(geoTransform[1] > 0.0) ||
        !(geoTransform[5] < 0.0)) {
        error = path + ": the raster is not north up without rotation";
        return nullptr;
    }
    return dataset;
}

}  // namespace

RasterRead readProjectedWindow(const std::string& path, double easting, double northing,
                               double reachKm) {
    double gt[6];
    std::string error;
    Dataset dataset = openNorthUp(path, gt, error);
    if (!dataset)
        return {false, {}, error};
    // The dataset owns this object, so it must stay open while crs is in use.
    const OGRSpatialReference* crs = dataset->GetSpatialRef();
    if (crs == nullptr || !crs->IsProjected())
        return failure(path, "the raster's CRS is not projected");
    // GetLinearUnits gives metres per CRS unit: with 0.3048 for feet, a 10 ft pixel becomes
    // 0.003048 km.
    const double kmPerUnit = crs->GetLinearUnits() * KM_PER_METRE;
    // The geotransform's origin is the outer corner of the first pixel, while nodes are pixel
    // centres, hence the half. With origin 500000 and pixel 10, easting 500025 gives 2.5 - 0.5 =
    // 2, the centre of column 2.
    const double stationColumn = (easting - gt[0]) / gt[1] - 0.5;
    const double stationRow = (northing - gt[3]) / gt[5] - 0.5;
    return readWindow(*dataset, path, stationColumn, stationRow, gt[1] * kmPerUnit,
                      -gt[5] * kmPerUnit, reachKm);
}

RasterRead readGeographicWindow(const std::string& path, double latitudeDeg, double longitudeDeg,
                                double reachKm) {
    double gt[6];
    std::string error;
    Dataset dataset = openNorthUp(path, gt, error);
    if (!dataset)
        return {false, {}, error};
    const OGRSpatialReference* crs = dataset->GetSpatialRef();
    if (crs == nullptr || !crs->IsGeographic())
        return failure(path, "the raster's CRS is not geographic");
    // Written negated so that NaN fails as well. Towards the poles cos(latitude) shrinks dxKm, and
    // the number of columns for a given reach grows without bound.
    if (!(std::fabs(latitudeDeg) < 89.0))
        return failure(path, "the station's latitude is beyond the local frame's reach");
    // The ellipsoid's radii of curvature at the station's latitude, km.
    const double a = crs->GetSemiMajor() * KM_PER_METRE;
    const double inverseFlattening = crs->GetInvFlattening();
    // GDAL reports an inverse flattening of 0 for a sphere; f = 0 then makes both radii equal to
    // a.
    const double f = inverseFlattening > 0.0 ? 1.0 / inverseFlattening : 0.0;
    const double e2 = f * (2.0 - f);
    const double latitude = latitudeDeg * std::numbers::pi / 180.0;
    const double w2 = 1.0 - e2 * std::sin(latitude) * std::sin(latitude);
    const double primeVertical = a / std::sqrt(w2);
    const double meridian = a * (1.0 - e2) / (w2 * std::sqrt(w2));
    const double radiansPerUnit = crs->GetAngularUnits();
    // The east spacing is fixed at the station's parallel and used for every row of the window.
    const double dxKm = primeVertical * std::cos(latitude) * gt[1] * radiansPerUnit;
    const double dyKm = meridian * -gt[5] * radiansPerUnit;
    const double stationColumn = (longitudeDeg - gt[0]) / gt[1] - 0.5;
    const double stationRow = (latitudeDeg - gt[3]) / gt[5] - 0.5;
    return readWindow(*dataset, path, stationColumn, stationRow, dxKm, dyKm, reachKm);
}

}  // namespace korvel::test
