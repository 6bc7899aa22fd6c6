// korvel-prep: a run directory for korvel from a station table and a DEM.
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "prep/Prep.hpp"

int main(int argc, char** argv) {
    using namespace korvel::prep;
    // argv[0] is left out, so parseArguments sees only what follows the program name.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParsedArguments parsed = parseArguments(arguments);
    if (std::holds_alternative<HelpRequest>(parsed)) {
        std::cout << helpText();
        return EXIT_PREPARED;
    }
    if (const auto* e = std::get_if<UsageError>(&parsed)) {
        std::cerr << "korvel-prep: " << e->message << "\n(korvel-prep --help shows the options)\n";
        return EXIT_BAD_USAGE;
    }
    // std::get throws std::bad_variant_access for another alternative, so the help and error cases
    // must have returned before this line.
    return prepareRun(std::get<PrepOptions>(parsed), std::cout, std::cerr,
                      isatty(STDOUT_FILENO) != 0);
}
