// What a run reports besides its console lines and its listing: how each
// station came out, in station order, as its page is written, and how the
// run ended.
#pragma once

#include <cstdint>

#include "common/StationHeader.hpp"
#include "projection/GridPlacement.hpp"
#include "run/StationResult.hpp"

namespace korvel {

// How a run over the station file ended.
enum class RunStop {
    None,                // the station file ended and the summary was closed
    HeaderError,         // a header record could not be read or a header value failed its check
    GridReadError,       // a grid row could not be read, or the station file ended inside the grid
    ElevationError,      // an elevation record could not be read or lies out of range
    ElevationOpenError,  // the elevation file could not be opened
    SummaryWriteError,   // the summary destination failed a write or its close
};

class RunObserver {
  public:
    virtual ~RunObserver() = default;
    // A station whose page has just been written. `result` is nullptr for a
    // station rejected by its grid placement, and `placement` says why
    // (Placed for a computed station).
    virtual void stationWritten(std::int32_t stationNumber, const StationHeader& station,
                                const StationResult* result, GridPlacement placement) = 0;
    // The station that stopped the run with one of the station stops (not
    // SummaryWriteError), after its console lines were shown. Its number
    // counts the stations begun before it plus one, also for a station whose
    // header records could not be read. The header holds what was read (and,
    // past the header checks, derived) before the stop.
    virtual void runStopped(RunStop stop, std::int32_t stationNumber,
                            const StationHeader& station) = 0;
};

}  // namespace korvel
