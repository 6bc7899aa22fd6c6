#include "platform/PosixDevices.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/FdOutputStream.hpp"

namespace korvel {

namespace {

const char* devicePath(std::string_view deviceName) {
    if (deviceName == "LPT1")
        return "/dev/lp0";
    if (deviceName == "LPT2")
        return "/dev/lp1";
    if (deviceName == "COM1")
        return "/dev/ttyS0";
    if (deviceName == "COM2")
        return "/dev/ttyS1";
    return nullptr;
}

}  // namespace

std::unique_ptr<OutputStream> PosixDevices::open(std::string_view deviceName) {
    const char* path = devicePath(deviceName);
    if (path == nullptr)
        return nullptr;
    // Opened without blocking, so that a printer that is switched off does
    // not hang the program; once open, writes wait for the device.
    const int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return std::make_unique<FdOutputStream>(fd);
}

}  // namespace korvel
