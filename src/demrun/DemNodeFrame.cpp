/*
 * Places DEM nodes in a station's frame, either one by one through the position mapping or from
 * tables worked out for a window. When rows and columns separate, prepare fills one table by row
 * and two by column, and place combines them. Outside that window, or without separation, place
 * takes the full path through stationPosition. The DEM, mapping and frame are held by reference
 * and must outlive the object.
 */
#include "demrun/DemNodeFrame.hpp"

#include <cmath>
#include <limits>

namespace korvel::demrun {

DemNodeFrame::DemNodeFrame(const prep::DemRaster& dem, const prep::PositionMapping& mapping,
                           double demShift, const StationFrame& frame)
    : dem_(dem), mapping_(mapping), shift_(demShift), frame_(frame) {
    separable_ =
        frame.isGeographic() && dem.crs().IsGeographic() && dem.northUp() && !mapping.transforms();
}

void DemNodeFrame::stationPosition(std::int64_t column, std::int64_t row, double& x,
                                   double& y) const {
    // NaN is set first and stays for a node beyond the limit, where the casts to int below could
    // not hold the index.
    x = std::numeric_limits<double>::quiet_NaN();
    y = x;
    // Rasters have fewer than 2^31 rows and columns; nodes beyond them are
    // only ever a window's margin.
    constexpr std::int64_t LIMIT = 2000000000;
    if (std::abs(column) < LIMIT && std::abs(row) < LIMIT) {
        dem_.cellCentre(static_cast<int>(row), static_cast<int>(column), x, y);
        // The shift belongs to the DEM's coordinates, so it has to come off before the mapping to
        // the station's units.
        x -= shift_;
        mapping_.toStations(1, &x, &y);
    }
}

// The ranges are half open, and a new call replaces the earlier window.
void DemNodeFrame::prepare(std::int64_t c0, std::int64_t r0, std::int64_t c1, std::int64_t r1) {
    if (!separable_)
        return;
    c0_ = c0;
    r0_ = r0;
    rho_.resize(static_cast<std::size_t>(r1 - r0));
    sinTheta_.resize(static_cast<std::size_t>(c1 - c0));
    cosTheta_.resize(static_cast<std::size_t>(c1 - c0));
    double latitude = 0.0, longitude = 0.0;
    for (std::int64_t r = r0; r < r1; ++r) {
        stationPosition(c0, r, latitude, longitude);
        rho_[static_cast<std::size_t>(r - r0)] = frame_.lambertRadius(latitude);
    }
    // Row r0 serves for all columns, since longitude doesn't depend on the row here; the latitude
    // it yields is ignored.
    for (std::int64_t c = c0; c < c1; ++c) {
        stationPosition(c, r0, latitude, longitude);
        const double theta = frame_.lambertAngle(longitude);
        sinTheta_[static_cast<std::size_t>(c - c0)] = std::sin(theta);
        cosTheta_[static_cast<std::size_t>(c - c0)] = std::cos(theta);
    }
}

void DemNodeFrame::place(std::int64_t column, std::int64_t row, double& eastKm,
                         double& northKm) const {
    PlanePosition p;
    const std::int64_t c = column - c0_;
    const std::int64_t r = row - r0_;
    // With columns 100 to 149 prepared, column 149 has index 49 and uses the tables; column 150
    // has index 50, equal to the size, and is placed directly. Before prepare the tables are
    // empty, so the direct path is taken.
    if (separable_ && c >= 0 && r >= 0 && c < static_cast<std::int64_t>(sinTheta_.size()) &&
        r < static_cast<std::int64_t>(rho_.size())) {
        const auto i = static_cast<std::size_t>(c);
        p = frame_.localOfLambert(rho_[static_cast<std::size_t>(r)], sinTheta_[i], cosTheta_[i]);
    } else {
        double x = 0.0, y = 0.0;
        stationPosition(column, row, x, y);
        p = frame_.localOf(x, y);
    }
    eastKm = p.x;
    northKm = p.y;
}

}  // namespace korvel::demrun
