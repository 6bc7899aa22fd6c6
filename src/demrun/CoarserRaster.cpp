/*
 * Works out how many DEM cells to average into one so that a window reaching the outer radius has
 * about the wanted number of nodes, and describes the result as VRT XML. The cell size comes from
 * the geotransform, converted to km by latitude or by the CRS's linear unit. Where averaging gains
 * nothing or would leave too small a raster, the DEM's own path is returned with factor 1. GDAL
 * can open either form of the path.
 */
#include "demrun/CoarserRaster.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include "batch/SurveyMap.hpp"  // xmlEscaped
#include "common/FormattedText.hpp"

namespace korvel::demrun {

namespace {

// km a degree of latitude, and of longitude at the equator (WGS 84, mean).
constexpr double KM_PER_DEGREE = 111.2;

}  // namespace

std::variant<CoarserRaster, std::string> coarserRaster(const std::string& demPath,
                                                       double outerRadiusKm) {
    GDALDatasetUniquePtr dataset(GDALDataset::Open(demPath.c_str(), GDAL_OF_RASTER));
    if (!dataset || dataset->GetRasterCount() < 1)
        return demPath + ": GDAL cannot open the raster";
    double gt[6] = {};
    const OGRSpatialReference* crs = dataset->GetSpatialRef();
    if (dataset->GetGeoTransform(gt) != CE_None || crs == nullptr)
        return demPath + ": the raster has no georeferencing";
    const int columns = dataset->GetRasterXSize();
    // One column's step has an x part gt[1] and a y part gt[4], so the hypotenuse gives the cell's
    // side even in a rotated raster.
    const int rows = dataset->GetRasterYSize();
    // The cells' size in km, at the raster's middle for a geographic one.
    double dxKm = std::hypot(gt[1], gt[4]);
    double dyKm = std::hypot(gt[2], gt[5]);
    if (crs->IsGeographic()) {
        const double latitude = gt[3] + 0.5 * columns * gt[4] + 0.5 * rows * gt[5];
        dxKm *= KM_PER_DEGREE * std::cos(latitude * std::numbers::pi / 180.0);
        dyKm *= KM_PER_DEGREE;
    } else {
        dxKm *= crs->GetLinearUnits() / 1000.0;
        dyKm *= crs->GetLinearUnits() / 1000.0;
    }
    CoarserRaster out;
    out.path = demPath;
    // The shorter side decides, so that neither direction ends up coarser than its own need calls
    // for less averaging than the other. The floor of 1e-9 keeps the division below away from
    // zero.
    const double cellKm = std::max(std::min(dxKm, dyKm), 1e-9);
    // The window is two radii wide. For 160 km that is 320 / 512 = 0.625 km a node; with 0.03 km
    // cells the ratio is 20.8, rounded up to a factor of 21.
    const double wanted = 2.0 * outerRadiusKm / FAR_WINDOW_NODES_A_SIDE;
    out.factor = static_cast<int>(std::clamp(std::ceil(wanted / cellKm), 1.0, 4096.0));
    // Whole division drops an incomplete block at the raster's far edges: 1000 columns at factor
    // 21 give 47 blocks, and the last 13 columns are left out.
    const int coarseColumns = columns / out.factor;
    const int coarseRows = rows / out.factor;
    if (out.factor == 1 || coarseColumns < 2 || coarseRows < 2) {
        out.factor = 1;
        return out;
    }
    GDALRasterBand* band = dataset->GetRasterBand(1);
    int hasNoData = 0;
    const double noData = band->GetNoDataValue(&hasNoData);
    // GDAL allocates the WKT text, so it is copied into a string and then released with CPLFree.
    char* wkt = nullptr;
    crs->exportToWkt(&wkt);
    const std::string crsWkt = wkt != nullptr ? wkt : "";
    CPLFree(wkt);
    const double f = out.factor;
    std::string vrt = "<VRTDataset rasterXSize=\"" + std::to_string(coarseColumns) +
                      "\" rasterYSize=\"" + std::to_string(coarseRows) + "\">";
    vrt += "<SRS>" + xmlEscaped(crsWkt) + "</SRS>";
    // The corner gt[0], gt[3] stays where it is and only the steps grow by the factor. Seventeen
    // significant digits bring each double back unchanged when GDAL parses the text.
    vrt += formattedText("<GeoTransform>%.17g,%.17g,%.17g,%.17g,%.17g,%.17g</GeoTransform>", gt[0],
                         gt[1] * f, gt[2] * f, gt[3], gt[4] * f, gt[5] * f);
    vrt += "<VRTRasterBand dataType=\"Float64\" band=\"1\">";
    if (hasNoData)
        vrt += formattedText("<NoDataValue>%.17g</NoDataValue>", noData);
    vrt += "<ComplexSource resampling=\"average\"><SourceFilename relativeToVRT=\"0\">" +
           xmlEscaped(demPath) + "</SourceFilename><SourceBand>1</SourceBand>";
    // The source rectangle is an exact multiple of the factor, so each virtual cell covers whole
    // DEM cells. Using the full raster size here would stretch the blocks and shift them against
    // the geotransform.
    vrt += "<SrcRect xOff=\"0\" yOff=\"0\" xSize=\"" + std::to_string(coarseColumns * out.factor) +
           "\" ySize=\"" + std::to_string(coarseRows * out.factor) + "\"/>";
    vrt += "<DstRect xOff=\"0\" yOff=\"0\" xSize=\"" + std::to_string(coarseColumns) +
           "\" ySize=\"" + std::to_string(coarseRows) + "\"/>";
    // NODATA in the source keeps such cells out of the mean, while NoDataValue above marks the
    // virtual cells that have no data themselves.
    if (hasNoData)
        vrt += formattedText("<NODATA>%.17g</NODATA>", noData);
    vrt += "</ComplexSource></VRTRasterBand></VRTDataset>";
    out.path = vrt;
    return out;
}

}  // namespace korvel::demrun
