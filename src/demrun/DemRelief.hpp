// The shaded relief of a DEM behind the stations of a survey map: the raster
// sampled (bilinearly, from a read of at most a few times the image's cells)
// at the centre of every cell of the map's image, shaded as lit from the
// north-west, in greys, and transparent where the DEM holds no data.
#pragma once

#include <ogr_spatialref.h>

#include <string>

#include "batch/MapPlane.hpp"

namespace korvel::demrun {

class DemRelief : public MapRelief {
  public:
    // The DEM at `demPath`; station positions in `stationsCrs` and the
    // station unit `unitCode` (3: geographic); elevations in metres (1) or
    // feet (2).
    DemRelief(std::string demPath, const OGRSpatialReference& stationsCrs, int unitCode,
              int elevationUnitCode);
    std::optional<std::string> reliefPng(MapPanel panel, const MapPlane* plane,
                                         const PanelSquare& square, int pixels) const override;

  private:
    std::string demPath_;
    OGRSpatialReference stationsCrs_;
    int unitCode_;
    int elevationUnitCode_;
};

}  // namespace korvel::demrun
