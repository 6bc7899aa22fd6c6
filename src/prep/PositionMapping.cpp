/*
 * Converts arrays of positions in place between what a station file holds and the DEM's CRS.
 * create checks that the unit suits the CRS and sets up one transformation per direction, or none
 * when both CRSs are the same. toDem first brings station values into CRS units and axis order and
 * then transforms; toStations undoes these steps in reverse order.
 */
#include "prep/PositionMapping.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "common/Units.hpp"

namespace korvel::prep {

namespace {

// Positions transformed by GDAL in one call.
constexpr std::size_t TRANSFORM_CHUNK = 1 << 16;

}  // namespace

// The default covers metres and also the geographic code, for which 1.0 has no meaning, so callers
// must branch on geographic positions before relying on the factor.
double metresPerUnit(int unitCode) {
    switch (unitCode) {
        case UNIT_FEET:
            return 0.3048;
        case UNIT_KILOMETERS:
            return 1000.0;
        case UNIT_MILES:
            return 1609.344;
        case UNIT_YARDS:
            return 0.9144;
        default:
            return 1.0;
    }
}

std::variant<std::unique_ptr<PositionMapping>, std::string> PositionMapping::create(
    const OGRSpatialReference& stationsCrs, int unitCode, const OGRSpatialReference& demCrs) {
    std::unique_ptr<PositionMapping> m(new PositionMapping());
    m->geographic_ = unitCode == UNIT_GEOGRAPHIC;
    if (m->geographic_ && !stationsCrs.IsGeographic())
        return std::string("longitudes and latitudes need a geographic CRS for the stations");
    if (!m->geographic_) {
        if (stationsCrs.IsGeographic())
            return std::string(
                "x and y columns need a projected CRS (give --stations-crs, or use lon and lat "
                "columns)");
        // Feet with a CRS in metres give 0.3048 / 1 = 0.3048, so x = 1000 ft becomes 304.8 CRS
        // units.
        m->crsUnitsPerStationUnit_ = metresPerUnit(unitCode) / stationsCrs.GetLinearUnits(nullptr);
    }
    OGRSpatialReference stations(stationsCrs);
    // Traditional order puts longitude or easting in x for both CRSs, whatever order their
    // definitions name; the swaps in toDem and toStations depend on it.
    stations.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    OGRSpatialReference dem(demCrs);
    dem.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    if (!stations.IsSame(&dem)) {
        m->toDem_ = OGRCreateCoordinateTransformation(&stations, &dem);
        m->toStations_ = OGRCreateCoordinateTransformation(&dem, &stations);
        if (m->toDem_ == nullptr || m->toStations_ == nullptr)
            return std::string("no transformation between the stations' CRS and the DEM's CRS");
    }
    return m;
}

PositionMapping::~PositionMapping() {
    // The object owns both transformations. DestroyCT accepts null, which covers equal CRSs and a
    // create that returned early.
    OGRCoordinateTransformation::DestroyCT(toDem_);
    OGRCoordinateTransformation::DestroyCT(toStations_);
}

void PositionMapping::transform(OGRCoordinateTransformation* t, std::size_t n, double* x,
                                double* y) const {
    if (t == nullptr)
        return;
    std::vector<int> ok(TRANSFORM_CHUNK);
    for (std::size_t i = 0; i < n; i += TRANSFORM_CHUNK) {
        const std::size_t m = std::min(TRANSFORM_CHUNK, n - i);
        t->Transform(static_cast<int>(m), x + i, y + i, nullptr, nullptr, ok.data());
        for (std::size_t k = 0; k < m; ++k) {
            if (!ok[k] || !std::isfinite(x[i + k]) || !std::isfinite(y[i + k])) {
                // Both coordinates become NaN together, so callers need to test only one of them.
                x[i + k] = std::numeric_limits<double>::quiet_NaN();
                y[i + k] = std::numeric_limits<double>::quiet_NaN();
            }
        }
    }
}

void PositionMapping::toDem(std::size_t n, double* x, double* y) const {
    for (std::size_t i = 0; i < n; ++i) {
        if (geographic_) {
            // (latitude, longitude west) to (longitude east, latitude).
            const double latitude = x[i];
            x[i] = -y[i];
            y[i] = latitude;
        } else {
            x[i] *= crsUnitsPerStationUnit_;
            y[i] *= crsUnitsPerStationUnit_;
        }
    }
    transform(toDem_, n, x, y);
}

void PositionMapping::toStations(std::size_t n, double* x, double* y) const {
    // Must come before the loop, which expects longitude and latitude, or CRS units, of the
    // stations' CRS.
    transform(toStations_, n, x, y);
    for (std::size_t i = 0; i < n; ++i) {
        if (geographic_) {
            const double longitudeEast = x[i];
            x[i] = y[i];
            y[i] = -longitudeEast;
        } else {
            x[i] /= crsUnitsPerStationUnit_;
            y[i] /= crsUnitsPerStationUnit_;
        }
    }
}

}  // namespace korvel::prep
