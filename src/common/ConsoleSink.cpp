#include "ConsoleSink.hpp"

namespace korvel {

void ConsoleSink::freeLine(std::string_view text) {
    std::string composed(" ");
    composed += text;
    line(composed);
}

std::vector<std::string> RecordingConsole::texts() const {
    std::vector<std::string> out;
    out.reserve(records.size());
    for (const auto& r : records)
        out.push_back(r.text);
    return out;
}

void RecordingConsole::replayTo(ConsoleSink& sink) const {
    for (const auto& r : records) {
        if (r.isPrompt)
            sink.prompt(r.text);
        else
            sink.line(r.text);
    }
}

}  // namespace korvel
