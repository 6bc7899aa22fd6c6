// A terminal for tests: console input from a script of lines, output kept.
//
// The input is not echoed by the terminal, so the console echoes each answer
// after its prompt and the captured output reads like a transcript. When the
// script is exhausted the console ends the program; the process exit of a
// `ScriptedConsole` throws `ProgramEnded` instead of ending the test.
#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Console.hpp"
#include "platform/Terminal.hpp"

namespace korvel::test {

// Thrown by the process exit of a scripted console.
struct ProgramEnded {};

class ScriptedTerminal : public Terminal {
  public:
    ScriptedTerminal() = default;
    ScriptedTerminal(std::initializer_list<std::string> lines) : input_(lines) {}

    // Appends lines to the console input.
    void feed(std::initializer_list<std::string> lines) {
        input_.insert(input_.end(), lines.begin(), lines.end());
    }

    void write(std::string_view bytes) override { output_ += bytes; }
    bool readLine(std::string& line) override {
        if (input_.empty())
            return false;
        line = input_.front();
        input_.pop_front();
        return true;
    }
    bool echoesInput() const override { return false; }
    void flush() override {}

    // Input lines not yet read.
    std::size_t linesLeft() const { return input_.size(); }
    // Everything written so far, bytes as they are.
    const std::string& output() const { return output_; }
    // The output split at its CR LF line ends (the last, unfinished line included).
    std::vector<std::string> outputLines() const {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = output_.find("\r\n", start);
            if (end == std::string::npos) {
                lines.push_back(output_.substr(start));
                return lines;
            }
            lines.push_back(output_.substr(start, end - start));
            start = end + 2;
        }
    }
    // How often a text occurs in the output.
    int count(std::string_view text) const {
        int n = 0;
        for (std::size_t pos = output_.find(text); pos != std::string::npos;
             pos = output_.find(text, pos + text.size())) {
            ++n;
        }
        return n;
    }
    void clearOutput() { output_.clear(); }

  private:
    std::deque<std::string> input_;
    std::string output_;
};

// A console over a scripted terminal; ending the program throws ProgramEnded.
class ScriptedConsole : public Console {
  public:
    explicit ScriptedConsole(ScriptedTerminal& terminal)
        : Console(terminal, [] { throw ProgramEnded{}; }) {}
};

}  // namespace korvel::test
