// The program's console: composed lines and prompts out, answers in.
//
// Every console read takes one whole line. When the console input has ended
// for good (redirected input exhausted), the program ends cleanly: the exit
// hook closes open files, "Stop - Program terminated." is written and the
// exit status is 0. No prompt is ever asked again after that.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/ComposedConsole.hpp"
#include "common/ConsoleLineModel.hpp"
#include "common/ConsoleSink.hpp"
#include "common/LineSource.hpp"
#include "platform/Terminal.hpp"

namespace korvel {

// Ends the process with status 0 after the console has written its last line.
using ProcessExit = std::function<void()>;

class Console : public ConsoleSink, public LineSource {
  public:
    // `processExit` must not return (the real one calls std::exit(0)).
    Console(Terminal& terminal, ProcessExit processExit);

    void line(std::string_view composed) override;
    void prompt(std::string_view composed) override;
    // Shows records composed elsewhere, in one write.
    void show(const ComposedConsole& records);

    // One whole console line. At the end of the console input the program ends.
    std::string readLine();
    // The answer character: the first character of a line, a blank for an empty line.
    char readAnswer();
    // A name: the first 40 characters of a line, blank padded.
    std::string readName();
    // For free-format reads from the console; never returns EndOfFile (the
    // program ends instead).
    ReadStatus nextLine(std::string& line) override;

    // Shows everything written so far (before a long computation).
    void flush() { terminal_.flush(); }

    // Called before the program ends, to flush and close open files.
    void setExitHook(std::function<void()> hook) { exitHook_ = std::move(hook); }

    // Ends the program: ends an open console line, writes the exit text (or
    // "Stop - Program terminated." without one) and exits with status 0.
    [[noreturn]] void endProgram(std::optional<std::string_view> exitText);

  private:
    Terminal& terminal_;
    ProcessExit processExit_;
    std::function<void()> exitHook_;
    ConsoleLineModel model_;
    std::string bytes_;  // the bytes of the record being written
};

}  // namespace korvel
