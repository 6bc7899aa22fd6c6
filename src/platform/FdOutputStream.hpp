// An output stream over a POSIX file descriptor, buffered in memory until flushed.
#pragma once

#include <string>

#include "platform/OutputStream.hpp"

namespace korvel {

class FdOutputStream : public OutputStream {
  public:
    explicit FdOutputStream(int fd) : fd_(fd) {}
    ~FdOutputStream() override;
    FdOutputStream(const FdOutputStream&) = delete;
    FdOutputStream& operator=(const FdOutputStream&) = delete;

    bool write(std::string_view bytes) override;
    bool flush() override;
    bool close() override;

  private:
    // Bytes held before they are handed to the system, in bytes.
    static constexpr std::size_t BUFFER_LIMIT = 1 << 16;
    int fd_;
    bool failed_ = false;
    std::string buffer_;
};

}  // namespace korvel
