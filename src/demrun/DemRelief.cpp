/*
 * Draws a shaded relief of the DEM under a square map panel and returns it as PNG bytes. It works
 * backwards from the image: each cell's centre is mapped to a station position, then to DEM
 * coordinates, then to a fractional raster pixel. The raster window those pixels span is read at
 * limited resolution, interpolated at each cell, shaded and turned into grey and alpha. NaN stands
 * for a missing position or elevation along the way and ends as a transparent cell. A failure at
 * any step gives no image instead of an error.
 */
#include "demrun/DemRelief.hpp"

#include <gdal_priv.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "batch/Hillshade.hpp"
#include "common/Units.hpp"
#include "demrun/DemElevation.hpp"
#include "prep/DemRaster.hpp"
#include "prep/PositionMapping.hpp"

namespace korvel::demrun {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// The DEM is read at most this many times finer than the image, each way.
constexpr int READ_PER_IMAGE_CELL = 2;
// Greys of the relief: that of a slope turned from the sun and the span up
// to a slope facing it, so that the stations' colours stay clear on it.
constexpr double DARKEST_GREY = 120.0;
constexpr double GREY_SPAN = 255.0 - DARKEST_GREY;

// The bilinear value of a grid at a fractional (column, row), grid nodes at
// whole numbers; NaN beyond the grid or beside no data.
double bilinear(const std::vector<double>& grid, int columns, int rows, double c, double r) {
    // Written as a negated test so that a NaN column or row is refused too; every comparison with
    // NaN is false.
    if (!(c >= 0.0 && r >= 0.0 && c <= columns - 1 && r <= rows - 1))
        return NaN;
    // The left node stops one short of the last, so a point on the grid's edge still has a pair:
    // with 5 columns, c = 4.0 gives c0 = 3 and fc = 1. A grid one column wide uses node 0 twice.
    const int c0 = std::min(static_cast<int>(c), std::max(columns - 2, 0));
    const int r0 = std::min(static_cast<int>(r), std::max(rows - 2, 0));
    const int c1 = std::min(c0 + 1, columns - 1), r1 = std::min(r0 + 1, rows - 1);
    const double fc = c - c0, fr = r - r0;
    auto at = [&](int rr, int cc) { return grid[static_cast<std::size_t>(rr) * columns + cc]; };
    // NaN times a zero weight is still NaN, so a missing neighbour blanks the value even when the
    // point lies exactly on a good node.
    return (at(r0, c0) * (1 - fc) + at(r0, c1) * fc) * (1 - fr) +
           (at(r1, c0) * (1 - fc) + at(r1, c1) * fc) * fr;
}

// Grey and alpha bands of a `pixels` x `pixels` image as PNG, through GDAL's
// in-memory files.
std::optional<std::string> pngOf(std::vector<unsigned char>& grey,
                                 std::vector<unsigned char>& alpha, int pixels) {
    // GDAL's PNG driver writes only by copying an existing dataset, so the bands are first
    // assembled in a MEM one.
    GDALDriver* mem = GetGDALDriverManager()->GetDriverByName("MEM");
    GDALDriver* png = GetGDALDriverManager()->GetDriverByName("PNG");
    if (!mem || !png)
        return std::nullopt;
    GDALDataset* image = mem->Create("", pixels, pixels, 2, GDT_Byte, nullptr);
    if (!image)
        return std::nullopt;
    bool ok = image->GetRasterBand(1)->RasterIO(GF_Write, 0, 0, pixels, pixels, grey.data(), pixels,
                                                pixels, GDT_Byte, 0, 0, nullptr) == CE_None &&
              image->GetRasterBand(2)->RasterIO(GF_Write, 0, 0, pixels, pixels, alpha.data(),
                                                pixels, pixels, GDT_Byte, 0, 0, nullptr) == CE_None;
    image->GetRasterBand(2)->SetColorInterpretation(GCI_AlphaBand);
    // The dataset's address makes the name differ from that of another image being encoded at the
    // same time in this process.
    const std::string name =
        "/vsimem/korvel-relief-" + std::to_string(reinterpret_cast<std::uintptr_t>(image)) + ".png";
    std::optional<std::string> bytes;
    if (ok) {
        GDALDataset* written =
            png->CreateCopy(name.c_str(), image, FALSE, nullptr, nullptr, nullptr);
        if (written) {
            // Closing the copy completes the file, so it comes before the buffer is fetched.
            GDALClose(written);
            vsi_l_offset length = 0;
            // FALSE leaves the buffer with GDAL's in-memory file, so the bytes must be copied out
            // before VSIUnlink frees it.
            GByte* data = VSIGetMemFileBuffer(name.c_str(), &length, FALSE);
            if (data)
                bytes = std::string(reinterpret_cast<const char*>(data), length);
        }
        VSIUnlink(name.c_str());
    }
    GDALClose(image);
    return bytes;
}

}  // namespace

