#include "RunDriver.hpp"

namespace korvel {

void executeRun(ProgramState&, Platform&) {}

}  // namespace korvel
