// The shading of a relief lit from the north-west: how brightly a grid of
// elevations reflects a sun at azimuth 315 degrees and 45 degrees above the
// horizon, its slopes taken by Horn's weighted differences of the eight
// neighbours of each cell.
#pragma once

#include <vector>

namespace korvel {

// The shade of each cell of a grid of `columns` x `rows` elevations (row by
// row from the north, km, NaN for no data) whose cells are `cellKm` apart:
// the cosine of the angle between the surface's normal and the sun, 0 for a
// slope turned away from it, NaN for a cell without data. A neighbour
// beyond the grid or without data counts as the cell itself.
std::vector<double> hillshade(const std::vector<double>& elevationKm, int columns, int rows,
                              double cellKm);

}  // namespace korvel
