// The user's settings: file names, printer code sets and densities. They are
// edited in the menu and kept between uses in DEFAULT.CFG.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace korvel {

// Length of every file or device name field, in characters (blank padded).
inline constexpr int NAME_LENGTH = 40;

// Number of codes every printer code set holds, whatever its count says.
inline constexpr int MAX_PRINTER_CODES = 10;

// A printer control-code sequence: `count` codes the user set (0-10 after an
// edit; a hand-edited defaults file may hold any value) and all ten codes.
struct PrinterCodeSet {
    std::int32_t count = 0;
    std::array<std::int32_t, MAX_PRINTER_CODES> codes{};

    // Number of codes that are shown and used: count clamped to 0..10.
    int shownCount() const;
};

struct Settings {
    std::string stationFileName;    // 40 characters, blank padded
    std::string elevationFileName;  // 40 characters; "NOT USED" when there is none
    std::string summaryFileName;    // 40 characters; a disk file or LPT1/LPT2/COM1/COM2
    PrinterCodeSet initCodes;
    PrinterCodeSet compressOnCodes;
    PrinterCodeSet compressOffCodes;
    double rockDensity = 0.0;   // g/cm3
    double waterDensity = 0.0;  // g/cm3
};

// Built-in rock density: nominal 2.67 g/cm3, held as the single-precision value.
inline constexpr double BUILT_IN_ROCK_DENSITY = 2.6700000762939453;
// Built-in water density: nominal 1.03 g/cm3, held as the single-precision value.
inline constexpr double BUILT_IN_WATER_DENSITY = 1.0299999713897705;

// The value of `elevationFileName` that means "no irregularly spaced elevation file".
inline constexpr const char* NOT_USED = "NOT USED";

// The settings in force when no defaults file is found.
Settings builtInSettings();

// Blank-pads (or cuts) a text to exactly `NAME_LENGTH` characters.
std::string padName(std::string_view text);

// True when a 40-character name is "NOT USED" followed by blanks.
bool isNotUsed(const std::string& name);

// True when a name holds nothing but blanks.
bool isBlankName(const std::string& name);

// Replaces each of the first n characters that is a lower-case letter a-z by
// its capital; n below 1 changes nothing; other characters stay as they are.
void toUpperCase(std::string& name, int n);

// Program state flags, all false at start.
struct StateFlags {
    bool settingsChanged = false;  // set by a completed menu item A-H, never cleared
    bool summaryOpen = false;      // a summary destination opened by item C is ready
    bool noElevationFile = false;  // no irregularly spaced elevation file is used
};

}  // namespace korvel
