#include "prep/ElevationCells.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "common/Units.hpp"
#include "prep/CoarseToFine.hpp"
#include "prep/DemWindows.hpp"
#include "prep/GroundDistance.hpp"
#include "prep/PositionMapping.hpp"

namespace korvel::prep {

namespace {

// A block of the raster, numbered from the upper-left corner.
struct BlockIndex {
    int row = 0;
    int column = 0;
    bool operator<(const BlockIndex& o) const {
        return row < o.row || (row == o.row && column < o.column);
    }
};

// Rows and columns of a block of the raster read at a time while the cells
// of the elevation file are chosen: memory holds one block at a time.
constexpr int BLOCK_CELLS = 512;

// Which members need which blocks (each block's members in station order),
// and each member's window (indexed as the stations).
struct BlockNeeds {
    std::map<BlockIndex, std::vector<int>> users;
    std::vector<PixelWindow> windows;
};

BlockNeeds blocksNeeded(const std::vector<int>& members,
                        const std::vector<PreparedStation>& stations, int unitCode,
                        const PositionMapping& mapping, const DemRaster& dem) {
    BlockNeeds needs;
    needs.windows.resize(stations.size());
    for (int i : members) {
        const PreparedStation& s = stations[i];
        const PixelWindow w =
            windowAround(s.position, s.demShift, s.reachKm, unitCode, mapping, dem);
        needs.windows[i] = w;
        if (w.empty())
            continue;
        for (int br = w.row0 / BLOCK_CELLS; br <= (w.row1 - 1) / BLOCK_CELLS; ++br)
            for (int bc = w.col0 / BLOCK_CELLS; bc <= (w.col1 - 1) / BLOCK_CELLS; ++bc)
                needs.users[{br, bc}].push_back(i);
    }
    return needs;
}

PixelWindow blockWindow(const BlockIndex& block, const DemRaster& dem) {
    PixelWindow b;
    b.row0 = block.row * BLOCK_CELLS;
    b.col0 = block.column * BLOCK_CELLS;
    b.row1 = std::min(b.row0 + BLOCK_CELLS, dem.rows());
    b.col1 = std::min(b.col0 + BLOCK_CELLS, dem.columns());
    return b;
}

// A block read: its window, its cells' centres as station positions (for
// the turn of longitude `shift`; not finite where they have none) and which
// of its cells were taken.
struct BlockCells {
    PixelWindow window;
    double shift = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> cx, cy;
    std::vector<std::uint8_t> taken;

