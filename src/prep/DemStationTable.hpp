// The station table of a run directory computed from its DEM (korvel-prep
// --dem-model): the stations of the tile as the table gave them.
#pragma once

#include <string>
#include <vector>

#include "prep/PreparedStation.hpp"

namespace korvel::prep {

// The stations `members` (indices into `stations`) as a CSV table: id, the
// position columns (lon,lat when `geographic`, else x,y), elevation (empty
// stays empty, and the DEM's value is taken again) and radius, numbers as
// the shortest text that reads back to the same double; then the table's
// own columns but those whose names would be read as the station's columns
// (a layer's position fields beside its points).
std::string demStationTable(const std::vector<int>& members,
                            const std::vector<PreparedStation>& stations, bool geographic,
                            const std::vector<std::string>& ownColumns);

}  // namespace korvel::prep
