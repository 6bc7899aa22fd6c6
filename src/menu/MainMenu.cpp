/*
 * Runs the program's interactive loop. runMenu shows the banner, loads the defaults and then
 * alternates between drawing the settings and acting on one answer. The items change the shared
 * ProgramState in place, so the next pass of the loop shows their effect. The loop has no exit of
 * its own: the program leaves it only by ending, through the console or during a run.
 */
#include "menu/MainMenu.hpp"

#include <string>

#include "common/ConsoleLineModel.hpp"
#include "common/FieldFormat.hpp"
#include "defaults/DefaultsFile.hpp"
#include "menu/Banner.hpp"
#include "menu/MenuItems.hpp"
#include "menu/SaveDefaults.hpp"
#include "run/RunDriver.hpp"

namespace korvel {

namespace {

// The span is cut to shownCount() rather than the raw count, which a hand-edited defaults file can
// set to a value that does not fit the code array.
std::string codesLine(std::string_view title, const PrinterCodeSet& set) {
    LineBuilder line(title);
    line.I(std::span(set.codes.data(), static_cast<std::size_t>(set.shownCount())), 4);
    return line.str();
}

// Waits for a line before returning, because the menu is drawn next and clears the screen, which
// would wipe the message at once.
void writeInvalidEntry(Console& console) {
    console.clearScreen();
    for (int k = 0; k < 4; ++k)
        console.emptyLine();
    console.line(" .......INVALID ENTRY......");
    console.emptyLine();
    console.emptyLine();
    console.prompt(" Press return to continue.....");
    console.readLine();
}

}  // namespace

void writeMenuScreen(const Settings& settings, ConsoleSink& console) {
    console.clearScreen();
    console.line(" KORVEL -- GRAVITY TERRAIN CORRECTION PROGRAM");
    console.emptyLine();
    console.line(LineBuilder(" A -- Change gravity station file              : ")
                     .A(settings.stationFileName, NAME_LENGTH));
    console.line(LineBuilder(" B -- Change irregularly spaced elevation file : ")
                     .A(settings.elevationFileName, NAME_LENGTH));
    console.line(LineBuilder(" C -- Change output summary file               : ")
                     .A(settings.summaryFileName, NAME_LENGTH));
    console.emptyLine();
    console.emptyLine();
    console.line(
        codesLine(" D -- Change printer initialization codes       : ", settings.initCodes));
    console.line(
        codesLine(" E -- Change printer compressed on codes        : ", settings.compressOnCodes));
    console.line(
        codesLine(" F -- Change printer compressed off codes       : ", settings.compressOffCodes));
    console.emptyLine();
    console.emptyLine();
    console.line(LineBuilder(" G -- Change the rock density (gm/cc)           : ")
                     .F(settings.rockDensity, 10, 3));
    console.line(LineBuilder(" H -- Change the water density (gm/cc)          : ")
                     .F(settings.waterDensity, 10, 3));
    console.emptyLine();
    console.emptyLine();
    console.line(" X -- EXECUTE the program using the parameters above");
    console.line(" Q -- QUIT the program and return to DOS");
    console.emptyLine();
    console.prompt(" Enter A to F, Q or X : ");
}

void runMenu(ProgramState& state, Platform& platform) {
    Console& console = platform.console;
    writeBanner(console);
    // The line only acknowledges the banner, so its text is dropped.
    console.readLine();
    // Must come before the first menu screen, which shows these values. With no defaults file the
    // settings stay as the caller set them.
    loadDefaults(state.settings, state.flags, platform.files);
    for (;;) {
        writeMenuScreen(state.settings, console);
        // A whole line is consumed but only its first character counts, so "quit" acts as Q. An
        // empty line gives a blank and ends up as an invalid entry.
        const char answer = console.readAnswer();
        switch (answer) {
            case 'A':
            case 'a':
                changeStationFile(state, platform);
                break;
            case 'B':
            case 'b':
                changeElevationFile(state, platform);
                break;
            case 'C':
            case 'c':
                changeSummaryDestination(state, platform);
                break;
            case 'D':
            case 'd':
            case 'E':
            case 'e':
            case 'F':
            case 'f':
                // One function serves three items, so the letter goes along to select the code
                // set; it accepts either case.
                changePrinterCodes(state, platform, answer);
                break;
            case 'G':
            case 'g':
            case 'H':
            case 'h':
                changeDensity(state, platform, answer);
                break;
            case 'Q':
            case 'q':
                console.clearScreen();
                console.freeLine(" USER ABORT");
                // endProgram never returns, so control cannot fall through into the X case.
                console.endProgram("NORMAL EXIT");
            case 'X':
            case 'x':
                // The save question is handed over as a callback, so executeRun decides when it is
                // asked. It captures by reference and saves the settings as they stand at that
                // moment.
                executeRun(state, platform,
                           [&] { saveDefaults(state.settings, console, platform.files); });
                break;
            default:
                writeInvalidEntry(console);
                break;
        }
    }
}

}  // namespace korvel
