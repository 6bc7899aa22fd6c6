/*
 * Collects bytes in memory and hands them to a descriptor it owns, once 65536 have gathered or on
 * flush or close. The first failed system write sets failed_, after which write and flush refuse
 * at once.
 */
#include "platform/FdOutputStream.hpp"

#include <unistd.h>

#include <cerrno>

namespace korvel {

FdOutputStream::~FdOutputStream() {
    close();
}

bool FdOutputStream::write(std::string_view bytes) {
    if (fd_ < 0 || failed_)
        return false;
    buffer_.append(bytes);
    if (buffer_.size() >= BUFFER_LIMIT)
        return flush();
    return true;
}

bool FdOutputStream::flush() {
    if (fd_ < 0 || failed_)
        return false;
    // The system may take fewer bytes than offered: of 100 with 60 taken, the next round offers 40
    // from offset 60.
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failed_ = true;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
    return true;
}

bool FdOutputStream::close() {
    if (fd_ < 0)
        return !failed_;
    const bool flushed = flush();
    // Closed even when the flush failed, so the descriptor is not leaked.
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!closed)
        failed_ = true;
    return flushed && closed;
}

}  // namespace korvel
