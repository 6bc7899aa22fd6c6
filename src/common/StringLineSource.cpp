#include "common/StringLineSource.hpp"

namespace korvel {

void stripCarriageReturn(std::string& line) {
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}

ReadStatus StringLineSource::nextLine(std::string& line) {
    if (pos_ >= text_.size())
        return ReadStatus::EndOfFile;
    const std::size_t end = text_.find('\n', pos_);
    if (end == std::string::npos) {
        line = text_.substr(pos_);
        pos_ = text_.size();
    } else {
        line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
    }
    stripCarriageReturn(line);
    ++linesRead_;
    return ReadStatus::Ok;
}

}  // namespace korvel
