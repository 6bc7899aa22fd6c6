// A comma-separated table as RFC 4180 writes it: records ended by CR LF or LF
// (or by CR alone in a text that holds no LF, as older spreadsheet programs
// write it), fields separated by commas, a field in double quotes may hold commas, line
// ends and doubled quotes ("" for one "). A UTF-8 byte order mark before the
// first record is skipped, and so are empty lines.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvel {

// One record with the line of the text on which it begins (from 1).
struct CsvRecord {
    int line = 0;
    std::vector<std::string> fields;
};

// Why a text is no table: the line on which the fault lies and what it is.
struct CsvError {
    int line = 0;
    std::string message;
};

// The records of a text in order, the header row among them, or the first
// fault: a quote that is never closed, a character after a closing quote, a
// quote inside a field that does not begin with one.
std::variant<std::vector<CsvRecord>, CsvError> parseCsv(std::string_view text);

// A field as RFC 4180 writes it: quoted when it holds a comma, a double
// quote, CR or LF, with its double quotes doubled; otherwise as it is.
std::string csvField(std::string_view text);

}  // namespace korvel
