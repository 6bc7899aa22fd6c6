// The plane positions of an elevation file's records, indexed by a uniform
// grid of cells laid over most of them, for finding the records near a
// station without reading all of them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/UninitializedVector.hpp"
#include "projection/LambertConformalConic.hpp"

namespace korvel {

class RecordCellIndex {
  public:
    // An index of no records.
    RecordCellIndex() = default;

    // Indexes the positions (x[r - 1], y[r - 1]), km, of records r = 1..n. A
    // record whose position is not finite is left out. Large files are
    // indexed on up to `threads` threads; the index is the same.
    static RecordCellIndex build(std::span<const double> x, std::span<const double> y,
                                 int threads = 1);

    // Calls visit(r, position) for the records near the centres, in ascending
    // record order, each record once, until visit returns false. Every
    // record within `reach` (km) of a centre is visited; others near it may
    // be. Centres that are not finite are passed over.
    template <class Visit>
    void forEachNear(std::span<const PlanePosition> centres, double reach, Visit&& visit) const;

  private:
    // The bounding box of the plane positions of one cell's records, km.
    struct CellBox {
        double minX;
        double maxX;
        double minY;
        double maxY;
    };

    void place(std::span<const double> x, std::span<const double> y, int threads);
    // The cells whose records may lie within reach of a centre, ascending.
    std::vector<std::size_t> cellsNear(std::span<const PlanePosition> centres, double reach) const;
    std::int32_t cellX(double x) const;
    std::int32_t cellY(double y) const;

    // Cell (i, j) for i = 0..nx-1 east, j = 0..ny-1 north; positions beyond
    // the edges of the cells belong to the edge cells.
    std::int32_t nx_ = 1;
    std::int32_t ny_ = 1;
    double originX_ = 0.0;
    double originY_ = 0.0;
    double cellsPerKmX_ = 0.0;
    double cellsPerKmY_ = 0.0;
    std::vector<std::uint32_t> cellStart_;  // nx * ny + 1 offsets into the arrays below
    std::vector<CellBox> cellBox_;
    // Cell by cell, in ascending record order within a cell: record numbers
    // and plane positions (km) of the records at finite positions.
    UninitializedVector<std::uint32_t> record_;
    UninitializedVector<double> px_;
    UninitializedVector<double> py_;

    // One cursor of the merge: the unread part [next, end) of one cell's records.
    struct Cursor {
        std::uint32_t next;
        std::uint32_t end;
    };
    // Moves the cursor at the top of the min-heap (keyed by the record number
    // at each cursor) past its record.
    void advanceTop(std::vector<Cursor>& heap) const;
    void siftDown(std::vector<Cursor>& heap, std::size_t i) const;
};

template <class Visit>
void RecordCellIndex::forEachNear(std::span<const PlanePosition> centres, double reach,
                                  Visit&& visit) const {
    if (cellStart_.empty())
        return;
    // Merge the cells' ascending record lists into ascending record order.
    std::vector<Cursor> heap;
    for (const std::size_t cell : cellsNear(centres, reach))
        heap.push_back({cellStart_[cell], cellStart_[cell + 1]});
    for (std::size_t i = heap.size() / 2; i-- > 0;)
        siftDown(heap, i);
    while (!heap.empty()) {
        const std::uint32_t k = heap[0].next;
        advanceTop(heap);
        if (!visit(record_[k], PlanePosition{px_[k], py_[k]}))
            return;
    }
}

}  // namespace korvel
