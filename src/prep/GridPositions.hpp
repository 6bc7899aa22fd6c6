// Where korvel places a station's grid, in the station's own units: the
// positions at which korvel-prep samples the DEM for the grid's elevations.
//
// The positions come from the program's own reading of the station record and
// its own grid placement, so that the elevations sampled are those of the
// points korvel lays out: the record is read back as korvel reads it, the grid
// placed as korvel places it (in km east and north of the station, in the
// station's local frame), and each placed point turned back into the
// station's units.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/StationHeader.hpp"
#include "projection/LambertConformalConic.hpp"
#include "projection/StationFrame.hpp"

namespace korvel::prep {

// Offset of the corner of an unrotated grid from its station, km east and
// north: the first point lies 2.75 km west and 2.75 km north, 3.889 km away.
inline constexpr double GRID_CORNER_OFFSET_KM = 2.75;

// The corner of an unrotated grid around the station, in the station's units.
StationPosition unrotatedGridCorner(const StationHeader& station,
                                    const LambertConformalConic& cone);

// The points of the station's grid (144 for type 1, 384 for type 2) in the
// order of the grid rows of the station record, in the station's units; none
// when korvel would refuse the grid. `record` is the text of the station's
// records 1 to 3 as written to the station file: it is read back and placed
// by the program's own code.
std::optional<std::vector<StationPosition>> gridSamplePositions(const std::string& record,
                                                                const LambertConformalConic& cone);

}  // namespace korvel::prep
