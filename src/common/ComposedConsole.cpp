/*
 * Keeps the first record raw and composes each later one at once against a private line model. On
 * showing, the caller's model composes the first record, and the stored bytes follow unchanged.
 */
#include "common/ComposedConsole.hpp"

namespace korvel {

void ComposedConsole::clear() {
    count_ = 0;
    first_.clear();
    rest_.clear();
    model_ = ConsoleLineModel();
}

void ComposedConsole::append(std::string_view composed, bool isPrompt) {
    if (count_ == 0) {
        first_.assign(composed);
        firstIsPrompt_ = isPrompt;
        // Only the state the first record leaves matters here, not its bytes.
        std::string discarded;
        if (isPrompt) {
            model_.appendPrompt(composed, discarded);
        } else {
            model_.appendLine(composed, discarded);
        }
    } else if (isPrompt) {
        model_.appendPrompt(composed, rest_);
    } else {
        model_.appendLine(composed, rest_);
    }
    lastIsPrompt_ = isPrompt;
    ++count_;
}

// The returned view refers to rest_, not to out, so appending to out cannot invalidate it.
void ComposedConsole::appendTo(ConsoleLineModel& model, std::string& out) const {
    out += appendFirstTo(model, out);
}

std::string_view ComposedConsole::appendFirstTo(ConsoleLineModel& model, std::string& out) const {
    if (count_ == 0)
        return {};
    if (firstIsPrompt_) {
        model.appendPrompt(first_, out);
    } else {
        model.appendLine(first_, out);
    }
    // The caller's model has not seen the later records, so it is told how the last one left the
    // line.
    model.continueAfter(lastIsPrompt_);
    return rest_;
}

}  // namespace korvel
