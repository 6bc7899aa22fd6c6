// Fuzz target: loadDefaults on an arbitrary DEFAULT.CFG.
//
// Checks: whatever the file holds, the loaded settings keep three names of
// 40 characters and finite densities, and the nine lines saved from them
// load again completely, giving back the names, the counts and codes that
// fit five columns, and the densities as their saved fields read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "FuzzCheck.hpp"
#include "common/FreeFormatReader.hpp"
#include "common/Settings.hpp"
#include "defaults/DefaultsFile.hpp"
#include "tests/support/MemoryFileSystem.hpp"

namespace {

using korvel::PrinterCodeSet;
using korvel::Settings;

// Columns of a count or code field and of a density field of the file.
constexpr int CODE_FIELD_WIDTH = 5;
constexpr int DENSITY_FIELD_WIDTH = 10;

bool fitsCodeField(std::int32_t value) {
    return value >= -999 && value <= 9999;
}

void checkNames(const Settings& s) {
    FUZZ_CHECK(s.stationFileName.size() == korvel::NAME_LENGTH);
    FUZZ_CHECK(s.elevationFileName.size() == korvel::NAME_LENGTH);
    FUZZ_CHECK(s.summaryFileName.size() == korvel::NAME_LENGTH);
}

void checkSetReloaded(const PrinterCodeSet& saved, const PrinterCodeSet& loaded) {
    if (fitsCodeField(saved.count))
        FUZZ_CHECK(loaded.count == saved.count);
    FUZZ_CHECK(loaded.shownCount() == saved.shownCount());
    for (int k = 0; k < korvel::MAX_PRINTER_CODES; ++k) {
        if (fitsCodeField(saved.codes[k]))
            FUZZ_CHECK(loaded.codes[k] == saved.codes[k]);
        // A code is sent to the printer as its low-order byte.
        FUZZ_CHECK((loaded.codes[k] & 0xFF) == (saved.codes[k] & 0xFF));
    }
}

// Whether two five-column fields of a counts or codes line touch, so that
// they would read as one value (99999 next to -9999 gives 99999-9999).
bool fieldsRunTogether(const std::string& line) {
    for (std::size_t at = CODE_FIELD_WIDTH; at < line.size(); at += CODE_FIELD_WIDTH) {
        if (line[at] != ' ')
            return true;
    }
    return false;
}

// A density comes back as its saved field reads, and that is the density
// to the field's precision: three decimals in F10.3, four significant
// digits in the exponent form used for larger values.
void checkDensityReloaded(double saved, double reloaded) {
    const double tolerance = 0.0005 + 0.0005 * std::fabs(saved);
    FUZZ_CHECK(std::fabs(reloaded - saved) <= tolerance * (1.0 + 1.0e-9));
}

// Line `index` (from 0) of a text of CR LF lines.
std::string lineOf(const std::string& text, int index) {
    std::size_t start = 0;
    for (int k = 0; k < index; ++k)
        start = text.find("\r\n", start) + 2;
    return text.substr(start, text.find("\r\n", start) - start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvel::test::MemoryFileSystem files;
    files.addFile(korvel::DEFAULTS_FILE_NAME,
                  std::string(reinterpret_cast<const char*>(data), size));
    Settings loaded = korvel::builtInSettings();
    korvel::StateFlags flags;
    korvel::loadDefaults(loaded, flags, files);
    checkNames(loaded);
    FUZZ_CHECK(std::isfinite(loaded.rockDensity));
    FUZZ_CHECK(std::isfinite(loaded.waterDensity));
    if (flags.noElevationFile)
        FUZZ_CHECK(korvel::isNotUsed(loaded.elevationFileName));

    // The file saved from these settings.
    const std::string saved = korvel::formatDefaults(loaded);
    for (int k = 0; k < 9; ++k) {
        const std::string line = lineOf(saved, k);
        const std::size_t width = k < 3    ? korvel::NAME_LENGTH
                                  : k == 3 ? 3 * CODE_FIELD_WIDTH
                                  : k < 7  ? korvel::MAX_PRINTER_CODES * CODE_FIELD_WIDTH
                                           : DENSITY_FIELD_WIDTH;
        FUZZ_CHECK(line.size() == width);
    }
    // Every five-column field of the counts and codes has a blank before it.
    for (int k = 3; k < 7; ++k)
        FUZZ_CHECK(!fieldsRunTogether(lineOf(saved, k)));
    korvel::test::MemoryFileSystem again;
    again.addFile(korvel::DEFAULTS_FILE_NAME, saved);
    Settings reloaded = korvel::builtInSettings();
    // NaN is never read, so a density still NaN afterwards was not loaded.
    reloaded.waterDensity = std::numeric_limits<double>::quiet_NaN();
    korvel::StateFlags reloadedFlags;
    korvel::loadDefaults(reloaded, reloadedFlags, again);
    FUZZ_CHECK(std::isfinite(reloaded.waterDensity));
    FUZZ_CHECK(reloaded.stationFileName == loaded.stationFileName);
    FUZZ_CHECK(reloaded.elevationFileName == loaded.elevationFileName);
    FUZZ_CHECK(reloaded.summaryFileName == loaded.summaryFileName);
    FUZZ_CHECK(reloadedFlags.noElevationFile == korvel::isNotUsed(loaded.elevationFileName));
    checkSetReloaded(loaded.initCodes, reloaded.initCodes);
    checkSetReloaded(loaded.compressOnCodes, reloaded.compressOnCodes);
    checkSetReloaded(loaded.compressOffCodes, reloaded.compressOffCodes);
    FUZZ_CHECK(korvel::parseReal(lineOf(saved, 7).substr(
                   lineOf(saved, 7).find_first_not_of(' '))) == reloaded.rockDensity);
    FUZZ_CHECK(korvel::parseReal(lineOf(saved, 8).substr(
                   lineOf(saved, 8).find_first_not_of(' '))) == reloaded.waterDensity);
    checkDensityReloaded(loaded.rockDensity, reloaded.rockDensity);
    checkDensityReloaded(loaded.waterDensity, reloaded.waterDensity);
    return 0;
}
