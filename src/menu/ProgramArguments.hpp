// The command line of korvel, the menu program: it answers --help and
// --version and otherwise starts its menu; it takes no other argument.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvel {

// What the arguments ask for instead of the menu: the text to write, on
// standard output or standard error, and the exit status.
struct ArgumentsAnswer {
    std::string text;
    bool toStandardError = false;
    int exitStatus = 0;
};

// Nothing when the menu is to start (no arguments); the answer otherwise.
std::optional<ArgumentsAnswer> answerArguments(std::span<const std::string_view> args);

}  // namespace korvel
