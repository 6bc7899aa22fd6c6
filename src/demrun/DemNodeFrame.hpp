// Where a DEM raster's nodes (its pixel centres) lie in a station's frame, by
// the rules korvel places the cells of an elevation file by: the node in the
// DEM's coordinate reference system, then in the station's units (metres,
// feet, ... of the stations' CRS, or latitude and longitude), then in the
// station's frame (km east and north; for geographic stations through the
// program's Lambert cone, true to north and scale at the station).
#pragma once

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
                 const StationFrame& frame)
        : dem_(dem), mapping_(mapping), shift_(demShift), frame_(frame) {}

    void place(std::int64_t column, std::int64_t row, double& eastKm,
               double& northKm) const override;

  private:
    const prep::DemRaster& dem_;
    const prep::PositionMapping& mapping_;
    double shift_;
    const StationFrame& frame_;
};

}  // namespace korvel::demrun
