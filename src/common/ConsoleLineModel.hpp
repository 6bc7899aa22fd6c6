// Turns console records into the bytes that go to the screen.
//
// A line's end is written when the next line starts, so that a record whose
// control character is '+' can return to the start of the line and overwrite
// it (progress counts in place). A prompt leaves the cursor after its text;
// the answer is typed on the same line. Before the console is read after an
// ordinary line, that line is ended, so the answer goes on the next line.
// After a read the cursor is at the start of a fresh line: on a terminal the
// echo of the answer put it there; when the input does not come from a
// terminal the answer is echoed here, so that a transcript of a scripted
// session shows what a user would have seen. Line ends are CR LF.
#pragma once

#include <string>
#include <string_view>

namespace korvel {

// ESC "[2J": the console sequence that clears the screen.
inline constexpr std::string_view CLEAR_SCREEN = "\x1b[2J";

// The line end of every console line and every file the program writes (CR LF).
inline constexpr char LINE_END[] = "\r\n";

class ConsoleLineModel {
  public:
    std::string line(std::string_view composed);
    std::string prompt(std::string_view composed);
    // The same, appended to `out` (no allocation once `out` has grown).
    void appendLine(std::string_view composed, std::string& out);
    void appendPrompt(std::string_view composed, std::string& out);
    // Bytes to write before a console line is read.
    std::string beforeRead();
    // Bytes to write after a console line was read; `echoed` tells whether
    // the terminal has already shown the answer and its line end.
    std::string afterRead(std::string_view answer, bool echoed);
    // Ends a line that is still open (program end).
    std::string finish();
    // Bytes composed elsewhere (ComposedConsole) were written after this
    // model's last record: the state they leave, that of a last record that
    // was a prompt or a line.
    void continueAfter(bool lastWasPrompt) {
        state_ = lastWasPrompt ? State::PromptOpen : State::LineOpen;
    }

  private:
    enum class State { Fresh, LineOpen, PromptOpen };
    void compose(std::string_view composed, std::string& out) const;
    State state_ = State::Fresh;
};

}  // namespace korvel
