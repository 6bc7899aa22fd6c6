/*
 * Tracks whether the cursor is on a fresh line, after an open line or after a prompt, and picks
 * the line ends from that. Each call returns or appends bytes and moves the state, so the bytes
 * must be written in call order.
 */
#include "common/ConsoleLineModel.hpp"

namespace korvel {

namespace {}

// From a fresh start the records " A", "+B" and " C" give A, CR, B, CR LF, C. An overwriting text
// does not erase what a longer one left behind it.
void ConsoleLineModel::compose(std::string_view composed, std::string& out) const {
    const char control = composed.empty() ? ' ' : composed.front();
    const std::string_view text = composed.empty() ? composed : composed.substr(1);
    if (control == '+') {
        out.push_back('\r');
    } else if (state_ != State::Fresh) {
        out += LINE_END;
    }
    out += text;
}

void ConsoleLineModel::appendLine(std::string_view composed, std::string& out) {
    compose(composed, out);
    state_ = State::LineOpen;
}

void ConsoleLineModel::appendPrompt(std::string_view composed, std::string& out) {
    compose(composed, out);
    state_ = State::PromptOpen;
}

std::string ConsoleLineModel::line(std::string_view composed) {
    std::string out;
    appendLine(composed, out);
    return out;
}

std::string ConsoleLineModel::prompt(std::string_view composed) {
    std::string out;
    appendPrompt(composed, out);
    return out;
}

std::string ConsoleLineModel::beforeRead() {
    // An open prompt is left as it is, so the answer follows on its line.
    if (state_ == State::LineOpen) {
        state_ = State::Fresh;
        return std::string(LINE_END);
    }
    return {};
}

std::string ConsoleLineModel::afterRead(std::string_view answer, bool echoed) {
    state_ = State::Fresh;
    if (echoed)
        return {};
    std::string out(answer);
    out += LINE_END;
    return out;
}

std::string ConsoleLineModel::finish() {
    if (state_ == State::Fresh)
        return {};
    state_ = State::Fresh;
    return std::string(LINE_END);
}

}  // namespace korvel
