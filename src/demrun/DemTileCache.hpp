// The raster's elevations shared by every thread of a run: aligned tiles of
// nodes, each read from the raster once while it stays in the cache, the
// least recently used dropped beyond a bound. A station's window is put
// together from the tiles it reaches, so stations near one another (taken
// one after another) read the raster once between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "terrain/RasterTerrain.hpp"

namespace korvel::demrun {

// Nodes a side of a tile.
inline constexpr std::int64_t TILE_NODES = 256;

class DemTileCache {
  public:
    // Reads the raster's nodes columns c0..c1 - 1, rows r0..r1 - 1 (all
    // within the raster) as km, NaN for no data, row by row; false with a
    // message when the read fails. Called with the calling thread's raster.
    using TileReader =
        std::function<bool(std::int64_t c0, std::int64_t r0, std::int64_t c1, std::int64_t r1,
                           std::vector<double>& km, std::string& message)>;

    // A cache of a raster of `columns` x `rows` nodes holding at most about
    // `capacityBytes` of tiles no thread is using.
    DemTileCache(std::int64_t columns, std::int64_t rows, std::size_t capacityBytes);

    // Fills the window's nodes that lie within the raster from the tiles;
    // nodes beyond the raster are left as they are. False with the reader's
    // message when a tile cannot be read.
    bool fill(terrain::DemWindow& window, const TileReader& read, std::string& message);

    // Tiles read from the raster so far (a tile dropped and read again counts
    // twice).
    std::int64_t tilesRead() const;

  private:
    struct Tile {
        std::mutex loading;
        bool loaded = false;
        std::int64_t c0 = 0, r0 = 0, columns = 0, rows = 0;
        std::vector<double> km;
    };
    struct Entry {
        std::shared_ptr<Tile> tile;
        std::list<std::int64_t>::iterator recent;
    };

    std::shared_ptr<Tile> tile(std::int64_t tileColumn, std::int64_t tileRow);
    void dropBeyondCapacity();

    std::int64_t columns_;
    std::int64_t rows_;
    std::int64_t tileColumns_;
    std::size_t capacityTiles_;
    mutable std::mutex mutex_;
    std::map<std::int64_t, Entry> tiles_;
    std::list<std::int64_t> recent_;  // most recently used first
    std::int64_t tilesRead_ = 0;
};

}  // namespace korvel::demrun
