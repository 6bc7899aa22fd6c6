// Drops progress lines that a later line overwrites before either is shown.
//
// A progress line returns to the start of the current line ("\r", then its
// text) and overwrites what is there. A survey writes millions of them; on a
// terminal only the one on screen when the output is next shown matters, and
// sending the others would make the terminal, not the computation, set the
// pace. The filter holds back the latest such line; a newer one that covers it
// completely replaces it, and anything else releases it first. The screen
// then ends exactly as if every line had been sent. Only plain lines are held:
// printable characters that fit on an 80-column line (a longer one would wrap,
// and "\r" would return to the start of the wrapped part), no control
// sequences (which change the display state for what follows).
#pragma once

#include <string>
#include <string_view>

namespace korvel {

class OverwrittenLineFilter {
  public:
    // Takes the bytes of one write; appends to `out` what must be sent now.
    void write(std::string_view bytes, std::string& out);
    // Appends a held line to `out` (before the output is shown).
    void release(std::string& out);

  private:
    void writePiece(std::string_view bytes, std::string& out);
    std::string held_;
};

}  // namespace korvel
