// printf-style formatting into a string of whatever length the text takes:
// a number written with fixed decimals can run to more than 300 characters
// (1e300 with "%.3f"), which a fixed buffer would cut.
#pragma once

#include <string>

namespace korvel {

// The text std::snprintf writes for `format` and the arguments, whole.
std::string formattedText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace korvel
