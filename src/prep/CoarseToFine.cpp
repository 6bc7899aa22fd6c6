#include "prep/CoarseToFine.hpp"

#include <algorithm>
#include <bit>

namespace korvel::prep {

namespace {

std::uint32_t reverseBits(std::uint32_t value, int bits) {
    std::uint32_t out = 0;
    for (int b = 0; b < bits; ++b) {
        out = (out << 1) | ((value >> b) & 1u);
    }
    return out;
}

}  // namespace

int cellLevel(std::uint32_t row, std::uint32_t column, int levels) {
    const int r = row == 0 ? levels : std::countr_zero(row);
    const int c = column == 0 ? levels : std::countr_zero(column);
    return std::min({r, c, levels});
}

int levelsFor(std::uint32_t rows, std::uint32_t columns) {
    const std::uint32_t n = std::max(rows, columns);
    int levels = 0;
    while ((std::uint64_t{1} << levels) < n)
        ++levels;
    return levels;
}

std::uint64_t coarseToFineKey(std::uint32_t row, std::uint32_t column, int levels) {
    const int level = cellLevel(row, column, levels);
    // Coarsest level first; then rows of the level in bit-reversed order of
    // their index on that level's lattice; then columns from west to east.
    const std::uint64_t rank = static_cast<std::uint64_t>(levels - level);
    const std::uint64_t rowOrder = reverseBits(row >> level, levels - level);
    return (rank << 59) | (rowOrder << 30) | column;
}

}  // namespace korvel::prep
