// Counters and date of a run.
#pragma once

#include <cstdint>

namespace korvel {

struct RunDate {
    std::int16_t day = 0;
    std::int16_t month = 0;
    std::int16_t year = 0;
};

struct RunContext {
    std::int32_t stationNumber = 0;  // stations begun in this run
    std::int32_t pageNumber = 1;     // next listing page; 1 at program start, never reset
    // The station whose records the station file ended inside, 0 when the
    // file ended between two stations.
    std::int32_t unfinishedStation = 0;
    RunDate runDate;
};

}  // namespace korvel
