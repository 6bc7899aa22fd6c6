/*
 * Supplies the convenience records of every sink, and a recorder that keeps all texts in one
 * buffer with the end offset of each.
 */
#include "common/ConsoleSink.hpp"

#include <string>

#include "common/ConsoleLineModel.hpp"

namespace korvel {

void ConsoleSink::clearScreen() {
    // The leading blank is taken as the control character; without it the escape byte would be
    // swallowed.
    line(" " + std::string(CLEAR_SCREEN));
}

void ConsoleSink::freeLine(std::string_view text) {
    std::string composed(" ");
    composed += text;
    line(composed);
}

void RecordingConsole::append(std::string_view composed, bool isPrompt) {
    text_ += composed;
    // The end is taken after the text is added, and the next record begins there: " ab" and "+c"
    // have ends 3 and 5.
    entries_.push_back({text_.size(), isPrompt});
}

// The view holds only until the buffer next changes, so the public methods return copies.
std::string_view RecordingConsole::textOf(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : entries_[i - 1].end;
    return std::string_view(text_).substr(begin, entries_[i].end - begin);
}

void RecordingConsole::clear() {
    text_.clear();
    entries_.clear();
}

std::vector<RecordingConsole::Record> RecordingConsole::records() const {
    std::vector<Record> out;
    out.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i)
        out.push_back({std::string(textOf(i)), entries_[i].isPrompt});
    return out;
}

std::vector<std::string> RecordingConsole::texts() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i)
        out.emplace_back(textOf(i));
    return out;
}

}  // namespace korvel
