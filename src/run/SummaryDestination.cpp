#include "SummaryDestination.hpp"

#include "ConsoleLineModel.hpp"
#include "FieldFormat.hpp"
#include "Settings.hpp"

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
        if (retries > PRINTER_RETRY_LIMIT)
            return nullptr;
        console.readLine();
    }
}

}  // namespace korvel
