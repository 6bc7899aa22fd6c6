// Field notation for fixed-column text: file records, listing and screen lines.
//
//   Iw    an integer right-aligned in w columns
//   Iw.m  the same with at least m digits, zero-filled
//   Fw.d  a fixed-point number right-aligned in w columns with d decimals, rounded
//   Aw    a text of w columns: a longer text gives its leftmost w characters,
//         a shorter one is right-aligned
//   nX    n blanks
//   Tc    continue at column c (1-based)
// A number too wide for its field prints as w asterisks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvel {

std::string formatI(std::int64_t value, int w);
std::string formatI(std::int64_t value, int w, int m);
std::string formatF(double value, int w, int d);
std::string formatA(std::string_view text, int w);

// Composes one line field by field. Fields are written at the current column;
// T moves the column (forward with blanks, or back so that later fields
// overwrite), as fixed-column output does.
class LineBuilder {
  public:
    LineBuilder() = default;
    explicit LineBuilder(std::string_view text) { lit(text); }

    LineBuilder& lit(std::string_view text);  // literal text
    LineBuilder& I(std::int64_t value, int w) { return lit(formatI(value, w)); }
    LineBuilder& I(std::int64_t value, int w, int m) { return lit(formatI(value, w, m)); }
    LineBuilder& F(double value, int w, int d) { return lit(formatF(value, w, d)); }
    LineBuilder& A(std::string_view text, int w) { return lit(formatA(text, w)); }
    LineBuilder& X(int n);
    LineBuilder& T(int column);
    // Repeat counts: one Iw or Fw.d field per value (10I5 is I over ten values).
    LineBuilder& I(std::span<const std::int32_t> values, int w);
    LineBuilder& F(std::span<const double> values, int w, int d);

    const std::string& str() const { return text_; }
    operator std::string_view() const { return text_; }

  private:
    std::string text_;
    std::size_t column_ = 0;  // 0-based position of the next character
};

}  // namespace korvel
