// The summary destination: a disk file or one of the printer and serial
// devices LPT1, COM1, LPT2 and COM2. Menu item C opens it ahead of a run;
// otherwise the run opens it itself. Both ask for the name with the same
// prompt and reach a device through the same printer-not-ready dialogue.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/Settings.hpp"
#include "platform/Console.hpp"
#include "platform/Devices.hpp"
#include "platform/FileSystem.hpp"
#include "platform/OutputStream.hpp"
#include "platform/Platform.hpp"

namespace korvel {

// The device names, each followed by a blank. A summary name is a device
// when its first five characters equal one of them: only the bare device
// name followed by blanks is a device, while LPT1.LST or PRN name disk files.
inline constexpr std::array<std::string_view, 4> DEVICE_NAMES = {"LPT1 ", "COM1 ", "LPT2 ",
                                                                 "COM2 "};

// RETURN presses the printer-not-ready dialogue waits for before it gives
// up: a device is tried at most this many times plus one.
inline constexpr int PRINTER_RETRY_LIMIT = 3;

// The device that a 40-character, upper-cased summary name names ("LPT1",
// "COM1", "LPT2" or "COM2", without the blank), or nothing when the name
// names a disk file.
std::optional<std::string_view> summaryDevice(std::string_view summaryName);

// The summary-name prompt: shows the current name, reads a new one into
// `summaryFileName` (the first 40 characters of the line, blank padded; an
// empty line gives 40 blanks) and upper-cases all 40 characters.
void askSummaryName(std::string& summaryFileName, Console& console);

// Opens `deviceName` ("LPT1" etc.) for writing. Each failed attempt shows
// the CANNOT CONNECT TO PRINTER screen; after each of the first three the
// user presses RETURN and the device is tried again, after the fourth the
// dialogue gives up at once. Returns the open device, or nullptr when the
// dialogue gave up.
std::unique_ptr<OutputStream> connectDevice(std::string_view deviceName, Devices& devices,
                                            Console& console);

// The two ways a summary destination is opened, each with its dialogues.
//
// Menu item C, for a disk file: creates the file, or replaces an existing
// one when the user agrees. Returns the open file, or nullptr when a new
// name must be asked for (the screen is kept). A blank name takes the
// cannot-open path.
std::unique_ptr<OutputStream> openChosenSummaryFile(const std::string& name, FileSystem& files,
                                                    Console& console);

// A run with no destination open: opens the one named in the settings, with
// the dialogues for a printer that is not ready, a file that exists already
// and a file that cannot be created (each asking for a new name). nullptr
// when a printer stays unready.
std::unique_ptr<OutputStream> openSummaryDestination(Settings& settings, Platform& platform);

}  // namespace korvel
