// An output stream for korvel-prep's console and error lines that shows the
// control bytes of its text as \xNN (consoleText): file names and station
// identifications reach the terminal as text, never as commands.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace korvel::prep {

// Holds each line until its line end or a flush, then writes it, escaped,
// to the target buffer (a line is escaped whole, so that a UTF-8 character
// written in pieces is kept).
class ConsoleTextBuffer : public std::streambuf {
  public:
    explicit ConsoleTextBuffer(std::streambuf* target) : target_(target) {}
    ~ConsoleTextBuffer() override;

    // Writes the held text, then `control` as it is: the program's own
    // control byte, such as the carriage return of a line counted in place.
    void writeControl(char control);

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

  private:
    bool writeHeld();

    std::streambuf* target_;
    std::string held_;
    bool failed_ = false;
};

class ConsoleTextStream : public std::ostream {
  public:
    explicit ConsoleTextStream(std::ostream& target)
        : std::ostream(nullptr), buffer_(target.rdbuf()) {
        rdbuf(&buffer_);
    }
    ~ConsoleTextStream() override { flush(); }

  private:
    ConsoleTextBuffer buffer_;
};

// Writes `control` to `out` as it is, also through a ConsoleTextStream.
void writeControl(std::ostream& out, char control);

}  // namespace korvel::prep
