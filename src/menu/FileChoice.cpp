// Menu items A, B and C: the gravity station file, the irregularly spaced
// elevation file and the summary destination. Each item checks its choice
// at once and asks again until the choice works.
#include <memory>
#include <string>

#include "common/ConsoleLineModel.hpp"
#include "common/FieldFormat.hpp"
#include "menu/MenuItems.hpp"
#include "run/SummaryDestination.hpp"

namespace korvel {

namespace {

constexpr std::string_view FILE_NOT_FOUND = "*** FILE NOT FOUND *** TRY ADDING A DISK DRIVE LETTER";

// The existence test of items A and B: the file is opened as an existing
// file and closed again at once; the run opens it itself. A blank name
// names no file and so is reported as not found.
bool fileExists(const std::string& name, FileSystem& files) {
    return !isBlankName(name) && files.openExisting(name) != nullptr;
}

// Drops a destination opened by an earlier item C, so that the new choice
// starts with nothing open. Nothing has been written to it: the run writes
// to it only once the station file is open, and then ends the program.
void closeSummary(ProgramState& state) {
    if (state.summary) {
        state.summary->close();
        state.summary.reset();
    }
    state.flags.summaryOpen = false;
}

}  // namespace

void changeStationFile(ProgramState& state, Platform& platform) {
    Console& console = platform.console;
    std::string& name = state.settings.stationFileName;
    console.clearScreen();
    for (;;) {
        console.emptyLine();
        console.emptyLine();
        console.line(LineBuilder(" Gravity station file name was : ").A(name, NAME_LENGTH));
        console.emptyLine();
        console.prompt(" Enter a new station file name : ");
        name = console.readName();
        toUpperCase(name, NAME_LENGTH);
        if (fileExists(name, platform.files)) {
            state.flags.settingsChanged = true;
            return;
        }
        console.clearScreen();
        console.freeLine(FILE_NOT_FOUND);
    }
}

void changeElevationFile(ProgramState& state, Platform& platform) {
    Console& console = platform.console;
    std::string& name = state.settings.elevationFileName;
    console.clearScreen();
    for (;;) {
        console.emptyLine();
        console.line(" Enter a file name or a RETURN for no irregularly spaced elevations");
        console.emptyLine();
        console.emptyLine();
        console.line(LineBuilder(" Irregularly spaced elevation file name was         : ")
                         .A(name, NAME_LENGTH));
        console.emptyLine();
        console.prompt(" Enter new irregularly spaced elevation file name   : ");
        name = console.readName();
        toUpperCase(name, NAME_LENGTH);
        if (isBlankName(name)) {
            // No elevation file: not a completed change, so no save is offered for it alone.
            name = padName(NOT_USED);
            state.flags.noElevationFile = true;
            return;
        }
        if (fileExists(name, platform.files)) {
            state.flags.noElevationFile = false;
            state.flags.settingsChanged = true;
            return;
        }
        console.clearScreen();
        console.freeLine(FILE_NOT_FOUND);
    }
}

void changeSummaryDestination(ProgramState& state, Platform& platform) {
    Console& console = platform.console;
    std::string& name = state.settings.summaryFileName;
    closeSummary(state);
    console.clearScreen();
    for (;;) {
        askSummaryName(name, console);
        std::unique_ptr<OutputStream> stream;
        if (const auto device = summaryDevice(name)) {
            stream = connectDevice(*device, platform.devices, console);
            // Four failed attempts: back to the menu with nothing open, so
            // that the run opens its destination itself.
            if (!stream)
                return;
        } else {
            stream = openChosenSummaryFile(name, platform.files, console);
            if (!stream)
                continue;
        }
        state.summary = std::move(stream);
        state.flags.summaryOpen = true;
        state.flags.settingsChanged = true;
        return;
    }
}

}  // namespace korvel
