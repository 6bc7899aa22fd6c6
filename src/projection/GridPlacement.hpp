// Placement of a station's regular elevation grid around the station.
//
// Grid type 1 is 12 x 12 points at 0.5 km; grid type 2 is the same grid with its
// central 4 x 4 points replaced by 16 x 16 points at 0.125 km over the same 2 km
// square. The grid is located by the station (its centre) and its first point
// (row 1, column 1, the north-west corner); the direction from the corner to the
// station gives the grid's rotation against north.
#pragma once

#include "common/PointSet.hpp"
#include "common/StationHeader.hpp"
#include "projection/StationFrame.hpp"

namespace korvel {

// How grid placement came out.
enum class GridPlacement {
    Placed,
    LocationError,  // the corner is not 3.84 to 3.94 km from the station
    Rotated,        // the corner is not north-west of the station (south of it, or east)
};

// Spacing of the 12 x 12 outer grid, km.
inline constexpr double GRID_SPACING = 0.5;
// Spacing of the 16 x 16 inner grid of type 2, km (a quarter of GRID_SPACING).
inline constexpr double INNER_GRID_SPACING = 0.125;
// Smallest accepted station-to-corner distance, km (inclusive).
inline constexpr double CORNER_DISTANCE_MIN = 3.84;
// Largest accepted station-to-corner distance, km (inclusive).
inline constexpr double CORNER_DISTANCE_MAX = 3.94;
// Turns the corner direction into the grid rotation, rad: nominal pi/4 as held (0.78539815).
inline constexpr double GRID_ROTATION_OFFSET = 0.78539815;
// Distance from outer point (4, J) to the first point of row J's inner block, km
// (nominally the offset 0.3125 km along the row and 0.1875 km toward the north edge).
inline constexpr double INNER_ORIGIN_DISTANCE = 0.36443;
// Direction of that offset from the grid's row direction, rad (nominally atan(0.1875 / 0.3125)).
inline constexpr double INNER_ORIGIN_ANGLE = 0.5404195;

// Points per side of the outer grid.
inline constexpr int OUTER_GRID_SIZE = 12;
// Points per side of the inner grid of type 2.
inline constexpr int INNER_GRID_SIZE = 16;
// First and last outer row (and column) covered by the inner grid of type 2.
inline constexpr int INNER_BLOCK_FIRST = 5;
inline constexpr int INNER_BLOCK_LAST = 8;
// Inner rows belonging to one outer row.
inline constexpr int INNER_ROWS_PER_OUTER_ROW = INNER_GRID_SIZE / 4;
// Entries of a type 1 and of a type 2 grid.
inline constexpr int GRID_OUTER_POINT_COUNT = OUTER_GRID_SIZE * OUTER_GRID_SIZE;  // 144
inline constexpr int GRID_WITH_INNER_POINT_COUNT =
    GRID_OUTER_POINT_COUNT - 16 + INNER_GRID_SIZE * INNER_GRID_SIZE;  // 384

// Places the grid of one station.
//
// Reads station.x, y, gridX, gridY (in unitCode; latitude and longitude in
// degrees, longitude positive west, when unitCode is 3), unitCode (1-6),
// elevationUnitCode (1-2), gridType (1 or 2) and stationXkm, stationYkm (the
// station's plane position in km). A geographic grid is placed in the station's
// local frame `frame` (the frame of this station): the station at its origin,
// the corner at its local position, so that the grid lies true to scale and to
// north around the station. Other units are placed in the station's plane.
//
// On entry points.z[1..144] (type 1) or [1..384] (type 2) hold the grid
// elevations as read, in file order. When the grid is placed those entries
// receive x, y in km east and north of the station and z in km. When it is
// refused the point set is not touched. pointCount and gridPointCount are
// never changed.
GridPlacement placeGrid(const StationHeader& station, PointSet& points, const StationFrame& frame);

}  // namespace korvel
