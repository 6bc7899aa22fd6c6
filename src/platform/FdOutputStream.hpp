// An output stream over a POSIX file descriptor, buffered in memory until flushed.
#pragma once

#include <string>

#include "platform/OutputStream.hpp"

namespace korvel {

// How far writing a run of bytes to a descriptor got.
struct WriteOutcome {
    std::size_t written = 0;  // bytes written
    int errorNumber = 0;      // the errno that stopped it, 0 when every byte was written
};

// Writes every byte to `fd`, taking a write interrupted by a signal again.
WriteOutcome writeAll(int fd, std::string_view bytes);

class FdOutputStream : public OutputStream {
  public:
    explicit FdOutputStream(int fd) : fd_(fd) {}
    ~FdOutputStream() override;
    FdOutputStream(const FdOutputStream&) = delete;
    FdOutputStream& operator=(const FdOutputStream&) = delete;

    bool write(std::string_view bytes) override;
    bool flush() override;
    bool close() override;

    // The errno of the first failed write or close, 0 while none failed.
    int errorNumber() const { return errorNumber_; }

  private:
    // Bytes held before they are handed to the system, in bytes.
    static constexpr std::size_t BUFFER_LIMIT = 1 << 16;
    int fd_;
    bool failed_ = false;
    int errorNumber_ = 0;
    std::string buffer_;
};

}  // namespace korvel
