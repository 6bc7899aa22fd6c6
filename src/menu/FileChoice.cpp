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

namespace {

// How items A and B ask for a file that must exist.
struct FileQuestion {
    std::string_view introduction;  // a line above the question, or none when empty
    std::string_view nameWas;       // the label of the name chosen so far
    std::string_view prompt;
    bool blankChoosesNone = false;  // a blank answer chooses no file
};

enum class FileAnswer { Existing, None };

// Asks for a file name until the file exists (or, where allowed, the answer
// is blank); `name` ends up holding the answer, in capitals.
FileAnswer askForExistingFile(const FileQuestion& question, std::string& name, Platform& platform) {
    Console& console = platform.console;
    console.clearScreen();
    for (;;) {
        console.emptyLine();
        if (!question.introduction.empty()) {
            console.line(question.introduction);
            console.emptyLine();
        }
        console.emptyLine();
        console.line(LineBuilder(question.nameWas).A(name, NAME_LENGTH));
        console.emptyLine();
        console.prompt(question.prompt);
        name = console.readName();
        toUpperCase(name, NAME_LENGTH);
        if (question.blankChoosesNone && isBlankName(name))
            return FileAnswer::None;
        if (fileExists(name, platform.files))
            return FileAnswer::Existing;
        console.clearScreen();
        console.freeLine(FILE_NOT_FOUND);
    }
}

}  // namespace

void changeStationFile(ProgramState& state, Platform& platform) {
    const FileQuestion question{
        {}, " Gravity station file name was : ", " Enter a new station file name : ", false};
    askForExistingFile(question, state.settings.stationFileName, platform);
    state.flags.settingsChanged = true;
}

void changeElevationFile(ProgramState& state, Platform& platform) {
    const FileQuestion question{
        " Enter a file name or a RETURN for no irregularly spaced elevations",
        " Irregularly spaced elevation file name was         : ",
        " Enter new irregularly spaced elevation file name   : ", true};
    std::string& name = state.settings.elevationFileName;
    if (askForExistingFile(question, name, platform) == FileAnswer::None) {
        // No elevation file: not a completed change, so no save is offered for it alone.
        name = padName(NOT_USED);
        state.flags.noElevationFile = true;
        return;
    }
    state.flags.noElevationFile = false;
    state.flags.settingsChanged = true;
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
