#include "common/FieldFormat.hpp"

#include <cmath>
#include <cstdio>
#include <string>

namespace korvel {

namespace {

std::string fit(std::string digits, int w) {
    if (w <= 0)
        return {};
    if (static_cast<int>(digits.size()) > w)
        return std::string(w, '*');
    return std::string(w - digits.size(), ' ') + digits;
}

std::string printFixed(double value, int d) {
    const int size = std::snprintf(nullptr, 0, "%.*f", d, value);
    std::string text(static_cast<std::size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.*f", d, value);
    return text;
}

// The decimal digits of the exact binary value rounded to d decimals, an exact
// half rounded away from zero (1.25 gives 1.3, as fixed-point output does).
std::string roundedDecimal(double value, int d) {
    constexpr int EXTRA = 30;  // digits enough to see that a binary value is an exact half
    std::string longer = printFixed(value, d + EXTRA);
    const std::size_t point = longer.find('.');
    const std::size_t cut = point + 1 + static_cast<std::size_t>(d);
    const std::string tail = longer.substr(cut);
    if (tail[0] != '5' || tail.find_first_not_of('0', 1) != std::string::npos) {
        return printFixed(value, d);
    }
    // Exact half: truncate and add one unit in the last place.
    std::string text = longer.substr(0, d == 0 ? point : cut);
    int i = static_cast<int>(text.size()) - 1;
    for (; i >= 0; --i) {
        if (text[i] == '.')
            continue;
        if (text[i] == '-')
            break;
        if (text[i] == '9') {
            text[i] = '0';
        } else {
            ++text[i];
            return text;
        }
    }
    // Every digit carried over: one more digit in front (after a sign).
    const std::size_t at = static_cast<std::size_t>(i + 1);
    return text.substr(0, at) + '1' + text.substr(at);
}

}  // namespace

std::string formatI(std::int64_t value, int w) {
    return formatI(value, w, 1);
}

std::string formatI(std::int64_t value, int w, int m) {
    const bool negative = value < 0;
    // Magnitude as unsigned so that the most negative value has a magnitude too.
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    if (m == 0 && magnitude == 0)
        digits.clear();  // I4.0 of zero is all blanks
    if (static_cast<int>(digits.size()) < m)
        digits = std::string(m - digits.size(), '0') + digits;
    if (negative)
        digits = '-' + digits;
    return fit(std::move(digits), w);
}

std::string formatF(double value, int w, int d) {
    if (!std::isfinite(value))
        return std::string(std::max(w, 0), '*');
    std::string text = roundedDecimal(value, d);
    if (d == 0)
        text += '.';  // F w.0 still shows its decimal point
    // The leading zero of a value below 1 is optional: it is dropped when the
    // field has no room for it.
    if (static_cast<int>(text.size()) == w + 1) {
        if (text.rfind("0.", 0) == 0) {
            text.erase(0, 1);
        } else if (text.rfind("-0.", 0) == 0) {
            text.erase(1, 1);
        }
    }
    return fit(std::move(text), w);
}

std::string formatA(std::string_view text, int w) {
    if (w <= 0)
        return {};
    if (static_cast<int>(text.size()) >= w)
        return std::string(text.substr(0, w));
    return std::string(w - text.size(), ' ') + std::string(text);
}

LineBuilder& LineBuilder::lit(std::string_view text) {
    if (column_ > text_.size())
        text_.resize(column_, ' ');
    for (char c : text) {
        if (column_ < text_.size()) {
            text_[column_] = c;
        } else {
            text_.push_back(c);
        }
        ++column_;
    }
    return *this;
}

LineBuilder& LineBuilder::X(int n) {
    if (n > 0)
        column_ += static_cast<std::size_t>(n);
    // Blanks that end a line still count: they are written out.
    if (column_ > text_.size())
        text_.resize(column_, ' ');
    return *this;
}

LineBuilder& LineBuilder::T(int column) {
    column_ = column > 1 ? static_cast<std::size_t>(column - 1) : 0;
    if (column_ > text_.size())
        text_.resize(column_, ' ');
    return *this;
}

LineBuilder& LineBuilder::I(std::span<const std::int32_t> values, int w) {
    for (auto v : values)
        I(v, w);
    return *this;
}

LineBuilder& LineBuilder::F(std::span<const double> values, int w, int d) {
    for (auto v : values)
        F(v, w, d);
    return *this;
}

}  // namespace korvel
