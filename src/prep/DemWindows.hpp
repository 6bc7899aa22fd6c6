// Windows of the DEM's raster around stations and their samples: which rows
// and columns of cells a station's reach or a set of bilinear samples needs.
#pragma once

#include <cstddef>
#include <vector>

#include "prep/DemRaster.hpp"
#include "prep/PositionMapping.hpp"
#include "projection/StationFrame.hpp"

namespace korvel::prep {

// Station positions to the DEM's CRS, in place, moved by the station's turn
// of longitude (see PreparedStation::demShift).
void toDem(const PositionMapping& mapping, double shift, std::size_t n, double* x, double* y);

// The window of the raster within `reachKm` of a station (positions in the
// station's units, unitCode 1-6), one cell more on every side for the
// bilinear neighbours; empty when no position around it maps into the DEM's
// CRS. `clipped`, when given, tells whether the circle reaches beyond the
// raster.
PixelWindow windowAround(const StationPosition& p, double shift, double reachKm, int unitCode,
                         const PositionMapping& mapping, const DemRaster& dem,
                         bool* clipped = nullptr);

// The window holding the cells that bilinear interpolations at these DEM
// positions need: the pixels of the positions and two more on every side.
// Positions that are not finite are passed over.
PixelWindow windowOfSamples(const std::vector<double>& xs, const std::vector<double>& ys,
                            const DemRaster& dem);

// A geographic cell's longitude (y, degrees) within half a turn of its
// station's; a projected cell's y as it is.
double unrolledNear(double y, double stationY, bool geographic);

}  // namespace korvel::prep
