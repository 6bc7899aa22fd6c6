// What a batch run keeps of each station: the header as read and derived,
// how the station came out, and its results when it was computed.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/StationHeader.hpp"
#include "run/Listing.hpp"

namespace korvel {

enum class StationStatus {
    Ok,                  // computed
    GridLocationError,   // not computed: grid corner too near or too far
    GridRotated,         // not computed: grid corner not to the north-west
    ElevationTooFar,     // not computed: station elevation beyond MAX_STATION_ELEVATION_KM
    NotFinite,           // not computed: the correction or a bin is not a finite number
    PartialDem,          // computed from a DEM, with more of its circle without data than allowed
    NoDemAtStation,      // not computed: the DEM has no data at the station
    OutsideDem,          // not computed: the station lies outside the DEM
    DemWindowTooLarge,   // not computed: its circle holds more DEM cells than a station may take
    HeaderError,         // stopped the run: header record unreadable or out of range
    GridReadError,       // stopped the run: grid row unreadable or file ended in the grid
    ElevationError,      // stopped the run: elevation record unreadable or out of range
    ElevationOpenError,  // stopped the run: the elevation file could not be opened
};

// Largest magnitude of a station elevation that the terrain model takes, km.
// A station more than the Earth's radius (6371 km) above sea level lies over
// no terrain the flat prisms can stand for, and one as far below lies past
// the Earth's centre; far above the terrain every correction tends to that
// of an endless column of rock (the same number for 1e4 km as for 1e47 km),
// which is no terrain correction. Below the bound the station level less a
// terrain height in km keeps its digits to within 2e-12 km.
inline constexpr double MAX_STATION_ELEVATION_KM = 10000.0;

// How a station that the run computed comes out in the batch: Ok, or
// ElevationTooFar for an elevation beyond MAX_STATION_ELEVATION_KM, or
// NotFinite for a correction or bin contribution that is not a finite number.
StationStatus computedStatus(const StationHeader& station, const StationResult& result);

// The status word of the results table.
std::string_view statusName(StationStatus status);

// True for the statuses of a station whose correction was computed (Ok, and
// PartialDem, computed with part of its terrain missing).
bool isComputed(StationStatus status);

// True for the statuses that stop a run.
bool stopsRun(StationStatus status);

struct StationRecord {
    std::int32_t number = 0;  // station number in its run, from 1
    StationHeader station;
    StationStatus status = StationStatus::Ok;
    StationResult result;  // for Ok
};

}  // namespace korvel
