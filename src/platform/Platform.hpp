// The services of the machine that the menu and the run talk to.
#pragma once

#include "platform/Clock.hpp"
#include "platform/Console.hpp"
#include "platform/Devices.hpp"
#include "platform/FileSystem.hpp"

namespace korvel {

struct Platform {
    Console& console;
    FileSystem& files;
    Devices& devices;
    Clock& clock;
};

}  // namespace korvel