    std::size_t indexOf(int r, int c) const {
        const std::size_t width = static_cast<std::size_t>(window.col1 - window.col0);
        return (r - window.row0) * width + (c - window.col0);
    }
};

// The block's cell centres as station positions for a station's turn of
// longitude (all 0 but on a 0-360 raster), unless they are so already.
void placeCentres(BlockCells& block, double shift, const PositionMapping& mapping,
                  const DemRaster& dem) {
    if (shift == block.shift)
        return;
    const PixelWindow& b = block.window;
    const std::size_t count = static_cast<std::size_t>(b.cellCount());
    block.cx.resize(count);
    block.cy.resize(count);
    for (int r = b.row0; r < b.row1; ++r) {
        for (int c = b.col0; c < b.col1; ++c) {
            const std::size_t k = block.indexOf(r, c);
            dem.cellCentre(r, c, block.cx[k], block.cy[k]);
            if (shift != 0.0)
                block.cx[k] -= shift;
        }
    }
    mapping.toStations(count, block.cx.data(), block.cy.data());
    block.shift = shift;
}

// Takes from the block the cells of station s's window within its reach that
// hold data and no station took before, and counts into `noData` those
// without data within its radius.
void takeCells(const PreparedStation& s, const PixelWindow& w, BlockCells& block, int unitCode,
               int levels, const DemRaster& dem, std::vector<ElevationCell>& cells,
               long long& noData) {
    const bool geographicUnits = unitCode == UNIT_GEOGRAPHIC;
    const PixelWindow& b = block.window;
    // Metric stations compare squared distances in their own unit.
    const double reachUnits = s.reachKm * 1000.0 / metresPerUnit(unitCode);
    const double reachSquared = reachUnits * reachUnits;
    const double radiusUnits = s.radiusKm * 1000.0 / metresPerUnit(unitCode);
    const double radiusSquared = radiusUnits * radiusUnits;
    for (int r = std::max(w.row0, b.row0); r < std::min(w.row1, b.row1); ++r) {
        for (int c = std::max(w.col0, b.col0); c < std::min(w.col1, b.col1); ++c) {
            const std::size_t k = block.indexOf(r, c);
            const double cx = block.cx[k];
            // A cell taken holds data: it is nothing more to any station.
            if (block.taken[k] || !std::isfinite(cx))
                continue;
            const double y = unrolledNear(block.cy[k], s.position.y, geographicUnits);
            const double dx = cx - s.position.x;
            const double dy = y - s.position.y;
            const double distanceKm =
                geographicUnits ? groundDistanceKm({cx, y}, s.position, unitCode) : 0.0;
            // The reach holds the radius.
            const bool within =
                geographicUnits ? distanceKm <= s.reachKm : dx * dx + dy * dy <= reachSquared;
            if (!within)
                continue;
            const auto z = dem.cell(r, c);
            if (!z) {
                const bool inCircle =
                    geographicUnits ? distanceKm <= s.radiusKm : dx * dx + dy * dy <= radiusSquared;
                noData += inCircle ? 1 : 0;
                continue;
            }
            block.taken[k] = 1;
            // Keys of the raster's own rows and columns, so that every tile
            // (and any window) orders its cells alike.
            cells.push_back({coarseToFineKey(static_cast<std::uint32_t>(r),
                                             static_cast<std::uint32_t>(c), levels),
                             cx, y, *z});
        }
    }
}

}  // namespace

bool chooseCells(const std::vector<int>& members, const std::vector<PreparedStation>& stations,
                 int unitCode, const PositionMapping& mapping, DemRaster& dem,
                 std::vector<ElevationCell>& cells, std::vector<long long>& noData,
                 PrepReporter& reporter, std::string& message) {
    const int levels = levelsFor(dem.rows(), dem.columns());
    const BlockNeeds needs = blocksNeeded(members, stations, unitCode, mapping, dem);
    BlockCells block;
    long long done = 0;
    for (const auto& [index, users] : needs.users) {
        block.window = blockWindow(index, dem);
        if (!dem.readWindow(block.window, nullptr, nullptr, message))
            return false;
        block.taken.assign(static_cast<std::size_t>(block.window.cellCount()), 0);
        block.shift = std::numeric_limits<double>::quiet_NaN();
        for (int i : users) {
            placeCentres(block, stations[i].demShift, mapping, dem);
            takeCells(stations[i], needs.windows[i], block, unitCode, levels, dem, cells,
                      noData[i]);
        }
        reporter.stepCounted(++done, static_cast<long long>(needs.users.size()));
    }
    // Every cell once (each lies in one block), so the keys differ.
    std::sort(cells.begin(), cells.end(),
              [](const ElevationCell& a, const ElevationCell& b) { return a.key < b.key; });
    return true;
}

long long cellsInCircle(const PreparedStation& s, int unitCode, const PositionMapping& mapping,
                        const DemRaster& dem) {
    const bool geographicUnits = unitCode == UNIT_GEOGRAPHIC;
    const PixelWindow w = windowAround(s.position, s.demShift, s.reachKm, unitCode, mapping, dem);
    const double radiusUnits = s.radiusKm * 1000.0 / metresPerUnit(unitCode);
    const double radiusSquared = radiusUnits * radiusUnits;
    long long count = 0;
    std::vector<double> cx, cy;
    for (int r = w.row0; r < w.row1; ++r) {
        cx.resize(static_cast<std::size_t>(w.col1 - w.col0));
        cy.resize(cx.size());
        for (int c = w.col0; c < w.col1; ++c) {
            dem.cellCentre(r, c, cx[c - w.col0], cy[c - w.col0]);
            if (s.demShift != 0.0)
                cx[c - w.col0] -= s.demShift;
        }
        mapping.toStations(cx.size(), cx.data(), cy.data());
        for (std::size_t k = 0; k < cx.size(); ++k) {
            if (!std::isfinite(cx[k]))
                continue;
            const double y = unrolledNear(cy[k], s.position.y, geographicUnits);
            const double dx = cx[k] - s.position.x;
            const double dy = y - s.position.y;
            const bool inCircle =
                geographicUnits ? groundDistanceKm({cx[k], y}, s.position, unitCode) <= s.radiusKm
                                : dx * dx + dy * dy <= radiusSquared;
            count += inCircle ? 1 : 0;
        }
    }
    return count;
}

std::string percentOf(long long part, long long whole) {
    const double percent = 100.0 * static_cast<double>(part) / static_cast<double>(whole);
    if (percent < 0.05)
        return "less than 0.1 %";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", percent);
    return text;
}

}  // namespace korvel::prep
