/*
 * Collects output in memory and passes it to the descriptor in large pieces. The first failure is
 * sticky: later writes and flushes are refused and its errno is kept.
 */
#include "platform/FdOutputStream.hpp"

#include <unistd.h>

#include <cerrno>

namespace korvel {

WriteOutcome writeAll(int fd, std::string_view bytes) {
    WriteOutcome outcome;
    // A write may take only part of the bytes, so each pass resumes after those already written.
    while (outcome.written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.data() + outcome.written, bytes.size() - outcome.written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            outcome.errorNumber = errno;
            break;
        }
        outcome.written += static_cast<std::size_t>(n);
    }
    return outcome;
}

FdOutputStream::~FdOutputStream() {
    close();
}

bool FdOutputStream::write(std::string_view bytes) {
    if (fd_ < 0 || failed_)
        return false;
    buffer_.append(bytes);
    if (buffer_.size() >= BUFFER_LIMIT)
        return flush();
    // True here means only that the bytes are buffered; a disk error may surface at a later flush
    // or close.
    return true;
}

bool FdOutputStream::flush() {
    if (fd_ < 0 || failed_)
        return false;
    const WriteOutcome outcome = writeAll(fd_, buffer_);
    if (outcome.errorNumber != 0) {
        failed_ = true;
        errorNumber_ = outcome.errorNumber;
        return false;
    }
    buffer_.clear();
    return true;
}

bool FdOutputStream::close() {
    // A repeated close, such as the destructor's, just repeats the earlier result.
    if (fd_ < 0)
        return !failed_;
    const bool flushed = flush();
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!closed && !failed_) {
        failed_ = true;
        errorNumber_ = errno;
    }
    return flushed && closed;
}

}  // namespace korvel