DemRelief::DemRelief(std::string demPath, const OGRSpatialReference& stationsCrs, int unitCode,
                     int elevationUnitCode)
    : demPath_(std::move(demPath)),
      stationsCrs_(stationsCrs),
      unitCode_(unitCode),
      elevationUnitCode_(elevationUnitCode) {}

std::optional<std::string> DemRelief::reliefPng(MapPanel panel, const MapPlane* plane,
                                                const PanelSquare& square, int pixels) const {
    // The panel has to match the stations' units: a geographic panel needs geographic stations and
    // a plane to turn km back into degrees, any other panel needs stations in a linear unit.
    if (pixels < 3 || (panel == MapPanel::Geographic) != (unitCode_ == UNIT_GEOGRAPHIC) ||
        (panel == MapPanel::Geographic && !plane))
        return std::nullopt;
    auto demOrError = prep::DemRaster::open(demPath_);
    if (!std::holds_alternative<std::unique_ptr<prep::DemRaster>>(demOrError))
        return std::nullopt;
    const prep::DemRaster& dem = *std::get<std::unique_ptr<prep::DemRaster>>(demOrError);
    auto mappingOrError = prep::PositionMapping::create(stationsCrs_, unitCode_, dem.crs());
    if (!std::holds_alternative<std::unique_ptr<prep::PositionMapping>>(mappingOrError))
        return std::nullopt;
    const prep::PositionMapping& mapping =
        *std::get<std::unique_ptr<prep::PositionMapping>>(mappingOrError);

    // The station position of every image cell's centre, then its place in
    // the raster (fractional pixel, from the raster's corner).
    const std::size_t cells = static_cast<std::size_t>(pixels) * pixels;
    const double cellKm = square.sideKm / pixels;
    std::vector<double> x(cells, NaN), y(cells, NaN);
    for (int r = 0; r < pixels; ++r) {
        for (int c = 0; c < pixels; ++c) {
            // Row 0 is the northern edge, and the halves pick the cell's centre. A 10 km side at
            // 500 pixels has cells of 0.02 km, so the first centre lies 0.01 km inside the west
            // and north edges.
            const PlanePoint p{square.westKm + (c + 0.5) * cellKm,
                               square.northKm - (r + 0.5) * cellKm};
            const std::size_t k = static_cast<std::size_t>(r) * pixels + c;
            if (panel == MapPanel::Geographic) {
                if (const auto g = plane->toGeographic(p)) {
                    // Latitude, and longitude positive west.
                    x[k] = g->latDeg;
                    // Subtracting from 0.0 changes the sign like a minus would, but keeps
                    // longitude zero from becoming -0.0.
                    y[k] = 0.0 - g->lonDeg;
                }
            } else {
                x[k] = p.eastKm / KM_PER_UNIT[unitCode_];
                y[k] = p.northKm / KM_PER_UNIT[unitCode_];
            }
        }
    }
    // The two arrays are reused in place: station positions so far, DEM coordinates after this
    // call, and raster column and row after the loop below. Cells that have no position keep their
    // slot, so index k means the same image cell throughout.
    mapping.toDem(cells, x.data(), y.data());
    // The bounds start inverted. If no cell has a finite position they stay so, the clamps below
    // give a first column at the raster's end and a last one at 0, and the size test returns no
    // image.
    double c0 = std::numeric_limits<double>::infinity(), c1 = -c0, r0 = c0, r1 = -c0;
    for (std::size_t k = 0; k < cells; ++k) {
        if (!std::isfinite(x[k]) || !std::isfinite(y[k]))
            continue;
        double column = 0.0, row = 0.0;
        dem.pixelOf(x[k], y[k], column, row);
        x[k] = column;
        y[k] = row;
        c0 = std::min(c0, column);
        c1 = std::max(c1, column);
        r0 = std::min(r0, row);
        r1 = std::max(r1, row);
    }
    // The raster's window under the image, read at most READ_PER_IMAGE_CELL
    // times finer than the image each way.
    const int col0 = static_cast<int>(std::clamp(std::floor(c0) - 1, 0.0, 1.0 * dem.columns()));
    const int col1 = static_cast<int>(std::clamp(std::ceil(c1) + 1, 0.0, 1.0 * dem.columns()));
    const int row0 = static_cast<int>(std::clamp(std::floor(r0) - 1, 0.0, 1.0 * dem.rows()));
    const int row1 = static_cast<int>(std::clamp(std::ceil(r1) + 1, 0.0, 1.0 * dem.rows()));
    if (col1 - col0 < 2 || row1 - row0 < 2)
        return std::nullopt;
    const int most = READ_PER_IMAGE_CELL * pixels;
    // A window smaller than the limit is read cell for cell. At 500 pixels the limit is 1000, so a
    // window 3000 columns wide is reduced threefold by RasterIO while it reads.
    const int readColumns = std::min(col1 - col0, most), readRows = std::min(row1 - row0, most);
    GDALDataset* dataset = static_cast<GDALDataset*>(GDALOpen(demPath_.c_str(), GA_ReadOnly));
    if (!dataset)
        return std::nullopt;
    std::vector<double> read(static_cast<std::size_t>(readColumns) * readRows, NaN);
    GDALRasterBand* band = dataset->GetRasterBand(1);
    int hasNoData = 0;
    const double noData = band->GetNoDataValue(&hasNoData);
    const bool ok = band->RasterIO(GF_Read, col0, row0, col1 - col0, row1 - row0, read.data(),
                                   readColumns, readRows, GDT_Float64, 0, 0, nullptr) == CE_None;
    // Closed before the result is checked, so that a failed read releases the dataset as well.
    GDALClose(dataset);
    if (!ok)
        return std::nullopt;
    // The comparison with the no-data value needs the raster's raw number, so it comes before the
    // conversion to km.
    for (double& v : read)
        v = (!std::isfinite(v) || (hasNoData && v == noData))
                ? NaN
                : elevationKmOf(v, elevationUnitCode_);

    // Each image cell's elevation: its raster place in the read's nodes
    // (node k at the centre of read cell k).
    const double perColumn = static_cast<double>(readColumns) / (col1 - col0);
    const double perRow = static_cast<double>(readRows) / (row1 - row0);
    std::vector<double> elevation(cells, NaN);
    for (std::size_t k = 0; k < cells; ++k) {
        if (std::isfinite(x[k]) && std::isfinite(y[k]))
            elevation[k] = bilinear(read, readColumns, readRows, (x[k] - col0) * perColumn - 0.5,
                                    (y[k] - row0) * perRow - 0.5);
    }
    // Elevations and cell size are both in km here, so the slopes come out true whatever the DEM's
    // elevation unit.
    const std::vector<double> shade = hillshade(elevation, pixels, pixels, cellKm);
    // Cells begin white and fully transparent, and those without a shade stay that way.
    std::vector<unsigned char> grey(cells, 255), alpha(cells, 0);
    bool any = false;
    for (std::size_t k = 0; k < cells; ++k) {
        if (std::isnan(shade[k]))
            continue;
        // A shade of 0.5 gives 120 + 135 * 0.5 = 187.5, rounded to grey 188.
        grey[k] = static_cast<unsigned char>(std::lround(DARKEST_GREY + GREY_SPAN * shade[k]));
        alpha[k] = 255;
        any = true;
    }
    // An image with no shaded cell would be wholly transparent, so none is returned.
    if (!any)
        return std::nullopt;
    return pngOf(grey, alpha, pixels);
}

}  // namespace korvel::demrun
