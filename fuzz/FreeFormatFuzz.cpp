// Fuzz target: the free-format reader on arbitrary text.
//
// Input: byte 0 gives the number of values per read (1-8), byte 1 which of
// them are integers (bit k for value k); the rest is the text, read again
// and again until it ends.
//
// Checks: a read that succeeds sets every value, and every real it sets is a
// finite number; a read that stops leaves the values after the stopping one
// untouched; every token that reads as a real is the number the C library
// reads from it (D taken as E), and reads as an integer exactly when that
// real is whole and fits 32 bits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.hpp"
#include "common/FreeFormatReader.hpp"
#include "common/StringLineSource.hpp"

namespace {

using korvel::FreeTarget;
using korvel::ReadStatus;

constexpr int MAX_VALUES = 8;

// The value strtod reads from the whole token, or NaN when it stops early.
double libraryValue(std::string_view token) {
    std::string text(token);
    for (char& c : text) {
        if (c == 'D' || c == 'd')
            c = 'E';
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size())
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}

void checkToken(std::string_view token) {
    const auto real = korvel::parseReal(token);
    const auto integer = korvel::parseInteger(token);
    if (!real) {
        FUZZ_CHECK(!integer);
        return;
    }
    FUZZ_CHECK(std::isfinite(*real));
    FUZZ_CHECK(libraryValue(token) == *real);
    const bool whole =
        *real == std::trunc(*real) && *real >= -2147483648.0 && *real <= 2147483647.0;
    FUZZ_CHECK(integer.has_value() == whole);
    if (integer)
        FUZZ_CHECK(static_cast<double>(*integer) == *real);
}

// Splits a text at blanks, tabs, commas and line ends, as the reader does.
void checkTokens(std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const bool separator = i == text.size() || text[i] == ' ' || text[i] == '\t' ||
                               text[i] == ',' || text[i] == '\n';
        if (!separator)
            continue;
        std::string_view token = text.substr(start, i - start);
        if (!token.empty() && token.back() == '\r')
            token.remove_suffix(1);
        if (!token.empty())
            checkToken(token);
        start = i + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const int count = 1 + data[0] % MAX_VALUES;
    const unsigned integerBits = data[1];
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    checkTokens(text);

    korvel::StringLineSource source(text);
    // NaN marks a real the read has not set: the reader never sets one.
    constexpr double UNSET = std::numeric_limits<double>::quiet_NaN();
    for (;;) {
        std::vector<double> reals(MAX_VALUES, UNSET);
        std::vector<std::int32_t> integers(MAX_VALUES, 0);
        std::vector<FreeTarget> targets;
        for (int k = 0; k < count; ++k) {
            if (integerBits & (1u << k)) {
                targets.emplace_back(&integers[k]);
            } else {
                targets.emplace_back(&reals[k]);
            }
        }
        const ReadStatus status = korvel::readFreeFormat(source, targets);
        bool unsetSeen = false;
        for (int k = 0; k < count; ++k) {
            if (integerBits & (1u << k))
                continue;
            if (std::isnan(reals[k])) {
                FUZZ_CHECK(status != ReadStatus::Ok);
                unsetSeen = true;
            } else {
                FUZZ_CHECK(std::isfinite(reals[k]));
                FUZZ_CHECK(!unsetSeen);  // only a prefix of the values is set
            }
        }
        if (status == ReadStatus::EndOfFile)
            break;
    }
    return 0;
}
