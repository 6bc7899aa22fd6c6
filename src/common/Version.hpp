// The programs' version, as their --version and the menu's banner show it.
#pragma once

#include <string_view>

namespace korvel {

// The release the three programs belong to: the project's version in the
// top-level CMakeLists.txt, defined for every target as KORVEL_VERSION.
inline constexpr std::string_view PROGRAM_VERSION = KORVEL_VERSION;

}  // namespace korvel
