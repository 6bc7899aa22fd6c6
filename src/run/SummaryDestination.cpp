/*
 * Turns a summary name into an open output stream, asking at the console when that fails. The name
 * is first tested against the device names; a match goes to a bounded retry loop, anything else is
 * created as a disk file, and an existing file is replaced only after a Y answer. The two openers
 * differ in who asks for another name: one returns nullptr and leaves that to its caller, the
 * other loops, storing each new name in the settings.
 */
#include "run/SummaryDestination.hpp"

#include "common/ConsoleLineModel.hpp"
#include "common/FieldFormat.hpp"
#include "common/Settings.hpp"

namespace korvel {

namespace {

void writePrinterNotReady(Console& console) {
    console.line(" " + std::string(CLEAR_SCREEN));
    console.emptyLine();
    console.line(" *** ERROR *** CANNOT CONNECT TO PRINTER");
    console.emptyLine();
    console.line("               PLEASE CHECK PRINTER......");
    console.line("               PRESS RETURN WHEN READY");
}

}  // namespace

std::optional<std::string_view> summaryDevice(std::string_view summaryName) {
    // Five characters are compared, so the blank padding matters: "LPT1" padded to 40 matches
    // "LPT1 ", while an unpadded "LPT1" or "LPT1.LST" does not. The returned view points into the
    // constant table, so it stays valid after the name changes.
    const std::string_view head = summaryName.substr(0, DEVICE_NAMES.front().size());
    for (const std::string_view device : DEVICE_NAMES) {
        if (head == device)
            return device.substr(0, device.size() - 1);
    }
    return std::nullopt;
}

void askSummaryName(std::string& summaryFileName, Console& console) {
    console.emptyLine();
    console.line(" Enter a disk file name or a printer name eg. LPT1");
    console.emptyLine();
    console.line(
        LineBuilder(" The terrain correction summary file was : ").A(summaryFileName, NAME_LENGTH));
    console.emptyLine();
    console.prompt(" Enter a new name for the summary file   : ");
    summaryFileName = console.readName();
    // The device comparison is case-sensitive, so without this step "lpt1" would be taken for a
    // disk file.
    toUpperCase(summaryFileName, NAME_LENGTH);
}

std::unique_ptr<OutputStream> connectDevice(std::string_view deviceName, Devices& devices,
                                            Console& console) {
    int retries = 0;
    for (;;) {
        if (auto stream = devices.open(deviceName))
            return stream;
        writePrinterNotReady(console);
        ++retries;
        // Tested before the wait, so the last failure returns without asking for another RETURN.
        if (retries > PRINTER_RETRY_LIMIT)
            return nullptr;
        console.readLine();
    }
}

std::unique_ptr<OutputStream> openChosenSummaryFile(const std::string& name, FileSystem& files,
                                                    Console& console) {
    // A blank name never reaches createNew.
    CreateResult created = isBlankName(name) ? CreateResult{} : files.createNew(name);
    if (created.status == CreateStatus::Created && created.stream)
        return std::move(created.stream);
    console.freeLine(" ");
    if (created.status == CreateStatus::AlreadyExists) {
        console.prompt(" *** ERROR *** FILE EXISTS... overwrite file Y or N : ");
        const char answer = console.readAnswer();
        // Declining returns without the cannot-open message below.
        if (answer != 'Y' && answer != 'y')
            return nullptr;
        if (auto replaced = files.replaceExisting(name))
            return replaced;
        // The file cannot be replaced: reported like any other failure.
        console.freeLine(" ");
    }
    console.freeLine("*** ERROR *** CANNOT OPEN YOUR TERRAIN CORRECTION FILE");
    console.freeLine("Try again with a DIFFERENT file name OR a DRIVE LETTER");
    return nullptr;
}

std::unique_ptr<OutputStream> openSummaryDestination(Settings& settings, Platform& platform) {
    Console& console = platform.console;
    for (;;) {
        // Tested on every pass, so a name typed after a file failure may select a printer. A
        // printer that gives up ends the loop with nullptr, without asking for a new name.
        if (const auto device = summaryDevice(settings.summaryFileName)) {
            return connectDevice(*device, platform.devices, console);
        }
        CreateResult created = platform.files.createNew(settings.summaryFileName);
        if (created.status == CreateStatus::Created)
            return std::move(created.stream);
        bool otherFailure = created.status == CreateStatus::Failed;
        if (!otherFailure) {
            console.clearScreen();
            console.line(LineBuilder(" *** ERROR *** TERRAIN CORRECTION SUMMARY FILE : ")
                             .A(settings.summaryFileName, NAME_LENGTH));
            console.prompt("               ALREADY EXISTS...overwrite file (Y/N) : ");
            const char answer = console.readAnswer();
            if (answer == 'Y' || answer == 'y') {
                if (auto stream = platform.files.replaceExisting(settings.summaryFileName))
                    return stream;
                // A failed replacement shares the cannot-open message; a declined one skips it and
                // goes straight to the name prompt.
                otherFailure = true;
            }
        }
        if (otherFailure) {
            console.clearScreen();
            console.freeLine("*** ERROR *** CANNOT OPEN YOUR TERRAIN CORRECTION FILE");
            console.freeLine("Try again with a DIFFERENT file name OR a DRIVE LETTER");
        }
        askSummaryName(settings.summaryFileName, console);
    }
}

}  // namespace korvel
