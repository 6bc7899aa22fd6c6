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

// A position in a station's units: x, y in its unit (metres, feet, km, miles,
// yards), or for a geographic station x the latitude and y the longitude in
// decimal degrees, longitude POSITIVE WEST.
struct StationPosition {
    double x = 0.0;
    double y = 0.0;
};

// Offset of the corner of an unrotated grid from its station, km east and
// north: the first point lies 2.75 km west and 2.75 km north, 3.889 km away.
inline constexpr double GRID_CORNER_OFFSET_KM = 2.75;

// The position, in the station's units, of a point given in km east and north
// of the station in its local frame (for a geographic station the frame that
// is true to north and scale at the station): the inverse of the frame's
// StationFrame::localOf. station: x, y, unitCode as written in the record.
StationPosition positionOfLocal(const StationHeader& station, const StationFrame& frame,
                                double eastKm, double northKm, const LambertConformalConic& cone);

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

// Geographic stations: the latitude and longitude (degrees, longitude positive
// west, not wrapped into -180..180) whose Lambert position, as korvel projects
// it, is (xKm, yKm) km, on the sheet of the unrolled cone whose angle is
// nearest `nearAngle` (rad, as StationFrame::rotation gives it).
StationPosition inverseLambertKm(double xKm, double yKm, double nearAngle,
                                 const LambertConformalConic& cone);

}  // namespace korvel::prep
