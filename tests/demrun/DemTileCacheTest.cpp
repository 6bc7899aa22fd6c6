/*
 * Checks that a tile cache fills windows with the raster's own nodes, whatever tiles they cross,
 * while reading the raster as seldom as its memory limit allows. A made-up raster stands behind
 * the cache: a counting reader supplies tiles from a formula, and the filled windows are compared
 * with the same formula. The number of reads then shows whether tiles were kept, dropped, shared
 * between threads or asked for again after a failure.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <set>
#include <thread>
#include <vector>

#include "demrun/DemTileCache.hpp"

namespace korvel::demrun {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A raster of 700 x 530 nodes whose node (c, r) holds c + r / 1000 km.
constexpr std::int64_t COLUMNS = 700, ROWS = 530;
// With r below 1000 the whole part gives the column and the fraction the row, so value(250, 251) =
// 250.251 and a swapped or shifted node shows up. Both sides of a comparison come from this
// function, so they can be compared exactly.
double value(std::int64_t c, std::int64_t r) {
    return static_cast<double>(c) + static_cast<double>(r) / 1000.0;
}

struct CountingReader {
    std::atomic<int> reads{0};
    DemTileCache::TileReader reader() {
        // The reader holds a pointer to this object, which must outlive it. The ends c1 and r1 are
        // exclusive and the nodes go out row by row; the count is atomic because several threads
        // may read at once.
        return [this](std::int64_t c0, std::int64_t r0, std::int64_t c1, std::int64_t r1,
                      std::vector<double>& km, std::string&) {
            ++reads;
            km.clear();
            for (std::int64_t r = r0; r < r1; ++r)
                for (std::int64_t c = c0; c < c1; ++c)
                    km.push_back(value(c, r));
            return true;
        };
    }
};

terrain::DemWindow windowAt(std::int64_t c0, std::int64_t r0, std::int64_t columns,
                            std::int64_t rows) {
    terrain::DemWindow w;
    w.firstColumn = c0;
    w.firstRow = r0;
    w.columns = columns;
    w.rows = rows;
    // Starting from NaN shows which nodes a fill has written, since no node of the raster is NaN.
    w.elevationKm.assign(static_cast<std::size_t>(columns * rows), NaN);
    return w;
}

// Every node of the window from the raster, nodes beyond it left NaN.
void expectRaster(const terrain::DemWindow& w) {
    for (std::int64_t r = w.firstRow; r < w.firstRow + w.rows; ++r) {
        for (std::int64_t c = w.firstColumn; c < w.firstColumn + w.columns; ++c) {
            const bool inside = c >= 0 && r >= 0 && c < COLUMNS && r < ROWS;
            // A failed ASSERT leaves only this helper; the calling test goes on to its next
            // window.
            if (inside)
                ASSERT_EQ(w.at(c, r), value(c, r)) << c << " " << r;
            else
                ASSERT_TRUE(std::isnan(w.at(c, r))) << c << " " << r;
        }
    }
}

TEST(DemTileCache, WindowsAcrossTilesAndEdgesHoldTheRastersNodes) {
    CountingReader counting;
    DemTileCache cache(COLUMNS, ROWS, std::size_t{64} << 20);
    struct Case {
        std::int64_t c0, r0, columns, rows;
    } cases[] = {
        {0, 0, 10, 10},                     // within the first tile
        {250, 250, 20, 20},                 // across four tiles
        {-30, -40, 100, 90},                // beyond the raster's first corner
        {650, 500, 100, 60},                // beyond its last corner
        {-5, -5, COLUMNS + 10, ROWS + 10},  // the whole raster and more
        {800, 10, 5, 5},                    // wholly beyond it
    };
    for (const Case& k : cases) {
        terrain::DemWindow w = windowAt(k.c0, k.r0, k.columns, k.rows);
        std::string message;
        ASSERT_TRUE(cache.fill(w, counting.reader(), message));
        expectRaster(w);
    }
    // 3 x 3 tiles of 256 cover the raster; each was read once.
    EXPECT_EQ(counting.reads.load(), 9);
    // 700 / 256 and 530 / 256 both round up to 3. The raster's 371,000 doubles take about 3 MB, so
    // with this limit no tile has to be dropped.
    EXPECT_EQ(cache.tilesRead(), 9);
}

TEST(DemTileCache, DroppedTilesAreReadAgainWithTheSameValues) {
    CountingReader counting;
    // Room for one tile only.
    DemTileCache cache(COLUMNS, ROWS, 1);
    for (int pass = 0; pass < 2; ++pass) {
        // Nodes 200 to 319 cross the tile edge at 256 both ways, so each pass needs 2 x 2 tiles.
        // Had they been kept, the count would stay at 4.
        terrain::DemWindow w = windowAt(200, 200, 120, 120);
        std::string message;
        ASSERT_TRUE(cache.fill(w, counting.reader(), message));
        expectRaster(w);
    }
    EXPECT_EQ(counting.reads.load(), 8) << "four tiles a pass, none kept for the next";
}

TEST(DemTileCache, ThreadsShareEachTileReadOnce) {
    CountingReader counting;
    DemTileCache cache(COLUMNS, ROWS, std::size_t{64} << 20);
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < 20; ++k) {
                // Columns start at 0 to 592 and rows at 0 to 406, so windows of different threads
                // overlap and some run past the raster's end, but none starts before it. The
                // comparison below therefore clips only the upper ends.
                terrain::DemWindow w = windowAt(37 * ((t + k) % 17), 29 * ((t * k) % 15), 150, 140);
                std::string message;
                if (!cache.fill(w, counting.reader(), message))
                    ++wrong;
                for (std::int64_t r = w.firstRow; r < std::min(w.firstRow + w.rows, ROWS); ++r)
                    for (std::int64_t c = w.firstColumn;
                         c < std::min(w.firstColumn + w.columns, COLUMNS); ++c)
                        if (w.at(c, r) != value(c, r))
                            ++wrong;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    // A tenth read would mean that some tile was read twice.
    EXPECT_LE(counting.reads.load(), 9);
}

TEST(DemTileCache, AFailedReadIsReportedAndTriedAgain) {
    DemTileCache cache(COLUMNS, ROWS, std::size_t{64} << 20);
    int calls = 0;
    auto failing = [&](std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::vector<double>&,
                       std::string& message) {
        ++calls;
        message = "reading the raster failed (a broken block)";
        return false;
    };
    terrain::DemWindow w = windowAt(0, 0, 10, 10);
    std::string message;
    EXPECT_FALSE(cache.fill(w, failing, message));
    EXPECT_EQ(message, "reading the raster failed (a broken block)");
    CountingReader counting;
    // The same window now succeeds with another reader, so the failure must not have been kept as
    // the tile's content. It lies within one tile, hence the single call of the failing reader.
    EXPECT_TRUE(cache.fill(w, counting.reader(), message));
    expectRaster(w);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace korvel::demrun
