// The printer and serial ports of this machine: LPT1 and LPT2 are the
// parallel printers /dev/lp0 and /dev/lp1, COM1 and COM2 the serial ports
// /dev/ttyS0 and /dev/ttyS1. A device that is absent or cannot be opened for
// writing at once is not ready.
#pragma once

#include "platform/Devices.hpp"

namespace korvel {

class PosixDevices : public Devices {
  public:
    std::unique_ptr<OutputStream> open(std::string_view deviceName) override;
};

}  // namespace korvel
