// The services of the machine that the menu and the run talk to.
#pragma once

#include "Clock.hpp"
#include "Console.hpp"
#include "Devices.hpp"
#include "FileSystem.hpp"

namespace korvel {

struct Platform {
    Console& console;
    FileSystem& files;
    Devices& devices;
    Clock& clock;
};

}  // namespace korvel
