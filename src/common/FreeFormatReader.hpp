// Free-format input: numbers separated by blanks, commas or line ends.
//
// Every read starts on a new line, takes as many lines as it needs and
// ignores whatever is left of its last line. A value separator is a comma or
// a run of blanks (tabs count as blanks), and a line end counts as a blank.
// Integers are written without a decimal point; a value with a zero
// fraction such as 2.0 is accepted as the integer 2, while 2.5 is a read
// failure. Real numbers take a sign, a decimal point anywhere and an
// exponent written with E or D in either case (1.5D+03 is 1500). Not
// honoured, and so read failures: null values (two commas in a row, or a
// comma before the first value), repeat counts (3*1.0) and the slash
// terminator. NaN, infinities and values that overflow a double are read
// failures too.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "common/LineSource.hpp"

namespace korvel {

// Where one value of a read goes: a real or an integer variable.
using FreeTarget = std::variant<double*, std::int32_t*>;

// Reads one value per target, assigning each as soon as it has been read:
// after a failure or the end of the input, the targets before the failing
// value hold their new values and the others keep theirs.
ReadStatus readFreeFormat(LineSource& source, std::span<const FreeTarget> targets);

// The value of one token, or nothing when the token is not a number of that kind.
std::optional<double> parseReal(std::string_view token);
std::optional<std::int32_t> parseInteger(std::string_view token);

}  // namespace korvel
