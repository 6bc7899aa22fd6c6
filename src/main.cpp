// KORVEL: gravity terrain corrections from triangulated elevations.
// main only wires the machine's services to the menu.
#include <csignal>
#include <cstdlib>

#include "menu/MainMenu.hpp"
#include "platform/PosixDevices.hpp"
#include "platform/PosixFileSystem.hpp"
#include "platform/SystemClock.hpp"
#include "platform/Terminal.hpp"
#include "run/ProgramState.hpp"

int main() {
    using namespace korvel;
    // A printer, pipe or terminal that goes away makes writes fail, and the
    // program reports it, instead of being killed by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    StandardTerminal terminal;
    Console console(terminal, [] { std::exit(0); });
    PosixFileSystem files;
    PosixDevices devices;
    SystemClock clock;
    Platform platform{console, files, devices, clock};
    auto state = std::make_unique<ProgramState>();
#ifdef KORVEL_STRAIGHTFORWARD
    // The reference build for tests and benchmarks: the straightforward run.
    state->runOptions = RunOptions::straightforward();
#endif
    // Whatever ends the program, the summary destination is flushed and closed.
    console.setExitHook([&state] {
        if (state->summary)
            state->summary->close();
    });
    runMenu(*state, platform);
}
