// The progress line of a batch on a terminal: it counts in place.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

// "  523 of 1000 stations  41.3 stations/s  0:11 left" for `done` stations of
// `total` after `seconds` seconds; the rate and the time left appear once a
// station is done and some time has passed. No line end.
std::string progressLine(std::int64_t done, std::int64_t total, double seconds);

// A duration in whole seconds as "M:SS", or "H:MM:SS" from an hour on.
std::string clockText(double seconds);

}  // namespace korvel
