// Printer and serial devices, reached by their DOS names.
#pragma once

#include <memory>
#include <string_view>

#include "platform/OutputStream.hpp"

namespace korvel {

class Devices {
  public:
    virtual ~Devices() = default;
    // Opens the device named "LPT1", "LPT2", "COM1" or "COM2" for writing;
    // nullptr when it is absent or not ready.
    virtual std::unique_ptr<OutputStream> open(std::string_view deviceName) = 0;
};

}  // namespace korvel
