/*
 * Copies a window of raster nodes out of shared square tiles. A fill clips the window to the
 * raster, finds or makes the tiles it overlaps, has an unread tile read by the first thread to
 * reach it, and copies the overlaps row by row. One mutex guards the map, the recency list and the
 * counter; another in each tile guards its loading, so a slow read does not hold up threads that
 * want other tiles.
 */
#include "demrun/DemTileCache.hpp"

#include <algorithm>

namespace korvel::demrun {

// Tile columns round up to count a partial last tile: 600 columns give (600 + 255) / 256 = 3. A
// full tile takes 256 * 256 * 8 = 524288 bytes, so 10000000 bytes hold 19 tiles; the bound is at
// least one, so the tile just added is never the one dropped.
DemTileCache::DemTileCache(std::int64_t columns, std::int64_t rows, std::size_t capacityBytes)
    : columns_(columns),
      rows_(rows),
      tileColumns_((columns + TILE_NODES - 1) / TILE_NODES),
      capacityTiles_(std::max<std::size_t>(
          capacityBytes / (static_cast<std::size_t>(TILE_NODES * TILE_NODES) * sizeof(double)),
          1)) {}

std::shared_ptr<DemTileCache::Tile> DemTileCache::tile(std::int64_t tileColumn,
                                                       std::int64_t tileRow) {
    const std::int64_t key = tileRow * tileColumns_ + tileColumn;
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = tiles_.find(key);
    if (found != tiles_.end()) {
        // Splicing moves the list node itself, so the iterator kept in the entry stays valid.
        recent_.splice(recent_.begin(), recent_, found->second.recent);
        return found->second.tile;
    }
    auto t = std::make_shared<Tile>();
    t->c0 = tileColumn * TILE_NODES;
    t->r0 = tileRow * TILE_NODES;
    t->columns = std::min(TILE_NODES, columns_ - t->c0);
    t->rows = std::min(TILE_NODES, rows_ - t->r0);
    recent_.push_front(key);
    tiles_.emplace(key, Entry{t, recent_.begin()});
    dropBeyondCapacity();
    return t;
}

// Drops the least recently used tiles beyond the capacity; a tile a thread
// still holds lives on until that thread lets it go.
void DemTileCache::dropBeyondCapacity() {
    while (tiles_.size() > capacityTiles_) {
        const std::int64_t oldest = recent_.back();
        recent_.pop_back();
        tiles_.erase(oldest);
    }
}

bool DemTileCache::fill(terrain::DemWindow& w, const TileReader& read, std::string& message) {
    const std::int64_t c0 = std::max<std::int64_t>(w.firstColumn, 0);
    const std::int64_t r0 = std::max<std::int64_t>(w.firstRow, 0);
    const std::int64_t c1 = std::min(w.firstColumn + w.columns, columns_);
    const std::int64_t r1 = std::min(w.firstRow + w.rows, rows_);
    if (c1 <= c0 || r1 <= r0)
        return true;
    // The last tile comes from the last node inside: a window ending before column 256 stays in
    // tile 0.
    for (std::int64_t tr = r0 / TILE_NODES; tr <= (r1 - 1) / TILE_NODES; ++tr) {
        for (std::int64_t tc = c0 / TILE_NODES; tc <= (c1 - 1) / TILE_NODES; ++tc) {
            const std::shared_ptr<Tile> t = tile(tc, tr);
            {
                // A thread that waited here finds the tile loaded. A failed read leaves `loaded`
                // false, so a later fill tries again.
                std::lock_guard<std::mutex> loading(t->loading);
                if (!t->loaded) {
                    if (!read(t->c0, t->r0, t->c0 + t->columns, t->r0 + t->rows, t->km, message))
                        return false;
                    t->loaded = true;
                    // Taken inside `loading`; the opposite order occurs nowhere, which rules out a
                    // deadlock.
                    std::lock_guard<std::mutex> lock(mutex_);
                    ++tilesRead_;
                }
            }
            const std::int64_t fc0 = std::max(c0, t->c0), fc1 = std::min(c1, t->c0 + t->columns);
            const std::int64_t fr0 = std::max(r0, t->r0), fr1 = std::min(r1, t->r0 + t->rows);
            for (std::int64_t r = fr0; r < fr1; ++r) {
                const double* from =
                    &t->km[static_cast<std::size_t>((r - t->r0) * t->columns + (fc0 - t->c0))];
                double* to = &w.elevationKm[static_cast<std::size_t>((r - w.firstRow) * w.columns +
                                                                     (fc0 - w.firstColumn))];
                std::copy(from, from + (fc1 - fc0), to);
            }
        }
    }
    return true;
}

std::int64_t DemTileCache::tilesRead() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tilesRead_;
}

}  // namespace korvel::demrun
