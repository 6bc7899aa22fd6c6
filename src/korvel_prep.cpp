// korvel-prep: a run directory for korvel from a station table and a DEM.
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/Version.hpp"
#include "prep/ConsoleTextStream.hpp"
#include "prep/PrepConsole.hpp"

int main(int argc, char** argv) {
    using namespace korvel::prep;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Every line names files, options or stations as given: their control
    // bytes are shown as \xNN, not obeyed by the terminal.
    ConsoleTextStream out(std::cout);
    ConsoleTextStream err(std::cerr);
    const ParsedArguments parsed = parseArguments(arguments);
    if (std::holds_alternative<VersionRequest>(parsed)) {
        out << "korvel-prep " << korvel::PROGRAM_VERSION << "\n";
        return EXIT_PREPARED;
    }
    if (std::holds_alternative<HelpRequest>(parsed)) {
        out << helpText();
        return EXIT_PREPARED;
    }
    if (const auto* e = std::get_if<UsageError>(&parsed)) {
        err << "korvel-prep: " << e->message << "\n(korvel-prep --help shows the options)\n";
        return EXIT_BAD_USAGE;
    }
    return prepareRun(std::get<PrepOptions>(parsed), out, err, isatty(STDOUT_FILENO) != 0);
}
