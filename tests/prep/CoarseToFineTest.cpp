#include "prep/CoarseToFine.hpp"

#include <algorithm>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace korvel::prep {
namespace {

TEST(CoarseToFine, LevelsOfCells) {
    const struct {
        std::uint32_t row, column;
        int levels, level;
    } cases[] = {
        {0, 0, 6, 6}, {0, 8, 6, 3}, {12, 8, 6, 2}, {5, 0, 6, 0}, {64, 128, 6, 6}, {6, 4, 6, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cellLevel(c.row, c.column, c.levels), c.level) << c.row << " " << c.column;
    EXPECT_EQ(levelsFor(1, 1), 0);
    EXPECT_EQ(levelsFor(37, 53), 6);
    EXPECT_EQ(levelsFor(64, 2), 6);
    EXPECT_EQ(levelsFor(65, 2), 7);
}

// In key order, the first cells are exactly those of every 2^k-th row and
// column, for every k: each prefix of the file is an evenly thinned raster.
TEST(CoarseToFine, EveryPrefixOfALevelIsAThinnedRaster) {
    const std::uint32_t rows = 37;
    const std::uint32_t columns = 53;
    const int levels = levelsFor(rows, columns);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> cells;
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < columns; ++c)
            cells.push_back({r, c});
    std::sort(cells.begin(), cells.end(), [&](const auto& a, const auto& b) {
        return coarseToFineKey(a.first, a.second, levels) <
               coarseToFineKey(b.first, b.second, levels);
    });
    std::set<std::uint64_t> keys;
    for (const auto& [r, c] : cells)
        keys.insert(coarseToFineKey(r, c, levels));
    EXPECT_EQ(keys.size(), cells.size()) << "two cells share a key";
    for (int k = levels; k >= 0; --k) {
        const std::uint32_t step = 1u << k;
        const std::size_t n = ((rows + step - 1) / step) * ((columns + step - 1) / step);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const bool onLattice = cells[i].first % step == 0 && cells[i].second % step == 0;
            ASSERT_EQ(onLattice, i < n) << "level " << k << " cell " << i;
        }
    }
    // Within the finest level the rows alternate between the north and the
    // south half, so that a level cut short is spread over the raster.
    const std::size_t coarser = ((rows + 1) / 2) * ((columns + 1) / 2);
    EXPECT_LT(cells[coarser].first, rows / 2);
    const std::uint32_t firstRow = cells[coarser].first;
    const auto second = std::find_if(cells.begin() + coarser, cells.end(),
                                     [&](const auto& cell) { return cell.first != firstRow; });
    EXPECT_GT(second->first, rows / 2);
}

}  // namespace
}  // namespace korvel::prep
