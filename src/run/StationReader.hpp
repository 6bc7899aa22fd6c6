// Reading one station of the gravity station file: its three header records,
// the checks and kilometre derivations of the header values, and its grid of
// elevations.
//
// A station in the file:
//   record 1  the identification line (its first 80 characters)
//   record 2  free format: x, y, elevation, maxRadius, unitCode, elevationUnitCode
//   record 3  free format: gridType, gridX, gridY
//   grid      12F6.0, 12 lines for grid type 1, 32 lines for grid type 2, none for 0
// Records 2 and 3 may each run over several lines; each starts on a new line and
// whatever is left of its last line is ignored. The next station follows directly.
#pragma once

#include <optional>

#include "common/LineSource.hpp"
#include "common/PointSet.hpp"
#include "common/StationHeader.hpp"
#include "projection/LambertConformalConic.hpp"
#include "projection/StationFrame.hpp"

namespace korvel {

// Length of the station identification, characters.
inline constexpr int STATION_ID_LENGTH = 80;
// Smallest and largest maximum radius a station is computed with, km.
inline constexpr double MIN_RADIUS_KM = 0.5;
inline constexpr double MAX_RADIUS_KM = 50.0;

enum class StationReadStatus {
    Station,    // records 1-3 read
    EndOfFile,  // the file ended before record 1: the normal end of a run
    // The file ended after record 1 but before record 3 was complete: the run
    // ends as at the end of the file, and the user is told that this last
    // station was not complete.
    EndInsideStation,
    ReadError,  // a record could not be read (a letter where a number belongs, an input error)
};

// Reads records 1 to 3 of the next station into `station`: stationId (blank padded
// to 80 characters), x, y, elevation, maxRadius, unitCode, elevationUnitCode,
// gridType, gridX, gridY, all as written. The derived values are not touched.
StationReadStatus readStation(LineSource& file, StationHeader& station);

// The header checks, in order: gridType 0-2, unitCode 1-6, elevationUnitCode 1-2,
// and for geographic stations (unitCode 3) latitudes x and gridX within -90..90
// and longitudes y and gridY within -180..180 degrees (whatever the grid type).
// False for the first check that fails.
bool checkStation(const StationHeader& station);

// The derivations, for a station that passed checkStation:
//   radiusKm     maxRadius converted to km (taken as km for geographic stations) and
//                clamped to 0.5-50; maxRadius keeps what was read
//   binCount     trunc(radiusKm) + 1, 1-51
//   stationXkm, stationYkm
//                the plane position in km: the Lambert projection of the program's
//                cone for geographic stations, x and y times the unit's factor otherwise
//   elevationKm  the elevation in km
// and the station's frame (StationFrame), which the station's grid placement and
// gathering work in. Nothing when the station has no frame (a geographic station
// at a pole, where the cone has no scale factor, or a position too large for a
// double in km): the run stops with the header error as for a failed check.
std::optional<StationFrame> deriveStation(StationHeader& station,
                                          const LambertConformalConic& cone);

// Reads the grid lines of the station (12 for grid type 1, 32 for type 2) as
// 12F6.0 into points.z[1..144] or [1..384] in file order, and sets pointCount and
// gridPointCount to 144 or 384. Grid type 0 reads nothing and leaves the point
// set as it is (the caller clears the counts for each station). False when a
// line cannot be read or the file ends inside the grid.
bool readStationGrid(LineSource& file, const StationHeader& station, PointSet& points);

}  // namespace korvel
