#include "common/FreeFormatReader.hpp"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/FreeFormatTokenizer.hpp"

namespace korvel {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Checks the form [sign] (digits [. [digits]] | . digits) [(E|D) [sign] digits].
// `plain` tells whether the token is also what the C++ number parser reads as
// it stands: no leading '+' and no D exponent.
bool isNumberForm(std::string_view token, bool& plain) {
    std::size_t i = 0;
    plain = true;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        plain = token[i] == '-';
        ++i;
    }
    std::size_t mantissaDigits = 0;
    while (i < token.size() && isDigit(token[i])) {
        ++i;
        ++mantissaDigits;
    }
    if (i < token.size() && token[i] == '.') {
        ++i;
        while (i < token.size() && isDigit(token[i])) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < token.size()) {
        const char e = token[i];
        if (e == 'D' || e == 'd') {
            plain = false;
        } else if (e != 'E' && e != 'e') {
            return false;
        }
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            ++i;
        std::size_t exponentDigits = 0;
        while (i < token.size() && isDigit(token[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    return i == token.size();
}

// A token of the number form rewritten for the C++ number parser: no leading
// '+', and the exponent letter as 'e'.
std::string normalisedNumber(std::string_view token) {
    std::string text;
    text.reserve(token.size());
    for (const char c : token) {
        if (c == '+' && text.empty())
            continue;
        text.push_back(c == 'D' || c == 'd' || c == 'E' ? 'e' : c);
    }
    return text;
}

// Splits the lines of one read into value tokens.
class TokenScanner {
  public:
    explicit TokenScanner(LineSource& source) : source_(source) {}

    // The next value token; EndOfFile or Failure when there is none.
    ReadStatus next(std::string_view& token) {
        for (;;) {
            if (haveLine_) {
                const char* end = line_.data() + line_.size();
                switch (tokenizer_.next(p_, end, token)) {
                    case FreeFormatTokenizer::Step::Token:
                        return ReadStatus::Ok;
                    case FreeFormatTokenizer::Step::Failure:
                        return ReadStatus::Failure;
                    case FreeFormatTokenizer::Step::LineEnd:
                        break;  // a line end is a blank
                }
            }
            const ReadStatus status = source_.nextLine(line_);
            if (status != ReadStatus::Ok)
                return status;
            haveLine_ = true;
            p_ = line_.data();
        }
    }

  private:
    LineSource& source_;
    FreeFormatTokenizer tokenizer_;
    std::string line_;
    bool haveLine_ = false;
    const char* p_ = nullptr;
};

}  // namespace

namespace {

// Most digits of a mantissa read exactly as an integer (10^15 < 2^53).
constexpr int EXACT_MANTISSA_DIGITS = 15;
// Powers of ten held exactly by a double: 10^0 .. 10^22.
constexpr double EXACT_POWERS_OF_TEN[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value of a token of the form [-]digits[.digits] with at most
// EXACT_MANTISSA_DIGITS digits, as the integer of its digits divided by a
// power of ten: both are exact doubles, so the one rounded division gives the
// nearest double to the decimal value, as any correct reading does (Clinger,
// 1990). False, and `value` untouched, for any other token.
bool readShortDecimal(std::string_view token, double& value) {
    std::size_t i = 0;
    const bool negative = !token.empty() && token[0] == '-';
    i += negative ? 1 : 0;
    std::int64_t digits = 0;
    int count = 0;
    int fraction = 0;
    bool point = false;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9' || ++count > EXACT_MANTISSA_DIGITS)
            return false;
        digits = 10 * digits + (c - '0');
        fraction += point ? 1 : 0;
    }
    if (count == 0)
        return false;
    const double quotient = static_cast<double>(digits) / EXACT_POWERS_OF_TEN[fraction];
    value = negative ? -quotient : quotient;
    return true;
}

}  // namespace

std::optional<double> parseReal(std::string_view token) {
    bool plain = true;
    if (!isNumberForm(token, plain))
        return std::nullopt;
    double value = 0.0;
    if (plain) {
        // The usual elevation and position values, without a library call.
        if (readShortDecimal(token, value))
            return value;
        // Most tokens: read as they stand.
        const char* last = token.data() + token.size();
        const auto result = std::from_chars(token.data(), last, value);
        if (result.ec == std::errc() && result.ptr == last && std::isfinite(value))
            return value;
    }
    const std::string text = normalisedNumber(token);
    const char* first = text.data();
    const char* last = first + text.size();
    const auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small is read as the nearest value (zero or subnormal); too large fails.
        errno = 0;
        value = std::strtod(text.c_str(), nullptr);
        if (std::isinf(value))
            return std::nullopt;
        return value;
    }
    if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> parseInteger(std::string_view token) {
    const auto value = parseReal(token);
    if (!value)
        return std::nullopt;
    // Integers are normally written without a decimal point; a value with a
    // zero fraction (2.0) stands for that integer.
    if (*value != std::trunc(*value))
        return std::nullopt;
    if (*value < -2147483648.0 || *value > 2147483647.0)
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

ReadStatus readFreeFormat(LineSource& source, std::span<const FreeTarget> targets) {
    TokenScanner scanner(source);
    for (const FreeTarget& target : targets) {
        std::string_view token;
        const ReadStatus status = scanner.next(token);
        if (status != ReadStatus::Ok)
            return status;
        if (auto* real = std::get_if<double*>(&target)) {
            const auto value = parseReal(token);
            if (!value)
                return ReadStatus::Failure;
            **real = *value;
        } else {
            const auto value = parseInteger(token);
            if (!value)
                return ReadStatus::Failure;
            *std::get<std::int32_t*>(target) = *value;
        }
    }
    return ReadStatus::Ok;
}

}  // namespace korvel
