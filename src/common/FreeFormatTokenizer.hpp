// The value tokens of one free-format read (the rules are those of
// FreeFormatReader.hpp): a run of blanks (tabs count as blanks), a line end or
// a single comma separates two values; a comma with no value before it in the
// read, or a second comma after a value, stands for a null value, which is not
// honoured and so a read failure. The same rules serve the console and file
// readers and the elevation text held in memory.
#pragma once

#include <string_view>

namespace korvel {

// A blank between values.
constexpr bool isFreeFormatBlank(char c) {
    return c == ' ' || c == '\t';
}

// Splits the lines of one read into value tokens; a new tokenizer for every
// read. The caller hands it one line after the other (without line ends).
class FreeFormatTokenizer {
  public:
    enum class Step {
        Token,    // a value token; p is past it
        LineEnd,  // no token left on the line: the caller goes on with the next line
        Failure,  // a null value
    };

    // The next token of the line from p to end, moving p past what it takes.
    Step next(const char*& p, const char* end, std::string_view& token) {
        while (p < end) {
            const char c = *p;
            if (isFreeFormatBlank(c)) {
                ++p;
                continue;
            }
            if (c == ',') {
                if (!afterValue_ || commaSeen_)
                    return Step::Failure;
                commaSeen_ = true;
                ++p;
                continue;
            }
            const char* start = p;
            while (p < end && !isFreeFormatBlank(*p) && *p != ',')
                ++p;
            token = std::string_view(start, static_cast<std::size_t>(p - start));
            afterValue_ = true;
            commaSeen_ = false;
            return Step::Token;
        }
        return Step::LineEnd;
    }

  private:
    bool afterValue_ = false;  // a value has been read in this read
    bool commaSeen_ = false;   // a comma since the last value
};

}  // namespace korvel
