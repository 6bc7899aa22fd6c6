/*
 * Collects characters until a line end or a flush, then passes the held text through consoleText
 * to the target buffer. Single characters arrive through overflow and runs through xsputn; both
 * append to the same held text, and writeHeld hands it over. A short write sets a flag that is not
 * cleared again.
 */
#include "prep/ConsoleTextStream.hpp"

#include "common/ConsoleText.hpp"

namespace korvel::prep {

ConsoleTextBuffer::~ConsoleTextBuffer() {
    writeHeld();
}

bool ConsoleTextBuffer::writeHeld() {
    if (held_.empty())
        return !failed_;
    const std::string shown = consoleText(held_);
    held_.clear();
    if (target_->sputn(shown.data(), static_cast<std::streamsize>(shown.size())) !=
        static_cast<std::streamsize>(shown.size()))
        failed_ = true;
    return !failed_;
}

void ConsoleTextBuffer::writeControl(char control) {
    writeHeld();
    if (target_->sputc(control) == traits_type::eof())
        failed_ = true;
}

ConsoleTextBuffer::int_type ConsoleTextBuffer::overflow(int_type c) {
    // An end-of-file argument carries no character: it only asks for the state and leaves the held
    // text waiting.
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return failed_ ? traits_type::eof() : traits_type::not_eof(c);
    held_ += traits_type::to_char_type(c);
    if (held_.back() == '\n' && !writeHeld())
        return traits_type::eof();
    return c;
}

std::streamsize ConsoleTextBuffer::xsputn(const char* text, std::streamsize count) {
    held_.append(text, static_cast<std::size_t>(count));
    if (held_.find('\n') != std::string::npos) {
        // Everything up to the last line end; the rest waits for its end.
        const std::size_t end = held_.rfind('\n') + 1;
        // Set aside first because writeHeld empties held_: "ab\ncd" writes "ab\n" and keeps "cd".
        std::string rest = held_.substr(end);
        held_.resize(end);
        const bool written = writeHeld();
        held_ = std::move(rest);
        if (!written)
            return 0;
    }
    return count;
}

int ConsoleTextBuffer::sync() {
    const bool written = writeHeld();
    return written && target_->pubsync() == 0 ? 0 : -1;
}

void writeControl(std::ostream& out, char control) {
    if (auto* escaping = dynamic_cast<ConsoleTextBuffer*>(out.rdbuf())) {
        escaping->writeControl(control);
        return;
    }
    out << control;
}

}  // namespace korvel::prep
