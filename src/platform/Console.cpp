/*
 * Turns composed lines, prompts and answers into terminal bytes. Each output call has the line
 * model append to one reused buffer and then writes that to the terminal. Names, answer characters
 * and free-format lines all come in through readLine, which sends the model's bytes before and
 * after the answer. When no line is left, readLine goes into endProgram, so its callers never see
 * an end of input.
 */
#include "platform/Console.hpp"

#include <cstdlib>

#include "common/ConsoleLineModel.hpp"
#include "common/Settings.hpp"

namespace korvel {

Console::Console(Terminal& terminal, ProcessExit processExit)
    : terminal_(terminal), processExit_(std::move(processExit)) {}

void Console::line(std::string_view composed) {
    bytes_.clear();
    model_.appendLine(composed, bytes_);
    terminal_.write(bytes_);
}

void Console::prompt(std::string_view composed) {
    bytes_.clear();
    model_.appendPrompt(composed, bytes_);
    terminal_.write(bytes_);
}

void Console::show(const ComposedConsole& records) {
    if (records.empty())
        return;
    bytes_.clear();
    const std::string_view rest = records.appendFirstTo(model_, bytes_);
    terminal_.write(bytes_);
    terminal_.write(rest);
}

std::string Console::readLine() {
    terminal_.write(model_.beforeRead());
    std::string answer;
    if (!terminal_.readLine(answer)) {
        // The console input has ended for good: nobody can answer any more.
        endProgram(std::nullopt);
    }
    terminal_.write(model_.afterRead(answer, terminal_.echoesInput()));
    return answer;
}

char Console::readAnswer() {
    const std::string answer = readLine();
    return answer.empty() ? ' ' : answer.front();
}

std::string Console::readName() {
    return padName(readLine());
}

ReadStatus Console::nextLine(std::string& line) {
    line = readLine();
    return ReadStatus::Ok;
}

void Console::endProgram(std::optional<std::string_view> exitText) {
    // The hook is moved out and cleared before it runs, so a hook that itself ends the program is
    // not called a second time.
    if (exitHook_) {
        auto hook = std::move(exitHook_);
        exitHook_ = nullptr;
        hook();
    }
    std::string out = model_.finish();
    out += exitText ? *exitText : std::string_view("Stop - Program terminated.");
    out += LINE_END;
    terminal_.write(out);
    terminal_.flush();
    processExit_();
    // The process exit does not return; should a replacement return, stop here.
    std::abort();
}

}  // namespace korvel
