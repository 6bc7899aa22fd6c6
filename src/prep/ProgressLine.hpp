// One line that counts a long step in place on a terminal, and shows
// nothing when the output is no terminal.
#pragma once

#include <iosfwd>
#include <string>

namespace korvel::prep {

class ProgressLine {
  public:
    ProgressLine(std::ostream& out, bool terminal) : out_(out), terminal_(terminal) {}
    // Starts a step: its label, shown with the count.
    void begin(std::string label);
    // done of total: rewrites the line (carriage return, no line end) when the
    // whole percent changed.
    void count(long long done, long long total);
    // Ends the step's line, when one was shown.
    void end();

  private:
    std::ostream& out_;
    bool terminal_;
    std::string label_;
    int shownPercent_ = -1;
};

}  // namespace korvel::prep
