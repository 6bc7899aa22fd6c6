#include "projection/GridPlacement.hpp"

#include <cmath>

#include "common/Units.hpp"

namespace korvel {

namespace {

// The placed grid's frame: the corner's absolute plane position, the station's
// plane position that positions are taken relative to, and the two step vectors
// of the outer grid (one column east adds (c, s), one row south adds (s, -c)).
struct GridFrame {
    double cornerX;
    double cornerY;
    double stationX;
    double stationY;
    double alpha;  // rotation, rad, counter-clockwise; 0 for a grid aligned with north
    double c;      // GRID_SPACING * cos alpha
    double s;      // GRID_SPACING * sin alpha
};

// Writes outer point (column i, row j) into entry k, converting its elevation.
void placeOuterPoint(const GridFrame& g, int i, int j, double elevationFactor, PointSet& points,
                     int k) {
    points.x[k] = g.cornerX + (i - 1) * g.c + (j - 1) * g.s - g.stationX;
    points.y[k] = g.cornerY + (i - 1) * g.s - (j - 1) * g.c - g.stationY;
    points.z[k] = points.z[k] * elevationFactor;
}

// Writes outer columns first..last of row j from entry k on; returns the next entry.
int placeOuterRun(const GridFrame& g, int j, int first, int last, double elevationFactor,
                  PointSet& points, int k) {
    for (int i = first; i <= last; ++i) {
        placeOuterPoint(g, i, j, elevationFactor, points, k++);
    }
    return k;
}

// Writes the inner rows belonging to outer row j (INNER_ROWS_PER_OUTER_ROW rows of
// INNER_GRID_SIZE points) from entry k on; returns the next entry.
int placeInnerBlock(const GridFrame& g, int j, double elevationFactor, PointSet& points, int k) {
    // Inner origin: outer point (4, j) moved by the offset to the centre of the
    // first sub-cell of the block.
    const double originX = g.cornerX + 3 * g.c + (j - 1) * g.s +
                           INNER_ORIGIN_DISTANCE * std::cos(g.alpha + INNER_ORIGIN_ANGLE);
    const double originY = g.cornerY + 3 * g.s - (j - 1) * g.c +
                           INNER_ORIGIN_DISTANCE * std::sin(g.alpha + INNER_ORIGIN_ANGLE);
    // Inner steps are a quarter of the outer ones: (m - 1) * c / 4 is written as
    // ((m - 1) * c) / 4, which equals (m - 1) * (c / 4) bit for bit.
    for (int kk = 1; kk <= INNER_ROWS_PER_OUTER_ROW; ++kk) {
        for (int m = 1; m <= INNER_GRID_SIZE; ++m) {
            points.x[k] = originX + (m - 1) * g.c / 4.0 + (kk - 1) * g.s / 4.0 - g.stationX;
            points.y[k] = originY + (m - 1) * g.s / 4.0 - (kk - 1) * g.c / 4.0 - g.stationY;
            points.z[k] = points.z[k] * elevationFactor;
            ++k;
        }
    }
    return k;
}

}  // namespace

GridPlacement placeGrid(const StationHeader& station, PointSet& points, const StationFrame& frame) {
    // Positions in km of the station (x1, y1) and of the grid corner (x2, y2),
    // and the station position (xs, ys) the placed points are taken relative to.
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double xs = 0.0;
    double ys = 0.0;
    if (frame.isGeographic()) {
        // In the station's local frame: the station is the origin, and the corner
        // lies where it lies on the ground, true to scale and to north.
        const PlanePosition corner = frame.localOf(station.gridX, station.gridY);
        x2 = corner.x;
        y2 = corner.y;
    } else {
        const double kmPerUnit = KM_PER_UNIT[station.unitCode];
        x1 = station.x * kmPerUnit;
        y1 = station.y * kmPerUnit;
        x2 = station.gridX * kmPerUnit;
        y2 = station.gridY * kmPerUnit;
        xs = station.stationXkm;
        ys = station.stationYkm;
    }

    // Everything is decided before the point set is written.
    const double dx = x1 - x2;
    const double dy = y1 - y2;
    const double distance = std::sqrt(dx * dx + dy * dy);
    if (!(distance >= CORNER_DISTANCE_MIN && distance <= CORNER_DISTANCE_MAX)) {
        return GridPlacement::LocationError;
    }
    // The corner must lie in the north-west quadrant of the station. South of it
    // (dy > 0) is refused. East of it (dx < 0) the rotation rule below would lay
    // the grid out away from the station, so it is refused as well.
    if (dy > 0.0 || dx < 0.0) {
        return GridPlacement::Rotated;
    }

    // Rotation: beta = atan(dy/dx) lies in -90..0 degrees for a corner north-west
    // of the station; a corner exactly north-west gives alpha = 0. A corner exactly
    // north (dx = 0) is the limit beta = -90 degrees, i.e. alpha = -pi/4 as held.
    double alpha = 0.0;
    if (dx == 0.0) {
        alpha = -GRID_ROTATION_OFFSET;
    } else {
        const double beta = std::atan(dy / dx);
        alpha = beta + GRID_ROTATION_OFFSET;
    }

    const GridFrame g{
        x2, y2, xs, ys, alpha, GRID_SPACING * std::cos(alpha), GRID_SPACING * std::sin(alpha)};
    const double elevationFactor = KM_PER_UNIT[station.elevationUnitCode];

    int k = 1;
    if (station.gridType == GRID_OUTER) {
        for (int j = 1; j <= OUTER_GRID_SIZE; ++j) {
            k = placeOuterRun(g, j, 1, OUTER_GRID_SIZE, elevationFactor, points, k);
        }
        return GridPlacement::Placed;
    }
    // Grid type 2, in file order: each outer row J of the inner block carries, after
    // its outer columns 1-4, the inner rows belonging to it, then columns 9-12.
    for (int j = 1; j <= OUTER_GRID_SIZE; ++j) {
        if (j < INNER_BLOCK_FIRST || j > INNER_BLOCK_LAST) {
            k = placeOuterRun(g, j, 1, OUTER_GRID_SIZE, elevationFactor, points, k);
            continue;
        }
        k = placeOuterRun(g, j, 1, INNER_BLOCK_FIRST - 1, elevationFactor, points, k);
        k = placeInnerBlock(g, j, elevationFactor, points, k);
        k = placeOuterRun(g, j, INNER_BLOCK_LAST + 1, OUTER_GRID_SIZE, elevationFactor, points, k);
    }
    return GridPlacement::Placed;
}

}  // namespace korvel
