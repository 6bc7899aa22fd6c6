/*
 * Offers to keep the current settings for the next start, writing them in the layout that
 * loadDefaults reads back.
 */
#include "menu/SaveDefaults.hpp"

#include <optional>

#include "defaults/DefaultsFile.hpp"
#include "platform/Console.hpp"

namespace korvel {

void saveDefaults(const Settings& settings, Console& console, FileSystem& files) {
    console.freeLine(" DO YOU WISH TO SAVE THESE PARAMETERS AS NEW DEFAULTS (Y/N) :");
    const char answer = console.readAnswer();
    // Anything but Y, including an empty line, declines and leaves the file untouched.
    if (answer != 'Y' && answer != 'y')
        return;
    console.freeLine("Place your data diskette into the default drive.");
    console.freeLine("Press RETURN when ready");
    console.readLine();
    if (!files.writeWholeFile(DEFAULTS_FILE_NAME, formatDefaults(settings))) {
        console.emptyLine();
        console.line(" *** ERROR *** CANNOT WRITE THE DEFAULTS FILE DEFAULT.CFG");
        console.line(" The defaults file is as it was before.");
        // Does not return, so the success message below cannot follow a failed write. The exit
        // status is still 0.
        console.endProgram(std::nullopt);
    }
    console.freeLine(" New defaults saved....Press RETURN to continue");
    console.readLine();
}

}  // namespace korvel
