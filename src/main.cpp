// KORVEL: gravity terrain corrections from triangulated elevations.
// main only wires the machine's services to the menu.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "common/ConsoleText.hpp"
#include "menu/MainMenu.hpp"
#include "menu/ProgramArguments.hpp"
#include "platform/PosixDevices.hpp"
#include "platform/PosixFileSystem.hpp"
#include "platform/SystemClock.hpp"
#include "platform/Terminal.hpp"
#include "run/ProgramState.hpp"

int main(int argc, char** argv) {
    using namespace korvel;
    // --help and --version are answered; any other argument is refused.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (const auto answer = answerArguments(args)) {
        const std::string shown = consoleText(answer->text);
        std::fwrite(shown.data(), 1, shown.size(), answer->toStandardError ? stderr : stdout);
        return answer->exitStatus;
    }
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
