// Menu items D to H: the three printer code sets and the two densities.
// Numbers are read free-format from the console: each read starts on a new
// line, skips blanks and line ends before its value and ignores whatever is
// left of its last line.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/ConsoleLineModel.hpp"
#include "common/FieldFormat.hpp"
#include "common/FreeFormatReader.hpp"
#include "menu/MenuItems.hpp"

namespace korvel {

namespace {

// Smallest and largest printer code: one character, 0-255.
constexpr std::int32_t MIN_CODE = 0;
constexpr std::int32_t MAX_CODE = 255;

struct CodeItem {
    PrinterCodeSet Settings::*set;
    std::string_view title;  // a free line
};

CodeItem codeItem(char item) {
    switch (item) {
        case 'E':
        case 'e':
            return {&Settings::compressOnCodes, "The printer compressed print on codes are :"};
        case 'F':
        case 'f':
            return {&Settings::compressOffCodes, "The printer compressed print off codes are :"};
        default:
            return {&Settings::initCodes, "The printer initialization codes are :"};
    }
}

struct DensityItem {
    double Settings::*field;  // g/cm3
    std::string_view currentLine;
    std::string_view prompt;
};

DensityItem densityItem(char item) {
    if (item == 'H' || item == 'h') {
        return {&Settings::waterDensity,
                " The water density (gm/cc) was : ", " Enter a new water density     : "};
    }
    return {&Settings::rockDensity,
            " The rock density (gm/cc) was : ", " Enter a new rock density     : "};
}

// One free-format integer from the console.
ReadStatus readInteger(Console& console, std::int32_t& value) {
    const FreeTarget target[] = {&value};
    return readFreeFormat(console, target);
}

void writeCodeScreen(Console& console, std::string_view title, const PrinterCodeSet& set) {
    console.clearScreen();
    console.emptyLine();
    console.emptyLine();
    console.line(" To set the printer codes you first tell the program");
    console.line(" how many codes that you wish to enter. Then you enter the");
    console.line(" codes as integer base ten numbers representing the ASCII");
    console.line(" characters that you wish to send to the printer.");
    console.emptyLine();
    console.line(" The maximum number of codes is 10.");
    console.line(" The range of a code is 0 to 255.");
    console.emptyLine();
    console.freeLine(title);
    console.emptyLine();
    console.line(LineBuilder(" Number of codes : ").I(set.count, 2));
    console.line(
        LineBuilder(" The decimal values are  : ")
            .I(std::span(set.codes.data(), static_cast<std::size_t>(set.shownCount())), 4));
}

// Asks for the new number of codes until it is at most ten. False when the
// answer is no number: the item then starts again from a cleared screen.
bool askCodeCount(Console& console, std::int32_t& count) {
    for (;;) {
        console.emptyLine();
        console.prompt(" Enter the new number of codes (negative to leave unchanged) : ");
        if (readInteger(console, count) != ReadStatus::Ok)
            return false;
        if (count <= MAX_PRINTER_CODES)
            return true;
        // A set holds ten codes: a larger count is refused and asked again.
        console.freeLine(" *** ERROR *** TOO MANY CODES...THE MAXIMUM NUMBER OF CODES IS 10");
    }
}

// Asks for code number i (from 1) until the answer is a number from 0 to 255.
std::int32_t askCode(Console& console, int i) {
    for (;;) {
        console.prompt(LineBuilder(" Enter code # ").I(i, 2).lit(" : "));
        std::int32_t code = 0;
        if (readInteger(console, code) != ReadStatus::Ok)
            continue;
        if (code >= MIN_CODE && code <= MAX_CODE)
            return code;
        console.freeLine(LineBuilder(" *** ERROR *** CODE OUT OF RANGE...CODE WAS ").I(code, 11));
    }
}

}  // namespace

void changePrinterCodes(ProgramState& state, Platform& platform, char item) {
    Console& console = platform.console;
    const CodeItem chosen = codeItem(item);
    PrinterCodeSet& set = state.settings.*chosen.set;
    std::int32_t count = 0;
    do {
        writeCodeScreen(console, chosen.title, set);
    } while (!askCodeCount(console, count));
    if (count < 0)
        return;  // negative: the set stays as it was
    set.codes.fill(0);
    for (int i = 1; i <= count; ++i)
        set.codes[static_cast<std::size_t>(i - 1)] = askCode(console, i);
    set.count = count;
    state.flags.settingsChanged = true;
}

void changeDensity(ProgramState& state, Platform& platform, char item) {
    Console& console = platform.console;
    const DensityItem chosen = densityItem(item);
    double& density = state.settings.*chosen.field;
    for (;;) {
        console.clearScreen();
        console.emptyLine();
        console.emptyLine();
        console.line(LineBuilder(chosen.currentLine).F(density, 10, 3));
        console.emptyLine();
        console.prompt(chosen.prompt);
        // The density is assigned only when a number was read; any value is taken.
        const FreeTarget target[] = {&density};
        if (readFreeFormat(console, target) == ReadStatus::Ok)
            break;
    }
    state.flags.settingsChanged = true;
}

}  // namespace korvel
