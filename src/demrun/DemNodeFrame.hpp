// Where a DEM raster's nodes (its pixel centres) lie in a station's frame, by
// the rules korvel places the cells of an elevation file by: the node in the
// DEM's coordinate reference system, then in the station's units (metres,
// feet, ... of the stations' CRS, or latitude and longitude), then in the
// station's frame (km east and north; for geographic stations through the
// program's Lambert cone, true to north and scale at the station).
#pragma once

#include <cstdint>
#include <vector>

#include "prep/DemRaster.hpp"
#include "prep/PositionMapping.hpp"
#include "projection/StationFrame.hpp"
#include "terrain/RasterTerrain.hpp"

namespace korvel::demrun {

class DemNodeFrame : public terrain::NodeFrame {
  public:
    // demShift: the turn of longitude added to the station's positions in the
    // DEM's CRS (a 0-360 degree raster), taken off again for its nodes.
    DemNodeFrame(const prep::DemRaster& dem, const prep::PositionMapping& mapping, double demShift,
                 const StationFrame& frame);

    // Prepares the nodes of columns c0..c1 - 1 and rows r0..r1 - 1: where the
    // raster is in latitude and longitude of the stations' own datum, north
    // up, and the station geographic, a node's latitude depends on its row
    // alone and its longitude on its column alone, and so do the parts of
    // its place on the cone; they are computed once a row and once a column
    // (the same bits as a node placed on its own).
    void prepare(std::int64_t c0, std::int64_t r0, std::int64_t c1, std::int64_t r1);

    void place(std::int64_t column, std::int64_t row, double& eastKm,
               double& northKm) const override;

  private:
    // The node's position in the station's units (latitude and longitude
    // positive west for geographic stations), NaN beyond the int range.
    void stationPosition(std::int64_t column, std::int64_t row, double& x, double& y) const;

    const prep::DemRaster& dem_;
    const prep::PositionMapping& mapping_;
    double shift_;
    const StationFrame& frame_;
    bool separable_ = false;
    // Prepared parts: the plane radius of each row's parallel, the sine and
    // cosine of the cone's angle at each column's meridian.
    std::int64_t c0_ = 0, r0_ = 0;
    std::vector<double> rho_, sinTheta_, cosTheta_;
};

}  // namespace korvel::demrun
