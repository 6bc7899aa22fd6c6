/*
 * Serves a text from memory line by line, each call resuming at pos_.
 */
#include "common/StringLineSource.hpp"

namespace korvel {

void stripCarriageReturn(std::string& line) {
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

ReadStatus StringLineSource::nextLine(std::string& line) {
    TextLine next;
    // A final LF gives no extra empty line.
    if (!nextTextLine(text_, pos_, next))
        return ReadStatus::EndOfFile;
    line.assign(next.text);
    ++linesRead_;
    return ReadStatus::Ok;
}

}  // namespace korvel
