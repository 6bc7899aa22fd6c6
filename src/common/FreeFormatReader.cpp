#include "FreeFormatReader.hpp"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace korvel {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Checks the form [sign] (digits [. [digits]] | . digits) [(E|D) [sign] digits]
// and returns it rewritten for the C++ number parser: no leading '+', and
// the exponent letter as 'e'.
std::optional<std::string> normalisedNumber(std::string_view token) {
    std::string text;
    std::size_t i = 0;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        if (token[i] == '-')
            text.push_back('-');
        ++i;
    }
    std::size_t mantissaDigits = 0;
    while (i < token.size() && isDigit(token[i])) {
        text.push_back(token[i++]);
        ++mantissaDigits;
    }
    if (i < token.size() && token[i] == '.') {
        text.push_back('.');
        ++i;
        while (i < token.size() && isDigit(token[i])) {
            text.push_back(token[i++]);
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < token.size()) {
        const char e = token[i];
        if (e != 'E' && e != 'e' && e != 'D' && e != 'd')
            return std::nullopt;
        text.push_back('e');
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            text.push_back(token[i++]);
        std::size_t exponentDigits = 0;
        while (i < token.size() && isDigit(token[i])) {
            text.push_back(token[i++]);
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != token.size())
        return std::nullopt;
    return text;
}

// Splits the lines of one read into value tokens.
class TokenScanner {
  public:
    explicit TokenScanner(LineSource& source) : source_(source) {}

    // The next value token; EndOfFile or Failure when there is none.
    ReadStatus next(std::string_view& token) {
        for (;;) {
            if (!haveLine_ || pos_ >= line_.size()) {
                const ReadStatus status = source_.nextLine(line_);
                if (status != ReadStatus::Ok)
                    return status;
                haveLine_ = true;
                pos_ = 0;
                continue;  // a line end is a blank
            }
            const char c = line_[pos_];
            if (isBlank(c)) {
                ++pos_;
                continue;
            }
            if (c == ',') {
                // A comma separates two values; a comma with no value before
                // it in this read, or a second one, stands for a null value.
                if (!afterValue_ || commaSeen_)
                    return ReadStatus::Failure;
                commaSeen_ = true;
                ++pos_;
                continue;
            }
            const std::size_t start = pos_;
            while (pos_ < line_.size() && !isBlank(line_[pos_]) && line_[pos_] != ',')
                ++pos_;
            token = std::string_view(line_).substr(start, pos_ - start);
            afterValue_ = true;
            commaSeen_ = false;
            return ReadStatus::Ok;
        }
    }

  private:
    LineSource& source_;
    std::string line_;
    bool haveLine_ = false;
    std::size_t pos_ = 0;
    bool afterValue_ = false;
    bool commaSeen_ = false;
};

}  // namespace

std::optional<double> parseReal(std::string_view token) {
    const auto text = normalisedNumber(token);
    if (!text)
        return std::nullopt;
    double value = 0.0;
    const char* first = text->data();
    const char* last = first + text->size();
    const auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small is read as the nearest value (zero or subnormal); too large fails.
        errno = 0;
        value = std::strtod(text->c_str(), nullptr);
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
