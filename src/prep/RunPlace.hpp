// Where a run directory goes: a new name, or a run directory of korvel-prep
// that is replaced whole.
#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "prep/PrepReport.hpp"

namespace korvel::prep {

// The place of the run directory named `outDir` (as given on the command
// line): its path, normalised; a failure when the name is none of its own
// (".", "..", "/") or names something that is not a run directory.
std::variant<std::filesystem::path, PrepFailure> runDirectoryPlace(const std::string& outDir);

}  // namespace korvel::prep
