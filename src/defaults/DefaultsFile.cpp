#include "defaults/DefaultsFile.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/ConsoleLineModel.hpp"
#include "common/FieldFormat.hpp"
#include "common/FreeFormatReader.hpp"

namespace korvel {

namespace {

// A count or code that fits five columns with a blank before it (-999 to
// 9999) is written as it is. A value that only a hand-edited file can bring
// and that would fill the field (and so run into its neighbour) or print as
// asterisks, and be lost at the next load, is written as what the program
// uses of it: the count as the number of codes shown, a code as its
// low-order byte.
bool fitsWithBlank(std::int32_t value) {
    return value >= -999 && value <= 9999;
}

std::string countField(const PrinterCodeSet& set) {
    return formatI(fitsWithBlank(set.count) ? set.count : set.shownCount(), 5);
}

std::string codeField(std::int32_t code) {
    return formatI(fitsWithBlank(code) ? code : (code & 0xFF), 5);
}

// The exponent form of a density in at most ten columns with `digits`
// decimals: the mantissa as printf writes it, then E and the exponent without
// a plus sign or leading zeros (2.147E109, -1.5E-5), which leaves room for
// one to three more significant digits than printf's own E+109.
std::string exponentForm(double density, int digits) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*E", digits, density);
    char* letter = std::strchr(text, 'E');
    const int exponent = std::atoi(letter + 1);
    std::snprintf(letter, sizeof text - static_cast<std::size_t>(letter - text), "E%d", exponent);
    return text;
}

// F10.3, or, for a density too large for it, the same value in exponent
// form in ten columns with as many significant digits as fit (at least four,
// whatever the exponent), so that it survives the next load instead of
// turning into asterisks. Near the largest double a rounded mantissa would
// read back as an overflow; it is cut instead.
std::string densityField(double density) {
    const std::string field = formatF(density, 10, 3);
    if (field.find('*') == std::string::npos)
        return field;
    for (int digits = 8; digits >= 0; --digits) {
        std::string text = exponentForm(density, digits);
        if (text.size() > 10)
            continue;
        if (!parseReal(text)) {
            const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(density))));
            const double scale = std::pow(10.0, digits);
            const double cut = std::trunc(density / std::pow(10.0, exponent) * scale) / scale;
            char cutText[40];
            std::snprintf(cutText, sizeof cutText, "%.*fE%d", digits, cut, exponent);
            text = cutText;
        }
        return formatA(text, 10);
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

}  // namespace korvel
