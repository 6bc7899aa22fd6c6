// The number of stations a station file holds, for the progress line.
#pragma once

#include <cstdint>

#include "common/LineSource.hpp"

namespace korvel {

// Reads the file station by station as a run does (header records, then the
// grid rows of its grid type) and counts the stations up to the end of the
// file or the first station whose header or grid cannot be read, which is
// counted too (the run stops there). Reads the file to its end.
std::int64_t countStations(LineSource& file);

}  // namespace korvel
