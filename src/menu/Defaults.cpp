#include "Defaults.hpp"

#include <cstdio>

#include "Console.hpp"
#include "FieldFormat.hpp"
#include "FreeFormatReader.hpp"

namespace korvel {

namespace {

constexpr const char* LINE_END = "\r\n";

// A count or code that fits five columns is written as it is. A value that
// only a hand-edited file can bring and that would print as asterisks (and
// so be lost at the next load) is written as what the program uses of it:
// the count as the number of codes shown, a code as its low-order byte.
std::string countField(const PrinterCodeSet& set) {
    const std::int32_t count = set.count;
    return formatI(count >= -9999 && count <= 99999 ? count : set.shownCount(), 5);
}

std::string codeField(std::int32_t code) {
    return formatI(code >= -9999 && code <= 99999 ? code : (code & 0xFF), 5);
}

// F10.3, or, for a density too large for it, the same value in exponent
// form, so that it survives the next load instead of turning into asterisks.
std::string densityField(double density) {
    std::string field = formatF(density, 10, 3);
    if (field.find('*') != std::string::npos) {
        char text[32];
        std::snprintf(text, sizeof text, "%10.3E", density);
        field = formatA(text, 10);
    }
    return field;
}

}  // namespace

void loadDefaults(Settings& settings, StateFlags& flags, FileSystem& files) {
    auto file = files.openExisting(DEFAULTS_FILE_NAME);
    if (!file)
        return;
    std::string line;
    std::string* names[] = {&settings.stationFileName, &settings.elevationFileName,
                            &settings.summaryFileName};
    for (std::string* name : names) {
        if (file->nextLine(line) != ReadStatus::Ok)
            return;
        *name = padName(line);
    }
    const FreeTarget counts[] = {&settings.initCodes.count, &settings.compressOnCodes.count,
                                 &settings.compressOffCodes.count};
    if (readFreeFormat(*file, counts) != ReadStatus::Ok)
        return;
    for (PrinterCodeSet* set :
         {&settings.initCodes, &settings.compressOnCodes, &settings.compressOffCodes}) {
        FreeTarget codes[MAX_PRINTER_CODES];
        for (int k = 0; k < MAX_PRINTER_CODES; ++k)
            codes[k] = &set->codes[k];
        if (readFreeFormat(*file, codes) != ReadStatus::Ok)
            return;
    }
    const FreeTarget rock[] = {&settings.rockDensity};
    if (readFreeFormat(*file, rock) != ReadStatus::Ok)
        return;
    const FreeTarget water[] = {&settings.waterDensity};
    if (readFreeFormat(*file, water) != ReadStatus::Ok)
        return;
    file.reset();
    if (isNotUsed(settings.elevationFileName))
        flags.noElevationFile = true;
}

std::string formatDefaults(const Settings& settings) {
    std::string out;
    for (const std::string* name :
         {&settings.stationFileName, &settings.elevationFileName, &settings.summaryFileName}) {
        out += formatA(padName(*name), NAME_LENGTH) + LINE_END;
    }
    out += countField(settings.initCodes) + countField(settings.compressOnCodes) +
           countField(settings.compressOffCodes) + LINE_END;
    for (const PrinterCodeSet* set :
         {&settings.initCodes, &settings.compressOnCodes, &settings.compressOffCodes}) {
        for (std::int32_t code : set->codes)
            out += codeField(code);
        out += LINE_END;
    }
    out += densityField(settings.rockDensity) + LINE_END;
    out += densityField(settings.waterDensity) + LINE_END;
    return out;
}

void saveDefaults(const Settings& settings, Console& console, FileSystem& files) {
    console.freeLine(" DO YOU WISH TO SAVE THESE PARAMETERS AS NEW DEFAULTS (Y/N) :");
    const char answer = console.readAnswer();
    if (answer != 'Y' && answer != 'y')
        return;
    console.freeLine("Place your data diskette into the default drive.");
    console.freeLine("Press RETURN when ready");
    console.readLine();
    if (!files.writeWholeFile(DEFAULTS_FILE_NAME, formatDefaults(settings))) {
        console.emptyLine();
        console.line(" *** ERROR *** CANNOT WRITE THE DEFAULTS FILE DEFAULT.CFG");
        console.line(" The defaults file is as it was before.");
        console.endProgram(std::nullopt);
    }
    console.freeLine(" New defaults saved....Press RETURN to continue");
    console.readLine();
}

}  // namespace korvel
