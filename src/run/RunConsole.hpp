// The console messages of a run (menu item X): each station's opening and
// closing lines, its grid error message, the messages of the stops and the
// end of the run. The computation's own progress records: ComputationConsole.
#pragma once

#include <cstdint>
#include <string>

#include "common/ConsoleSink.hpp"
#include "common/StationHeader.hpp"
#include "run/RunObserver.hpp"
#include "run/StationResult.hpp"

namespace korvel {

// Two empty lines, " CALCULATING T.C. FOR STATION # " I4 " WITH I.D. :", the
// identification (79 characters) and two empty lines.
void writeStationBegun(ConsoleSink& console, std::int32_t stationNumber,
                       const StationHeader& station);

// An empty line, " CALCULATED T.C. FOR STATION # " I4 " WITH I.D. :", the
// identification, " IS " F9.4 " mGal" and two empty lines.
void writeStationComputed(ConsoleSink& console, std::int32_t stationNumber,
                          const StationHeader& station, const StationResult& result);

// For a station whose grid placement was refused (LocationError or
// Rotated): what to check, framed by two empty lines on each side.
void writeGridErrorMessage(ConsoleSink& console, std::int32_t stationNumber,
                           const StationHeader& station, GridPlacement placement);

// The message of a station stop (HeaderError, GridReadError, ElevationError
// or ElevationOpenError; nothing for the others).
void writeStopMessage(ConsoleSink& console, RunStop stop);

// The station file cannot be opened: the message and the RETURN prompt.
void writeStationFileMissing(ConsoleSink& console);

// The summary destination failed: its name, that the pages before are kept,
// and how many of this run's pages are complete.
void writeSummaryWriteFailure(ConsoleSink& console, const std::string& summaryFileName,
                              std::int32_t completePages);

// The end of a run over the whole station file: a note when the file ended
// inside station `unfinishedStation`'s records (0: between two stations),
// then the end screen with the summary destination's name and five bells.
void writeRunFinished(ConsoleSink& console, const std::string& summaryFileName,
                      std::int32_t unfinishedStation);

}  // namespace korvel
