// Fuzz target: the Fw.d fixed-column reader on arbitrary lines.
//
// Input: byte 0 gives the field width w (1-16), byte 1 the implied decimals
// d (0-9); the rest is one line.
//
// Checks: every field that reads is a finite number; an all-blank field and a
// field past the end of the line read as 0; a field whose columns hold a
// decimal point, or any field with d = 0, is the free-format value of its
// columns with the blanks taken out; reading a row of fields gives the
// fields one by one and stops at the first that does not read.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.hpp"
#include "common/FixedFieldReader.hpp"
#include "common/FreeFormatReader.hpp"

namespace {

// Fields in a row of the station grid (12F6.0).
constexpr std::size_t ROW_FIELDS = 12;

void checkField(std::string_view line, std::size_t start, int w, int d) {
    const auto value = korvel::readFixedField(line, start, w, d);
    if (start >= line.size()) {
        FUZZ_CHECK(value && *value == 0.0);
        return;
    }
    const std::string_view columns = line.substr(start, static_cast<std::size_t>(w));
    std::string compact;
    for (char c : columns) {
        if (c != ' ')
            compact.push_back(c);
    }
    if (compact.empty()) {
        FUZZ_CHECK(value && *value == 0.0);
        return;
    }
    if (value)
        FUZZ_CHECK(std::isfinite(*value));
    if (d == 0 || compact.find('.') != std::string::npos) {
        FUZZ_CHECK(value == korvel::parseReal(compact));
    } else {
        FUZZ_CHECK(value.has_value() == korvel::parseReal(compact).has_value());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const int w = 1 + data[0] % 16;
    const int d = data[1] % 10;
    const std::string_view line(reinterpret_cast<const char*>(data) + 2, size - 2);

    for (std::size_t start = 0; start <= line.size(); ++start)
        checkField(line, start, w, d);

    std::array<double, ROW_FIELDS> row;
    row.fill(-1.0);
    const bool complete = korvel::readFixedFields(line, w, d, row);
    for (std::size_t k = 0; k < ROW_FIELDS; ++k) {
        const auto field = korvel::readFixedField(line, k * static_cast<std::size_t>(w), w, d);
        if (!field) {
            FUZZ_CHECK(!complete);
            break;
        }
        FUZZ_CHECK(row[k] == *field);
    }
    return 0;
}
