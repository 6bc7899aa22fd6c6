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
    HeaderError,         // stopped the run: header record unreadable or out of range
    GridReadError,       // stopped the run: grid row unreadable or file ended in the grid
    ElevationError,      // stopped the run: elevation record unreadable or out of range
    ElevationOpenError,  // stopped the run: the elevation file could not be opened
};

// The status word of the results table.
std::string_view statusName(StationStatus status);

// True for the statuses that stop a run.
bool stopsRun(StationStatus status);

struct StationRecord {
    std::int32_t number = 0;  // station number in its run, from 1
    StationHeader station;
    StationStatus status = StationStatus::Ok;
    StationResult result;  // for Ok
};

}  // namespace korvel
