#include "run/RecordCellIndex.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "run/WorkInPieces.hpp"

namespace korvel {

namespace {

// Average number of records per cell the index aims at (records).
constexpr std::size_t RECORDS_PER_CELL = 64;
// Largest number of cells of one index (cells).
constexpr std::size_t MAX_CELLS = std::size_t{1} << 22;
// Records sampled to place the cells (records).
constexpr std::size_t CELL_SAMPLE_SIZE = 1 << 16;
// Fraction of the sampled positions left outside the cells on each side: a few
// stray points far away do not stretch the cells; they go to the edge cells.
constexpr double CELL_TRIM_FRACTION = 0.001;
// Fewest records sorted by a thread of their own (records). A piece also
// takes at least as many records as there are cells, so that its table of
// counts per cell is no larger than its records.
constexpr std::size_t MIN_RECORDS_PER_PIECE = std::size_t{1} << 16;

// The value below which `fraction` of the values lie (values reordered).
double quantile(std::vector<double>& values, double fraction) {
    const std::size_t k =
        static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

// The extent [low, high] of most of the values.
void trimmedExtent(std::vector<double>& sample, double& low, double& high) {
    if (sample.size() < static_cast<std::size_t>(1.0 / CELL_TRIM_FRACTION)) {
        const auto [lo, hi] = std::minmax_element(sample.begin(), sample.end());
        low = *lo;
        high = *hi;
        return;
    }
    low = quantile(sample, CELL_TRIM_FRACTION);
    high = quantile(sample, 1.0 - CELL_TRIM_FRACTION);
}

}  // namespace

std::int32_t RecordCellIndex::cellX(double x) const {
    const double t = (x - originX_) * cellsPerKmX_;
    if (!(t >= 0.0))
        return 0;
    if (t >= static_cast<double>(nx_))
        return nx_ - 1;
    return static_cast<std::int32_t>(t);
}

std::int32_t RecordCellIndex::cellY(double y) const {
    const double t = (y - originY_) * cellsPerKmY_;
    if (!(t >= 0.0))
        return 0;
    if (t >= static_cast<double>(ny_))
        return ny_ - 1;
    return static_cast<std::int32_t>(t);
}

RecordCellIndex RecordCellIndex::build(std::span<const double> x, std::span<const double> y,
                                       int threads) {
    RecordCellIndex index;
    index.place(x, y, threads);
    return index;
}

void RecordCellIndex::place(std::span<const double> x, std::span<const double> y, int threads) {
    const std::size_t n = x.size();
    auto finite = [&](std::size_t r) { return std::isfinite(x[r]) && std::isfinite(y[r]); };

    // Place the cells over most of the positions, from a sample.
    std::vector<double> sampleX;
    std::vector<double> sampleY;
    const std::size_t stride = std::max<std::size_t>(1, n / CELL_SAMPLE_SIZE);
    for (std::size_t r = 0; r < n; r += stride) {
        if (finite(r)) {
            sampleX.push_back(x[r]);
            sampleY.push_back(y[r]);
        }
    }
    double lowX = 0.0, highX = 0.0, lowY = 0.0, highY = 0.0;
    if (!sampleX.empty()) {
        trimmedExtent(sampleX, lowX, highX);
        trimmedExtent(sampleY, lowY, highY);
    }
    double spanX = highX - lowX;
    double spanY = highY - lowY;
    if (!(spanX > 0.0) || !std::isfinite(spanX))
        spanX = 0.0;
    if (!(spanY > 0.0) || !std::isfinite(spanY))
        spanY = 0.0;

    // Cells of about equal sides, RECORDS_PER_CELL records each on average.
    const std::size_t cells = std::clamp<std::size_t>(n / RECORDS_PER_CELL, 1, MAX_CELLS);
    const double c = static_cast<double>(cells);
    std::size_t nx = 1;
    std::size_t ny = 1;
    if (spanX > 0.0 && spanY > 0.0) {
        const double aspect = std::clamp(spanX / spanY, 1.0 / c, c);
        nx = std::clamp<std::size_t>(static_cast<std::size_t>(std::llround(std::sqrt(c * aspect))),
                                     1, cells);
        ny = std::max<std::size_t>(1, cells / nx);
    } else if (spanX > 0.0) {
        nx = cells;
    } else if (spanY > 0.0) {
        ny = cells;
    }
    nx_ = static_cast<std::int32_t>(nx);
    ny_ = static_cast<std::int32_t>(ny);
    originX_ = lowX;
    originY_ = lowY;
    cellsPerKmX_ = spanX > 0.0 ? static_cast<double>(nx) / spanX : 0.0;
    cellsPerKmY_ = spanY > 0.0 ? static_cast<double>(ny) / spanY : 0.0;

    // Counting sort by cell; records keep file order within a cell. A record
    // whose position is not finite (a huge value times the unit's factor) is left
    // out: its distance from a station at a finite position is infinite, and
    // stations elsewhere are gathered by a scan.
    //
    // The records are sorted in pieces of consecutive records at the same
    // time: each piece counts its records per cell, and the records of piece
    // k go into each cell after those of the pieces before it, so the order
    // within a cell is file order for any number of pieces.
    const std::size_t cellCount = nx * ny;
    const std::size_t pieces = pieceCount(n, threads, std::max(MIN_RECORDS_PER_PIECE, cellCount));
    auto pieceBegin = [&](std::size_t k) { return n * k / pieces; };
    // Written by the counting threads, as the index below by the sorting
    // ones (see UninitializedVector).
    UninitializedVector<std::uint32_t> cellOf(n);
    // counts[k * cellCount + cell]: records of piece k in the cell, then the
    // place of the first of them.
    std::vector<std::uint32_t> counts(pieces * cellCount, 0);
    atTheSameTime(pieces, [&](std::size_t k) {
        std::uint32_t* const count = counts.data() + k * cellCount;
        for (std::size_t r = pieceBegin(k); r < pieceBegin(k + 1); ++r) {
            if (!finite(r)) {
                cellOf[r] = static_cast<std::uint32_t>(cellCount);
                continue;
            }
            const std::size_t cell =
                static_cast<std::size_t>(cellY(y[r])) * nx + static_cast<std::size_t>(cellX(x[r]));
            cellOf[r] = static_cast<std::uint32_t>(cell);
            ++count[cell];
        }
    });
    std::vector<std::uint32_t> start(cellCount + 1, 0);
    std::uint32_t placed = 0;
    for (std::size_t cell = 0; cell < cellCount; ++cell) {
        start[cell] = placed;
        for (std::size_t k = 0; k < pieces; ++k) {
            const std::uint32_t c = counts[k * cellCount + cell];
            counts[k * cellCount + cell] = placed;
            placed += c;
        }
    }
    start[cellCount] = placed;

    record_.resize(placed);
    px_.resize(placed);
    py_.resize(placed);
    atTheSameTime(pieces, [&](std::size_t k) {
        std::uint32_t* const next = counts.data() + k * cellCount;
        for (std::size_t r = pieceBegin(k); r < pieceBegin(k + 1); ++r) {
            const std::uint32_t cell = cellOf[r];
            if (cell == cellCount)
                continue;
            const std::uint32_t i = next[cell]++;
            record_[i] = static_cast<std::uint32_t>(r + 1);
            px_[i] = x[r];
            py_[i] = y[r];
        }
    });
    // The box of each cell's records, cells in pieces.
    cellBox_.assign(cellCount, CellBox{});
    const std::size_t cellPieces = std::min(pieces, std::max<std::size_t>(cellCount, 1));
    atTheSameTime(cellPieces, [&](std::size_t k) {
        constexpr double INF = std::numeric_limits<double>::infinity();
        for (std::size_t cell = cellCount * k / cellPieces; cell < cellCount * (k + 1) / cellPieces;
             ++cell) {
            CellBox box{INF, -INF, INF, -INF};
            for (std::uint32_t i = start[cell]; i < start[cell + 1]; ++i) {
                box.minX = std::min(box.minX, px_[i]);
                box.maxX = std::max(box.maxX, px_[i]);
                box.minY = std::min(box.minY, py_[i]);
                box.maxY = std::max(box.maxY, py_[i]);
            }
            cellBox_[cell] = box;
        }
    });
    cellStart_ = std::move(start);
}

std::vector<std::size_t> RecordCellIndex::cellsNear(std::span<const PlanePosition> centres,
                                                    double reach) const {
    const double reachSquared = reach * reach;
    // The cells of each search square (one cell more on each side) whose
    // records' bounding box comes within reach of the centre; each cell once.
    std::vector<std::size_t> cells;
    for (const PlanePosition& centre : centres) {
        const double sx = centre.x;
        const double sy = centre.y;
        if (!(std::isfinite(sx) && std::isfinite(sy)))
            continue;
        const std::int32_t i0 = std::max(0, cellX(sx - reach) - 1);
        const std::int32_t i1 = std::min(nx_ - 1, cellX(sx + reach) + 1);
        const std::int32_t j0 = std::max(0, cellY(sy - reach) - 1);
        const std::int32_t j1 = std::min(ny_ - 1, cellY(sy + reach) + 1);
        for (std::int32_t j = j0; j <= j1; ++j) {
            for (std::int32_t i = i0; i <= i1; ++i) {
                const std::size_t cell =
                    static_cast<std::size_t>(j) * static_cast<std::size_t>(nx_) +
                    static_cast<std::size_t>(i);
                if (cellStart_[cell] == cellStart_[cell + 1])
                    continue;
                const CellBox& box = cellBox_[cell];
                const double gapX = std::max({box.minX - sx, sx - box.maxX, 0.0});
                const double gapY = std::max({box.minY - sy, sy - box.maxY, 0.0});
                if (gapX > reach || gapY > reach || gapX * gapX + gapY * gapY > reachSquared)
                    continue;
                cells.push_back(cell);
            }
        }
    }
    if (centres.size() > 1) {
        std::sort(cells.begin(), cells.end());
        cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    }
    return cells;
}

void RecordCellIndex::advanceTop(std::vector<Cursor>& heap) const {
    Cursor& top = heap[0];
    if (++top.next == top.end) {
        top = heap.back();
        heap.pop_back();
        if (heap.empty())
            return;
    }
    siftDown(heap, 0);
}

void RecordCellIndex::siftDown(std::vector<Cursor>& heap, std::size_t i) const {
    const std::size_t n = heap.size();
    const Cursor moving = heap[i];
    const std::uint32_t movingKey = record_[moving.next];
    auto key = [&](std::size_t c) { return record_[heap[c].next]; };
    for (;;) {
        std::size_t child = 2 * i + 1;
        if (child >= n)
            break;
        if (child + 1 < n && key(child + 1) < key(child))
            ++child;
        if (key(child) >= movingKey)
            break;
        heap[i] = heap[child];
        i = child;
    }
    heap[i] = moving;
}

}  // namespace korvel
