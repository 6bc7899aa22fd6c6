/*
 * Writes the opening screen to a console sink from top to bottom, each text row indented by a
 * fixed number of blanks, and ends with a prompt instead of a finished line.
 */
#include "menu/Banner.hpp"

#include <string>

#include "common/ConsoleLineModel.hpp"
#include "common/Version.hpp"

namespace korvel {

namespace {

// The program name in block capitals, each letter drawn with its own capital.
constexpr const char* ART[7] = {
    "K    K   OOOO   RRRRR   V     V  EEEEEE  L",      "K   K   O    O  R    R  V     V  E       L",
    "K  K    O    O  R    R   V   V   E       L",      "KKK     O    O  RRRRR    V   V   EEEE    L",
    "K  K    O    O  R  R      V V    E       L",      "K   K   O    O  R   R     V V    E       L",
    "K    K   OOOO   R    R     V     EEEEEE  LLLLLL",
};

// The size must match the number of strings: a missing one would leave a null pointer for the loop
// in writeBanner to append.
constexpr const char* CREDITS[5] = {
    "KORVEL - GRAVITY TERRAIN CORRECTIONS", "FOR THE STATIONS OF A GRAVITY SURVEY,",
    "FROM TRIANGULATED ELEVATION POINTS",   "MODELLED AS PRISMS OF ROCK AND WATER",
    "OUT TO A RADIUS OF UP TO 50 KM",
};

// n must not be negative, since the cast would turn it into a huge length and the string
// constructor would throw.
std::string blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

}  // namespace

void writeBanner(ConsoleSink& console) {
    console.clearScreen();
    for (const char* row : ART)
        console.line(blanks(16) + row);
    console.emptyLine();
    // The indents centre these two lines on 80 columns: 15 blanks and 51 characters leave 14 on
    // the right, 26 and 29 leave 25.
    console.line(blanks(15) + "WELCOME TO THE TERRAIN CORRECTION PROGRAM THAT USES");
    console.line(blanks(26) + "TRIANGULAR SLOPING TOP PRISMS");
    console.emptyLine();
    console.line(blanks(35) + "VERSION " + std::string(PROGRAM_VERSION));
    console.emptyLine();
    // One shared indent keeps the credits flush left as a block, whatever their lengths.
    for (const char* text : CREDITS)
        console.line(blanks(24) + text);
    console.emptyLine();
    console.prompt(
        " Please place your data diskette into a drive and enter RETURN to continue.....");
}

}  // namespace korvel
