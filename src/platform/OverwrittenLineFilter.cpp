#include "platform/OverwrittenLineFilter.hpp"

namespace korvel {

namespace {

// Columns of the console; a line of more characters wraps.
constexpr std::size_t CONSOLE_COLUMNS = 80;

// "\r" followed by printable characters only, fewer than CONSOLE_COLUMNS.
bool isPlainOverwrite(std::string_view bytes) {
    if (bytes.empty() || bytes.front() != '\r' || bytes.size() > CONSOLE_COLUMNS)
        return false;
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    return true;
}

}  // namespace

// A write may hold many lines (a station's output shown at once). What a
// carriage return writes does not depend on where the write began, so the
// bytes are taken piece by piece, each up to the next "\r", as if every
// piece were a write of its own.
void OverwrittenLineFilter::write(std::string_view bytes, std::string& out) {
    while (!bytes.empty()) {
        const std::size_t next = bytes.find('\r', 1);
        const std::size_t length = next == std::string_view::npos ? bytes.size() : next;
        writePiece(bytes.substr(0, length), out);
        bytes.remove_prefix(length);
    }
}

void OverwrittenLineFilter::writePiece(std::string_view bytes, std::string& out) {
    if (isPlainOverwrite(bytes)) {
        // The held line is covered column for column: it would never be seen.
        if (!held_.empty() && bytes.size() < held_.size())
            release(out);
        held_.assign(bytes);
        return;
    }
    release(out);
    out.append(bytes);
}

void OverwrittenLineFilter::release(std::string& out) {
    out += held_;
    held_.clear();
}

}  // namespace korvel
