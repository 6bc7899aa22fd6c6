// The order in which the cells of a raster are written to the elevation file.
//
// korvel takes a station's points in file order up to its capacity. Written
// row by row, a dense DEM would fill a station's capacity with the northern
// part of its circle. Written from coarse to fine, every station first meets
// the cells of every 2^L-th row and column, then those that every 2^(L-1)-th
// row and column add, and so on: the points it keeps are an evenly thinned
// set over its whole circle at the finest level that fits. Within a level the
// rows come in bit-reversed order, so that a level cut short by the capacity
// is still spread from north to south.
#pragma once

#include <cstdint>

namespace korvel::prep {

// The coarse-to-fine key of cell (row, column) of a raster whose rows and
// columns are numbered from 0 and number fewer than 2^levels: cells in
// ascending key order are in coarse-to-fine order. levels at most 29.
std::uint64_t coarseToFineKey(std::uint32_t row, std::uint32_t column, int levels);

// The level of a cell: the largest k (at most levels) such that 2^k divides
// both row and column; 0 divides by everything.
int cellLevel(std::uint32_t row, std::uint32_t column, int levels);

// The number of levels for a raster: the smallest L with 2^L >= max(rows, columns).
int levelsFor(std::uint32_t rows, std::uint32_t columns);

}  // namespace korvel::prep
