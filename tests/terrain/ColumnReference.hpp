// An independent reference for terrain corrections: the vertical attraction
// at the station of vertical columns between the station level and a
// surface,
//
//     G rho  integral over the plan of (1/r - 1/sqrt(r^2 + h^2)) dA,
//
// with h the surface's height above the station level (columns below it,
// h < 0, attract as much). Written in polar coordinates about the station the
// integrand is bounded and free of cancellation,
//
//     G rho  integral integral h^2 / (s (s + r)) dr dtheta,  s = sqrt(r^2 + h^2),
//
// and it is integrated by Gauss-Legendre quadrature on pieces where it is
// smooth: the angular range of each cell cut at the angles of its corners and
// of the circle's crossings of its edges, and each ray cut into pieces whose
// ends lie at most a fixed ratio apart, so that the variation on the scale of
// |h| next to the station is resolved.
//
// Conventions: positions and elevations in km, densities in g/cm3,
// corrections in mGal (attraction in km times density times korvel's
// gravity factor).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace korvel::test {

// Elevations on a plane grid of nodes: node (i, j) at x = x0 + i dx,
// y = y0 + j dy (dx, dy > 0), i < columns, j < rows. A cell is the rectangle
// between four neighbouring nodes; its surface is the bilinear interpolation
// of their elevations.
struct PlaneGrid {
    double x0Km = 0.0;
    double y0Km = 0.0;
    double dxKm = 0.0;
    double dyKm = 0.0;
    std::int64_t columns = 0;         // nodes along x
    std::int64_t rows = 0;            // nodes along y
    std::vector<double> elevationKm;  // node (i, j) at j * columns + i, km; NaN: no data

    double at(std::int64_t i, std::int64_t j) const {
        return elevationKm[static_cast<std::size_t>(j * columns + i)];
    }
};

// The grid's bilinear surface at (x, y), km; NaN outside the grid or in a
// cell with a node without data.
double bilinearElevation(const PlaneGrid& grid, double xKm, double yKm);

struct ColumnStation {
    double xKm = 0.0;
    double yKm = 0.0;
    double elevationKm = 0.0;  // the station level: the columns' base
    double radiusKm = 0.0;     // the terrain taken into account
    double density = 0.0;      // g/cm3
};

// The quadrature: Gauss-Legendre orders per piece and the radial pieces.
struct QuadratureOrders {
    int angular = 8;  // nodes per angular piece (1 to 64)
    int radial = 8;   // nodes per radial piece (1 to 64)
    // The ends of a radial piece lie at most this ratio apart (distances from
    // the station): a ray from the station is cut geometrically.
    double radialRatio = 2.0;
    // A ray that starts at the station is cut geometrically down to this
    // fraction of its length; the piece below it is one Gauss-Legendre piece
    // (the integrand is at most 1 there).
    double innermostFraction = 1e-8;
};

struct ColumnCorrection {
    double terrainCorrection = 0.0;  // mGal
    // Cells reaching into the circle (nearest point nearer than the radius)
    // with data at their four nodes: integrated, clipped at the circle.
    std::int64_t cells = 0;
    // Cells reaching into the circle with a node without data: left out.
    std::int64_t cellsWithoutData = 0;
};

// The terrain correction of the grid's bilinear surface within the circle of
// the station's radius, as vertical columns from the station level. Cells
// are clipped exactly at the circle; a cell that holds the station (on its
// boundary too) is divided through the station point, the bilinear surface
// kept. Cells with a node without data are left out. The station's elevation
// need not be the surface's there.
ColumnCorrection columnTerrainCorrection(const PlaneGrid& grid, const ColumnStation& station,
                                         const QuadratureOrders& orders = {});

// The same for a surface z(x, y) (km, at positions in km) over the disk of
// the station's radius about it: angularPieces equal sectors, and radial
// pieces that begin at each of radialBreaksKm (the distances from the station
// at which the surface or its slope jumps, as at a ring's edges).
double diskTerrainCorrection(const std::function<double(double xKm, double yKm)>& elevationKm,
                             const ColumnStation& station,
                             const std::vector<double>& radialBreaksKm = {},
                             const QuadratureOrders& orders = {}, int angularPieces = 16);

}  // namespace korvel::test
