// A window of a GDAL raster's nodes round a station as a plane grid for the
// column reference: km east and north of the station, elevations in km.
//
// The raster's nodes are its pixel centres: node (c, r) lies at the centre of
// pixel column c, row r (row 0 the northernmost). The grid's node (i, j) is
// the raster's node (firstColumn + i, lastRow - j), at
//
//     east  = (column - stationColumn) * dxKm,
//     north = (stationRow - row) * dyKm,
//
// which is the whole frame: a terrain model under test reproduces the same
// surface by placing the nodes by these two lines.
//
// Projected rasters (north up, no rotation) are exact: the CRS's own plane,
// its linear unit converted to km.
//
// Geographic rasters are placed in a local equirectangular frame about the
// station, with the ellipsoid's radii of curvature at the station's latitude
// (the meridian's M and the prime vertical's N): east = N cos(lat0) dlon,
// north = M dlat. It agrees with the true station frame (distances and
// azimuths on the ellipsoid) to first order; the second-order differences
// are the east scale away from the station's parallel, which changes by
// -tan(lat0) * north / M (-0.12 % 10 km north at 37.5 deg), and the
// meridians' convergence, a rotation of the east-west lines by about
// dlon * sin(lat0) (0.07 deg 10 km east at 37.5 deg).
//
// Elevations are read as metres (the band's scale and offset applied), the
// raster's no-data value and nodes beyond the raster as NaN.
#pragma once

#include <cstdint>
#include <string>

#include "tests/terrain/ColumnReference.hpp"

namespace korvel::test {

struct RasterPlaneGrid {
    PlaneGrid grid;                // km east and north of the station (the station at 0, 0)
    std::int64_t firstColumn = 0;  // raster column of grid column i = 0
    std::int64_t lastRow = 0;      // raster row of grid row j = 0 (the window's southernmost)
    double stationColumn = 0.0;    // the station in node coordinates (fractions between nodes)
    double stationRow = 0.0;
    std::int64_t rasterColumns = 0;  // the whole raster's size
    std::int64_t rasterRows = 0;
};

// The result of a read: the window, or a message naming the file and the cause.
struct RasterRead {
    bool ok = false;
    RasterPlaneGrid window;
    std::string error;
};

// The square window of nodes reaching reachKm (and one node more) on every
// side of the station at (easting, northing), in the units of the raster's
// projected CRS.
RasterRead readProjectedWindow(const std::string& path, double easting, double northing,
                               double reachKm);

// The same for a geographic raster (degrees, longitude east) about the
// station at (latitude, longitude), in the local equirectangular frame.
RasterRead readGeographicWindow(const std::string& path, double latitudeDeg, double longitudeDeg,
                                double reachKm);

}  // namespace korvel::test
