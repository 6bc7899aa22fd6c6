// The far zone's raster when the run names none: the DEM itself, averaged
// over blocks of cells so that a far zone's window stays small. A virtual
// raster of GDAL's (VRT) reads the DEM and averages each block as it is read
// (cells without data left out of the mean, the mean taken by GDAL in single
// precision: 0.1 mm a km of elevation); it is given to GDAL as its text, so
// nothing is written.
#pragma once

#include <string>
#include <variant>

namespace korvel::demrun {

// Nodes a side of the far zone's window the averaging aims at: about
// 512 x 512 nodes, whatever the DEM's resolution.
inline constexpr double FAR_WINDOW_NODES_A_SIDE = 512.0;

struct CoarserRaster {
    std::string path;  // the DEM's path or the virtual raster's text
    int factor = 1;    // cells of the DEM a side of one of its cells
};

// The raster of `demPath` averaged for a far zone reaching `outerRadiusKm`
// (the DEM itself where its cells are coarse enough already); a message
// naming the file when GDAL cannot read it.
std::variant<CoarserRaster, std::string> coarserRaster(const std::string& demPath,
                                                       double outerRadiusKm);

}  // namespace korvel::demrun
