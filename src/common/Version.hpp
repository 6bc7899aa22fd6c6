// The programs' version, as their --version and the menu's banner show it.
#pragma once

#include <string_view>

namespace korvel {

// The release the three programs belong to.
inline constexpr std::string_view PROGRAM_VERSION = "2.22";

}  // namespace korvel
