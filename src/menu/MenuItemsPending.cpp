// Placeholder items: they return to the menu unchanged until they are built.
#include "MenuItems.hpp"

namespace korvel {

void changeStationFile(ProgramState&, Platform&) {}
void changeElevationFile(ProgramState&, Platform&) {}
void changeSummaryDestination(ProgramState&, Platform&) {}
void changePrinterCodes(ProgramState&, Platform&, char) {}
void changeDensity(ProgramState&, Platform&, char) {}

}  // namespace korvel
