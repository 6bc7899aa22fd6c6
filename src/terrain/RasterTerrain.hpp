// The terrain correction of one station taken from a DEM raster's own nodes,
// graded by distance: every cell at full resolution near the station, cells
// merged in aligned blocks of 2 x 2, 4 x 4, ... farther out.
//
// The surface: the raster's nodes (the centres of its pixels) are the
// vertices of its cells; each cell's top is split into four triangles through
// the cell's centre at the mean of its four corners, so that no diagonal is
// chosen. The cell that holds the station is split through the station point,
// at the station's surveyed elevation, and the cells around it are divided
// into sub-cells of the bilinear surface. Blocks far from the station against
// their size are flat-topped prisms at the root mean square of the block's
// height above or below the station level, which keeps the leading term of
// a distant block's attraction, (h / r)^2, exact.
//
// On a curved Earth (RasterStation::earthRadiusKm) every node is placed on
// the sphere (CurvedEarth.hpp) and the correction is taken relative to the
// spherical cap through the station level (Bullard's term C): a triangle
// adds rho (F(top) - F(cap)) over its plan, F the prism from the station
// level to a surface, so that masses above the cap are removed and voids
// below it filled, and terrain above the cap but below the station's horizon
// counts negative; sea water likewise with its own density. A distant block
// is a uniform layer following the Earth, at the elevation whose height
// above the station level at the block's centre is the root mean square of
// the block's heights there, signed as their mean.
//
// Conventions: positions in km east and north of the station in its frame;
// elevations in km above sea level; densities in g/cm3; corrections in mGal.
#pragma once

#include <cstdint>
#include <vector>

#include "common/RadialHistogram.hpp"
#include "gravity/PrismKernel.hpp"

namespace korvel::terrain {

// The raster's nodes around one station, on the raster's own grid: node
// (column, row) of the raster is element (column - firstColumn, row -
// firstRow). Elevations are km above sea level, NaN where the raster has no
// data or the window reaches beyond the raster.
struct DemWindow {
    std::int64_t firstColumn = 0;
    std::int64_t firstRow = 0;
    std::int64_t columns = 0;
    std::int64_t rows = 0;
    std::vector<double> elevationKm;  // rows x columns, row by row

    double at(std::int64_t column, std::int64_t row) const {
        return elevationKm[static_cast<std::size_t>((row - firstRow) * columns +
                                                    (column - firstColumn))];
    }
    bool holds(std::int64_t column, std::int64_t row) const {
        return column >= firstColumn && column < firstColumn + columns && row >= firstRow &&
               row < firstRow + rows;
    }
};

// Where the raster's nodes lie in the station's frame: km east and north of
// the station (true north and true km for geographic rasters).
class NodeFrame {
  public:
    virtual ~NodeFrame() = default;
    virtual void place(std::int64_t column, std::int64_t row, double& eastKm,
                       double& northKm) const = 0;
};

// One station on the raster.
struct RasterStation {
    // The station's place in node coordinates: node (c, r) at column c, row r;
    // fractions between nodes.
    double column = 0.0;
    double row = 0.0;
    double elevationKm = 0.0;   // the surveyed elevation
    double radiusKm = 0.0;      // the terrain taken into account, km
    double rockDensity = 0.0;   // g/cm3
    double waterDensity = 0.0;  // g/cm3
    // The terrain of an annulus only, from this distance (km) to the radius:
    // cells whose centre lies nearer are left out, and the cells next to the
    // station are not refined (the far zone of a coarser raster). 0: the
    // whole circle.
    double innerRadiusKm = 0.0;
    // The radius of the sphere the terrain is placed on (see
    // CurvedEarth.hpp), km; 0: the plane model (vertical prisms between the
    // station level and the surface, in the frame's plane).
    double earthRadiusKm = 0.0;
};

// How the terrain is graded.
struct Grading {
    // A block is taken whole once its nearest distance to the station is at
    // least this many times its size (its longest side).
    double blockDistanceRatio = 4.0;
    // A whole block's flat top is corrected for where within the block its
    // height lies (the first moment of h^2 about the block's centre).
    bool firstMomentCorrection = true;
    // The cells next to the station (the station's cell and its eight
    // neighbours) are divided into this many sub-cells a side.
    int nearSubdivision = 4;
    // The instruction set of the prism batches (tests choose one).
    KernelPath kernelPath = KernelPath::Automatic;
};

enum class RasterStatus {
    Computed,
    NoDemAtStation,  // the station's own cell has no data: not computed
};

struct RasterCorrection {
    RasterStatus status = RasterStatus::Computed;
    double terrainCorrection = 0.0;  // mGal
    RadialHistogram histogram;       // by the centroid distance of each prism
    double demElevationKm = 0.0;     // the DEM's bilinear value at the station (NaN: none)
    double missingFraction = 0.0;    // of the circle's (or annulus's) area, without data
    std::int64_t cells = 0;          // DEM cells taken into account
    std::int64_t prisms = 0;         // prisms evaluated
};

// What a distant block of cells needs of the surface, taken about the
// station level: q = h^2, the square of the height h above or below it,
// integrated over the block (in node units: a cell has area 1) and its first
// moments in the raster's own columns and rows, so that a block's mean of q
// and the offset of q's centroid from the block's centre follow, the same for
// any window. Every term is a sum of squares, or of squares times positions,
// so nothing is lost to cancellation but in the offset, a small correction.
struct BlockMoments {
    double cells = 0.0;
    double h = 0.0;        // integral of h, km x cells
    double q = 0.0;        // integral of h^2, km^2 x cells
    double qColumn = 0.0;  // integral of h^2 x the raster's column
    double qRow = 0.0;     // integral of h^2 x the raster's row
    double lowest = 0.0;   // the lowest node, km (sea below 0)
    bool complete = true;  // every cell of the block has data
};

// The DEM's bilinear elevation (km) at a place in node coordinates (node (c,
// r) at column c, row r), between the four nodes of the cell that holds it;
// NaN where one of them has no data or lies outside the window.
double bilinearElevation(const DemWindow& window, double column, double row);

// A thread's room for one station after another: kept and reused, so that a
// survey allocates only while its windows grow.
class RasterWorkspace {
  public:
    RasterWorkspace();
    ~RasterWorkspace();
    RasterWorkspace(const RasterWorkspace&) = delete;
    RasterWorkspace& operator=(const RasterWorkspace&) = delete;

  private:
    friend RasterCorrection rasterTerrainCorrection(const DemWindow&, const NodeFrame&,
                                                    const RasterStation&, const Grading&,
                                                    RasterWorkspace&);
    // Node positions in the station frame (NaN until placed), window order.
    std::vector<double> east_;
    std::vector<double> north_;
    // The moments of the blocks of every level, each level's blocks row by row.
    std::vector<std::vector<BlockMoments>> levels_;
    PrismBatch batch_;
};

// The terrain correction of `station` from the nodes of `window`, placed by
// `frame`. The window must hold every node of the cells whose centre lies
// within the radius, nodes beyond the raster as NaN (cells with a NaN corner
// count as missing). The blocks are aligned to the raster's own rows and
// columns, so a station's value does not depend on the window's extent.
RasterCorrection rasterTerrainCorrection(const DemWindow& window, const NodeFrame& frame,
                                         const RasterStation& station, const Grading& grading,
                                         RasterWorkspace& workspace);

}  // namespace korvel::terrain
