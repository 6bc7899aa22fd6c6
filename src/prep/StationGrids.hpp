// Each station's elevation and grid from the DEM: its records 1 to 3 and the
// elevations of its grid, bilinear in the cells around its own samples, and
// what becomes of the stations whose grid the DEM does not hold
// (--on-bad-grid).
#pragma once

#include <cstddef>
#include <optional>
#include <variant>
#include <vector>

#include "prep/DemRaster.hpp"
#include "prep/PositionMapping.hpp"
#include "prep/PrepOptions.hpp"
#include "prep/PrepReport.hpp"
#include "prep/PreparedStation.hpp"

namespace korvel::prep {

// Gives every station its elevation (the table's, or the DEM's at its
// position), its header and its grid lines (options.gridType; unitCode
// 1-6). The indices, ascending, of the stations whose grid reaches beyond the
// DEM or onto cells without data (left without grid lines); a failure when
// the DEM cannot be read, a station has no elevation anywhere, or korvel
// would not accept a record.
std::variant<std::vector<std::size_t>, PrepFailure> sampleGrids(
    std::vector<PreparedStation>& stations, const PrepOptions& options, int unitCode,
    const PositionMapping& mapping, DemRaster& dem);

// Settles the stations whose grid the DEM does not hold (`badGrids` as
// sampleGrids gives them), as options.onBadGrid says: a failure naming them
// all (stop), or each a warning and the station left out (skip) or written
// without a grid (no-grid). A failure too when skipping leaves no station, or
// fewer than the tiles asked for.
std::optional<PrepFailure> settleBadGrids(std::vector<PreparedStation>& stations,
                                          const std::vector<std::size_t>& badGrids,
                                          const PrepOptions& options, int unitCode,
                                          PrepReporter& reporter);

}  // namespace korvel::prep
