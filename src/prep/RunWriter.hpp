// Writing the run directory (or, with tiles, the directory of tiles): built
// beside its place and moved there whole, so that a failure leaves the place
// as it was.
#pragma once

#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

#include "prep/DemRaster.hpp"
#include "prep/PositionMapping.hpp"
#include "prep/PrepOptions.hpp"
#include "prep/PrepReport.hpp"
#include "prep/PreparedStation.hpp"
#include "prep/StationTable.hpp"
#include "prep/StationsCrs.hpp"

namespace korvel::prep {

// Everything a run directory's files come from.
struct RunContents {
    const PrepOptions& options;
    const StationTable& table;
    const std::vector<PreparedStation>& stations;  // with their headers and grid lines
    const std::vector<std::vector<int>>& tiles;    // station indices of each tile
    // Each station's place in WGS 84 (indexed as `stations`), none where PROJ gives none.
    const std::vector<std::optional<Wgs84Place>>& places;
    int unitCode;  // 1-6
    const PositionMapping& mapping;
    DemRaster& dem;
};

// Writes the run directory at `target` (as runDirectoryPlace gives it), one
// per tile below it with more than one tile: the station file, the elevation
// file of the cells within reach of the tile's stations, the defaults file,
// the stations' places, and with --dem-model the DEM run's station table and
// settings. Warns of the stations whose circle holds cells without data. The
// directories written, or the fault that left the place as it was.
std::variant<PreparedRun, PrepFailure> writeRun(const RunContents& run,
                                                const std::filesystem::path& target,
                                                PrepReporter& reporter);

}  // namespace korvel::prep
