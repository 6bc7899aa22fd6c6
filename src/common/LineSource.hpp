// A source of text lines: a file or the console.
#pragma once

#include <string>

namespace korvel {

// Outcome of a read: a value, the end of the input, or a failure (a value
// that is no number, or an input error).
enum class ReadStatus { Ok, EndOfFile, Failure };

class LineSource {
  public:
    virtual ~LineSource() = default;
    // The next line without its line end (LF or CR LF). EndOfFile when no
    // line is left; Failure when the input cannot be read.
    virtual ReadStatus nextLine(std::string& line) = 0;
};

}  // namespace korvel
