// A destination for the summary listing: a disk file or a printer device.
#pragma once

#include <string_view>

namespace korvel {

class OutputStream {
  public:
    virtual ~OutputStream() = default;
    // Writes the bytes as they are; false when the write failed.
    virtual bool write(std::string_view bytes) = 0;
    // Pushes everything written so far to the file or device; false on failure.
    virtual bool flush() = 0;
    // Flushes and closes; false on failure. Further writes fail.
    virtual bool close() = 0;
};

}  // namespace korvel
