// Lines taken from a text held in memory (LF or CR LF line ends).
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "common/LineSource.hpp"

namespace korvel {

class StringLineSource : public LineSource {
  public:
    explicit StringLineSource(std::string text) : text_(std::move(text)) {}
    ReadStatus nextLine(std::string& line) override;
    int linesRead() const { return linesRead_; }

  private:
    std::string text_;
    std::size_t pos_ = 0;
    int linesRead_ = 0;
};

// Removes one trailing CR (the rest of a CR LF line end).
void stripCarriageReturn(std::string& line);

// One line of a text held in memory, without its line end.
struct TextLine {
    std::string_view text;
    bool ended = false;  // an LF ended it (else it is the unfinished last line)
};

// The line of `text` that starts at `pos`, which then moves past the line
// and its end; false where no line is left. LF or CR LF line ends.
inline bool nextTextLine(std::string_view text, std::size_t& pos, TextLine& line) {
    if (pos >= text.size())
        return false;
    const void* found = std::memchr(text.data() + pos, '\n', text.size() - pos);
    const std::size_t end =
        found != nullptr ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
                         : text.size();
    std::size_t lineEnd = end;
    if (lineEnd > pos && text[lineEnd - 1] == '\r')
        --lineEnd;
    line.text = text.substr(pos, lineEnd - pos);
    line.ended = found != nullptr;
    pos = found != nullptr ? end + 1 : end;
    return true;
}

}  // namespace korvel
