// Fixed-column input of Fw.d fields (12F6.0 is twelve fields of six columns).
//
// The w columns of a field are read as a number: blanks anywhere in the
// field are ignored; a decimal point written in the field wins, and without
// one the last d digits are decimals; an exponent may follow (E or D). An
// all-blank field, and every field beyond the end of a short line, is 0.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace korvel {

// The field of w columns starting at 0-based column `start`, or nothing when
// it holds something other than a number.
std::optional<double> readFixedField(std::string_view line, std::size_t start, int w, int d);

// Reads values.size() consecutive Fw.d fields from the start of the line;
// false when one of them is not a number (the values before it are set).
bool readFixedFields(std::string_view line, int w, int d, std::span<double> values);

}  // namespace korvel
