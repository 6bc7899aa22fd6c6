/*
 * Decides from the arguments alone whether the menu starts. Nothing is printed here: the text, its
 * stream and the exit status go back to the caller as one value.
 */
#include "menu/ProgramArguments.hpp"

#include "common/Version.hpp"

namespace korvel {

namespace {

// Exit status of a command line korvel does not take.
constexpr int EXIT_BAD_ARGUMENT = 1;

std::string usage() {
    return "usage: korvel [--help | --version]\n"
           "\n"
           "Terrain corrections of gravity stations from triangulated elevations, in a\n"
           "full-screen text menu. Start it in the directory that holds the survey's\n"
           "DEFAULT.CFG, station file and elevation file; its menu does the rest.\n"
           "korvel-batch runs such directories without the menu, and korvel-prep makes\n"
           "one from a station table and a DEM.\n"
           "\n"
           "  --help     this text\n"
           "  --version  the program's version\n";
}

}  // namespace

std::optional<ArgumentsAnswer> answerArguments(std::span<const std::string_view> args) {
    if (args.empty())
        return std::nullopt;
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h"))
        return ArgumentsAnswer{usage(), false, 0};
    if (args.size() == 1 && args[0] == "--version")
        return ArgumentsAnswer{"korvel " + std::string(PROGRAM_VERSION) + "\n", false, 0};
    // Finds the first argument that is not recognised, so the message names that one even when
    // valid options stand before it.
    for (std::string_view a : args) {
        if (a != "--help" && a != "-h" && a != "--version") {
            // A lone "-" is too short to be an option and is reported as an unexpected argument,
            // while "-x" is an unknown option. The size test also keeps front() off an empty
            // string.
            const bool option = a.size() > 1 && a.front() == '-';
            return ArgumentsAnswer{
                "korvel: " + std::string(option ? "unknown option " : "unexpected argument ") +
                    std::string(a) +
                    " (korvel takes none but --help and --version; its menu "
                    "asks for everything)\n",
                true, EXIT_BAD_ARGUMENT};
        }
    }
    // Reached only when every argument is known but there are several, such as "--help --version".
    return ArgumentsAnswer{"korvel: give --help or --version alone\n", true, EXIT_BAD_ARGUMENT};
}

}  // namespace korvel
